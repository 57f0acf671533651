#include "startup.h"

#include "tapplication.h"
#include "testatusbar.h"
#include "tlistview.h"
#include "tmessagedialog.h"
#include "tprincipalform.h"
#include "tproposform.h"
#include "tquickreportredure.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QTranslator>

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
    window.move(CentredPlace(window.screen()->availableGeometry(), window.frameGeometry().size()));
}

int RunListorama(int &argc, char **argv)
{
    ChooseDisplayPlatform();
    TApplication application(argc, argv);
    PrepareApplication(application);

    TPrincipalForm PrincipalForm;
    TQuickReportRedure QuickReportRedure(PrincipalForm.ListView1, PrincipalForm.EStatusBar1);
    auto *ProposForm = new TProposForm(&PrincipalForm);
    PrincipalForm.setForms(&QuickReportRedure, ProposForm);

    CentreOnScreen(PrincipalForm);
    PrincipalForm.show();
    // The tree has the keyboard at start, on a bare X server too, where no window manager
    // would make the window active.
    PrincipalForm.activateWindow();
    return TApplication::exec();
}
