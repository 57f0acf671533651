#include "preparedisplay.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace {

// What the xcb plugin says before it ends the program on a lost connection (Qt 6's
// QXcbConnection: "The X11 connection broke (error N). Did the X11 server die?", and
// "The X11 connection broke: TEXT (code N)").
const QLatin1String ConnectionBroke("The X11 connection broke");

QtMessageHandler QtHandler = nullptr;

void TellLostDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(ConnectionBroke)) {
        std::fputs("LISTORAMA : la connexion à l'affichage graphique a été perdue.\n", stderr);
        return;
    }
    if (QtHandler)
        QtHandler(type, context, message);
}

} // namespace

QByteArray DisplayPlatform(const QByteArray &asked)
{
    if (asked.isEmpty())
        return QByteArrayLiteral("xcb");
    for (const QByteArray &platform : asked.split(';')) {
        if (platform.startsWith("wayland"))
            return QByteArrayLiteral("xcb");
    }
    return asked;
}

QByteArray DisplayArgument(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return QByteArray(argv[i + 1]);
    }
    return QByteArray();
}

void PrepareDisplay(int argc, char **argv)
{
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    const QByteArray platform = DisplayPlatform(asked);
    if (platform != asked)
        qputenv("QT_QPA_PLATFORM", platform);
    // Qt reads the argument itself; the display's check before the application, and the
    // programs started from the window, read $DISPLAY.
    const QByteArray display = DisplayArgument(argc, argv);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    QtHandler = qInstallMessageHandler(TellLostDisplay);
}
