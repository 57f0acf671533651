#pragma once

#include <QDialog>

// The About dialog, created hidden at start-up and reused for every opening.
class TProposForm : public QDialog
{
    Q_OBJECT
public:
    explicit TProposForm(QWidget *parent = nullptr);
};
