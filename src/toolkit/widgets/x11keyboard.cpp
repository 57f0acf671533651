#include "x11keyboard.h"

#include <QGuiApplication>

// Xlib's headers define words such as None and Bool: they come after every Qt header.
#include <X11/XKBlib.h>

void MakeKeyRepeatDetectable()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return;
    // Per client: this asks it for the program's own connection only.
    XkbSetDetectableAutoRepeat(x11->display(), True, nullptr);
}
