#pragma once

#include <QObject>
#include <QString>

// The help component: opens the program's compiled help file.
class THHComp : public QObject
{
    Q_OBJECT
public:
    explicit THHComp(QObject *parent = nullptr);

    QString HelpFile;

    void DisplayIndex();
};
