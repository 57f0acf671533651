#include "tsavedialog.h"

#include "execmodal.h"
#include "runhandler.h"

#include <QComboBox>
#include <QFileInfo>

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
    setDirectory(SaveDialogFolder(folder));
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

void TSaveDialog::accept()
{
    // Qt's question would name a symbolic link and follow it, dangling or not: the program
    // itself asks where a link leads, once. Any other file chosen is asked about here.
    const QStringList files = selectedFiles();
    setOption(QFileDialog::DontConfirmOverwrite,
        !files.isEmpty() && QFileInfo(files.first()).isSymLink());
    QFileDialog::accept();
}

void TSaveDialog::showEvent(QShowEvent *event)
{
    QFileDialog::showEvent(event);
    if (OnShow)
        RunHandler([this] { OnShow(this); });
}

namespace {

// Given a name that is no folder, Qt opens its computer view (Enter then saves at the root)
// or the working folder: places the user never chose.
QString NearestFolder(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return QDir::rootPath();
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

QString SaveDialogFolder(const QString &folder)
{
    if (QDir::isAbsolutePath(folder) && !folder.contains(QChar::ReplacementCharacter)
        && QFileInfo(folder).isDir())
        return folder;
    return NearestFolder(QDir::homePath());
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
