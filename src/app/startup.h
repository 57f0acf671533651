#pragma once

#include <QLocale>

class QApplication;
class QFont;
class QWidget;

// The locale the program speaks: the system's, or French (France) where the system gives the
// C or POSIX locale.
QLocale ProgramLocale(const QLocale &system);

// The program's font: Arial's metrics at 8 points, narrowed so that every toolbar caption
// fits its 49-pixel box as it did in the original 8-point font.
QFont ProgramFont();

// What every run needs, with a window or without: the allocator's threshold, no user
// settings, and the program locale as Qt's default. Runs once the application object exists.
void PrepareLocale();

// Prepares the run (PrepareLocale), installs Qt's French dialog texts, the window font
// and the icon theme fallback.
void PrepareApplication(QApplication &application);

// Moves a window so that it stands centred on its screen's available area.
void CentreOnScreen(QWidget &window);

// Runs the program as its command line says: the main window (with its hidden report form and
// About dialog, and the folder given, listed) and the event loop, a list made without a
// window, or a text on standard output. Answers the exit status.
int RunListorama(int &argc, char **argv);
