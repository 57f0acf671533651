#pragma once

#include "listoramaversion.h"

#include <QApplication>
#include <QString>

#include <exception>

// The program's application object: its title names the error box, and no exception that
// escapes an event handler may end the program.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    // Shows the event loop's error box for an error that no handler caught.
    static void showException(const std::exception &error);
    // Shows the error box for the exception being handled; called from a catch block only.
    static void showCurrentException();
    // Shows the error box for a text: caption "LISTORAMA 1.5", error icon, one OK button.
    static void showErrorText(const QString &text);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Whether the display that Qt is to use answers: with the xcb platform, an X server on
// $DISPLAY. Qt itself aborts the program when it finds none; call before the application.
bool DisplayAnswers();

// The error's text as the error box shows it: a full stop is added when the last character's
// code lies above that of the full stop (letters, digits, "?"), so a sentence always ends.
QString ErrorBoxText(const QString &message);

// The caption of the error box and the name of the application.
inline const char *const ApplicationTitle = "LISTORAMA " LISTORAMA_VERSION;
