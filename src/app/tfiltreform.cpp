#include "tfiltreform.h"

#include "execmodal.h"
#include "tnamepatterns.h"
#include "twindowplace.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The dialog's texts, in this one place.
const QString Caption = QStringLiteral("Filtrer la liste");
const QString Label1Text = QStringLiteral("&Noms à lister :");
const QString EditNOMSName = QStringLiteral("Noms à lister");
const QString EditNOMSDescription = QStringLiteral(
    "Motifs séparés par « ; », par exemple *.pdf;*.od? ; vide : tous les fichiers");
const QString EditNOMSPlaceholder = QStringLiteral("tous les fichiers");
const QString CheckBoxText = QStringLiteral("&Avec les sous-dossiers");
const QString OKText = QStringLiteral("OK");
const QString CancelText = QStringLiteral("Annuler");

// Placed by hand as the program's other forms are, in its 8-point font: the field holds a
// line of a few patterns ("*.pdf;*.od?;*.doc?"), the buttons have the usual 75 x 25.
constexpr int ClientWidth = 380;
constexpr int ClientHeight = 113;
constexpr QRect Label1Rect(12, 12, 84, 23); // on the field's line, for the eye and the reader
constexpr QRect EditNOMSRect(100, 12, 268, 23);
constexpr QRect CheckBoxRect(100, 45, 268, 19);
constexpr QRect ButtonOKRect(212, 76, 75, 25);
constexpr QRect ButtonANNULERRect(293, 76, 75, 25);

const QString SettingsName = QStringLiteral("filtre.ini");
const QString PatternsKey = QStringLiteral("Filtre/Noms");
const QString SubfoldersKey = QStringLiteral("Filtre/AvecLesSousDossiers");
// The file holds two short lines; anything far larger is no file of the dialog's.
constexpr qint64 LargestSettings = 1024 * 1024;

// Whether the settings file may be read or written: absent, or a plain file (through a link)
// of a sane size. A FIFO there would hold the window on its first read.
bool UsableSettings(const QString &path)
{
    const QFileInfo file(path);
    return !file.exists() || (file.isFile() && file.size() <= LargestSettings);
}

} // namespace

TFiltreForm::TFiltreForm(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FiltreForm"));
    setWindowTitle(Caption);
    setFixedSize(ClientWidth, ClientHeight);
    createControls();
}

void TFiltreForm::createControls()
{
    Label1 = new QLabel(Label1Text, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(Label1Rect);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EditNOMS = new QLineEdit(this);
    EditNOMS->setObjectName(QStringLiteral("EditNOMS"));
    EditNOMS->setGeometry(EditNOMSRect);
    EditNOMS->setPlaceholderText(EditNOMSPlaceholder);
    EditNOMS->setAccessibleName(EditNOMSName);
    EditNOMS->setAccessibleDescription(EditNOMSDescription);
    Label1->setBuddy(EditNOMS);
    CheckBoxSOUSDOSSIERS = new QCheckBox(CheckBoxText, this);
    CheckBoxSOUSDOSSIERS->setObjectName(QStringLiteral("CheckBoxSOUSDOSSIERS"));
    CheckBoxSOUSDOSSIERS->setGeometry(CheckBoxRect);
    // OK and Annuler at the right, in that order on every desktop; Escape cancels, as in
    // every QDialog.
    ButtonOK = new QPushButton(OKText, this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(ButtonOKRect);
    ButtonOK->setDefault(true);
    ButtonANNULER = new QPushButton(CancelText, this);
    ButtonANNULER->setObjectName(QStringLiteral("ButtonANNULER"));
    ButtonANNULER->setGeometry(ButtonANNULERRect);

    // The keyboard goes from the field to the box, then OK and Annuler, as they read.
    setTabOrder(EditNOMS, CheckBoxSOUSDOSSIERS);
    setTabOrder(CheckBoxSOUSDOSSIERS, ButtonOK);
    setTabOrder(ButtonOK, ButtonANNULER);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonANNULER, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFiltreForm::SettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1Char('/')
        + SettingsName;
}

std::optional<TListingChoice> TFiltreForm::ShowModal()
{
    readLastChoice();
    // The last patterns are selected: typing replaces them, an arrow key keeps them.
    EditNOMS->selectAll();
    EditNOMS->setFocus();
    if (ExecModal(*this) != QDialog::Accepted)
        return std::nullopt;
    rememberChoice();
    return TListingChoice {
        CheckBoxSOUSDOSSIERS->isChecked(), TNamePatterns::normalized(EditNOMS->text())};
}

void TFiltreForm::showEvent(QShowEvent *event)
{
    // The layout has given the dialog its final size: it is placed before its window is
    // mapped, as the confirmations are.
    QDialog::showEvent(event);
    if (parentWidget())
        TWindowPlace::CentreOver(this, TWindowPlace::OuterRect(parentWidget()->window()));
}

// The file is the user's to edit, and read as such: a value of another type counts as none.
void TFiltreForm::readLastChoice()
{
    const QString path = SettingsFile();
    if (!UsableSettings(path))
        return;
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant patterns = settings.value(PatternsKey);
    if (patterns.typeId() == QMetaType::QString)
        EditNOMS->setText(patterns.toString());
    CheckBoxSOUSDOSSIERS->setChecked(settings.value(SubfoldersKey, false).toBool());
}

// Kept for the next showing only; a settings file that cannot be written (a read-only home)
// costs the user the last patterns next time, never this listing.
void TFiltreForm::rememberChoice() const
{
    const QString path = SettingsFile();
    if (!UsableSettings(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(PatternsKey, TNamePatterns::normalized(EditNOMS->text()));
    settings.setValue(SubfoldersKey, CheckBoxSOUSDOSSIERS->isChecked());
}
