#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

// Counts the F1 presses that reach a control.
class KeyRecorder : public QObject
{
public:
    int f1Presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1)
            ++f1Presses;
        return false;
    }
};
