#include "startup.h"

#include "preparedisplay.h"
#include "t_estatusbar.h"
#include "tapplication.h"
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

void ChooseDisplayPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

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

void PrepareApplication(QApplication &application)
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

int RunListorama(int &argc, char **argv)
{
    ChooseDisplayPlatform();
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
    return TApplication::exec();
}
