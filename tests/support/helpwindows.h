#pragma once

#include "thelpwindow.h"

#include <QApplication>
#include <QList>

// The help windows open now, wherever they stand.
inline QList<THelpWindow *> HelpWindows()
{
    QList<THelpWindow *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<THelpWindow *>(widget))
            found << window;
    return found;
}
