#pragma once

#include <QKeyEvent>

// Enter, from the main keyboard or the keypad, with no modifier held: what opens or runs the
// control that has the focus.
inline bool IsEnterKey(const QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
