#include "tapplication.h"

#include "accessibleinterfaces.h"
#include "execmodal.h"
#include "x11keyboard.h"

#include <QMessageBox>

#include <xcb/xcb.h>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Not setApplicationDisplayName: Qt on Linux would append it to every window title.
    setApplicationName(QString::fromLatin1(ApplicationTitle));
    MakeKeyRepeatDetectable();
    InstallAccessibleInterfaces();
}

QString ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void TApplication::showErrorText(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
        ErrorBoxText(text), QMessageBox::Ok);
    // A file name in the message may hold "<" or "&": the text is never read as markup.
    box.setTextFormat(Qt::PlainText);
    ExecModal(box);
}

void TApplication::showException(const std::exception &error)
{
    showErrorText(QString::fromUtf8(error.what()));
}

void TApplication::showCurrentException()
{
    try {
        throw;
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showErrorText(QStringLiteral("Erreur inconnue"));
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // Safety net: handlers are connected through RunHandler, but an exception thrown from
    // an event override (paint, key) must not end the program either.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    return false;
}

bool DisplayAnswers()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "xcb" && !platform.startsWith("xcb:"))
        return true;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}
