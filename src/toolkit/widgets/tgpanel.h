#pragma once

#include <QFrame>

// A band painted with a horizontal gradient from white to the button face, inside a thin
// raised frame.
class TGPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TGPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
