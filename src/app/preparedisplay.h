#pragma once

#include <QByteArray>

// Readies the display before the application object is made. The window asks for Qt's xcb
// platform where QT_QPA_PLATFORM names none, or names wayland, alone or in a list: the program is an X11
// program (it places its windows itself, which a Wayland session forbids) and runs under
// Wayland through XWayland, whether or not Qt's Wayland plugin is installed; other platforms
// (offscreen and minimal, which the tests use) are kept. "-display NAME" (or "--display NAME")
// names the X display, as for every X program, in place of $DISPLAY. Once running, a lost
// connection to the X server is told in French on standard error, where Qt's xcb plugin would
// write its English line before it ends the program with status 1.
void PrepareDisplay(int argc, char **argv);

// The platform to ask Qt for, given QT_QPA_PLATFORM's value.
QByteArray DisplayPlatform(const QByteArray &asked);
// The display named on the command line by -display or --display; empty where none is.
QByteArray DisplayArgument(int argc, char **argv);
