#include "tsavedialog.h"

#include "thandler.h"
#include "tmodal.h"

#include <QComboBox>

TSaveDialog::TSaveDialog(QWidget *parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setIconProvider(&m_types);
    if (auto *places = findChild<QWidget *>(QStringLiteral("sidebar")))
        places->hide();
}

void TSaveDialog::setFilterEntry(const QString &description, const QString &pattern)
{
    setNameFilter(description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    // Qt would show the pattern after the description, and would drop the description's
    // leading blank if asked to hide the pattern.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        types->setItemText(0, description);
}

void TSaveDialog::setDefaultExt(const QString &extension)
{
    setDefaultSuffix(DefaultSuffix(extension));
}

void TSaveDialog::setInitialDir(const QString &folder)
{
    // Given a name that is no folder, Qt opens its own computer view, where Enter would save
    // at the root of the file system, a place the user never chose.
    setDirectory(QDir::isAbsolutePath(folder) ? folder : QDir::homePath());
}

QString TSaveDialog::FileName() const
{
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool TSaveDialog::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

void TSaveDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    if (OnShow)
        RunHandler([this] { OnShow(this); });
}

QString DefaultSuffix(const QString &extension)
{
    QString suffix = extension;
    if (suffix.startsWith(QLatin1Char('*')))
        suffix.remove(0, 1);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    return suffix;
}
