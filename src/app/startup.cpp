#include "startup.h"

#include "listcommand.h"
#include "preparedisplay.h"
#include "runhandler.h"
#include "t_estatusbar.h"
#include "tapplication.h"
#include "tcommandline.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "twindowplace.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

#include <cstdio>
#include <malloc.h>

QLocale ProgramLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::French, QLocale::France);
    return system;
}

QFont ProgramFont()
{
    // Liberation Sans carries Arial's metrics; even so "Enregistrer" needs 54 pixels at
    // 8 points, so the face is drawn semi-condensed.
    QFont font(QStringLiteral("Liberation Sans"), 8);
    font.setStyleHint(QFont::SansSerif);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

void PrepareLocale()
{
    // A listing's workers free large blocks of passing data (sort runs, batches) as they go;
    // under glibc's sliding threshold the next ones come from the heap, among the rows, and
    // stay there. A fixed one maps them and gives them back: fewer bytes per row in bench_scan,
    // at the same speed (docs/performance.md).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    // Qt's own file dialog records its history in the user's settings; the program keeps
    // nothing between runs, so the user's settings lead to a folder that cannot exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));

    QLocale::setDefault(ProgramLocale(QLocale::system()));
}

void PrepareApplication(QApplication &application)
{
    PrepareLocale();

    auto *translator = new QTranslator(&application);
    if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);

    QApplication::setFont(ProgramFont());

    // Without a desktop session Qt knows no icon theme; the file list still wants icons.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor")) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

void CentreOnScreen(QWidget &window)
{
    TWindowPlace::CentreOver(&window, window.screen()->availableGeometry());
}

namespace {

// The window, with the folder given on the command line listed once it is shown.
int RunWindow(const TCommandLine &line, int &argc, char **argv)
{
    PrepareDisplay(argc, argv);
    if (!DisplayAnswers()) {
        std::fputs("LISTORAMA : aucun affichage graphique n'a été trouvé (DISPLAY).\n", stderr);
        return 1;
    }
    TApplication application(argc, argv);
    PrepareApplication(application);

    TPrincipalForm PrincipalForm;
    CentreOnScreen(PrincipalForm);
    PrincipalForm.show();
    // The tree has the keyboard at start, on a bare X server too, where no window manager
    // would make the window active.
    PrincipalForm.activateWindow();
    if (!line.folder.isEmpty()) {
        // Listed from the event loop, as a double click would be: its error box then stands
        // over the window shown.
        QMetaObject::invokeMethod(
            &PrincipalForm,
            [&PrincipalForm, folder = line.folder, choice = line.choice] {
                RunHandler([&] { PrincipalForm.OpenFolder(folder, choice); });
            },
            Qt::QueuedConnection);
    }
    return TApplication::exec();
}

void SayOut(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

} // namespace

int RunListorama(int &argc, char **argv)
{
    const TCommandLine line = ParseCommandLine(argc, argv);
    switch (line.mode) {
    case TCommandMode::Window:
        return RunWindow(line, argc, argv);
    case TCommandMode::Help:
        SayOut(UsageText());
        return 0;
    case TCommandMode::Version:
        SayOut(QStringLiteral("listorama " LISTORAMA_VERSION "\n"));
        return 0;
    case TCommandMode::UsageError:
        return UsageFailure(line.usageError);
    default:
        return RunListCommand(line, argc, argv);
    }
}
