/*
 * Sets up Qt's own file dialog for saving, and lets the caller step in through OnShow while
 * Execute() is bringing the window up.
 */
#include "tsavedialog.h"

TSaveDialog::TSaveDialog(QWidget *parent)
    : QFileDialog(parent)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

void TSaveDialog::setFilterEntry(const QString &description, const QString &pattern)
{
    // Qt reads the pattern from the parentheses: "Texte" and "*.txt" give "Texte (*.txt)".
    // HideNameFilterDetails keeps that part out of the displayed entry.
    setNameFilter(description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
}

QString TSaveDialog::FileName() const
{
    // With nothing selected the answer is a null string.
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool TSaveDialog::Execute()
{
    return exec() == QDialog::Accepted;
}

void TSaveDialog::showEvent(QShowEvent *event)
{
    // The base class goes first, so OnShow works on a dialog that has handled its own show event.
    QFileDialog::showEvent(event);
    if (OnShow)
        OnShow(this);
}

void TSaveDialog::hidePlacesBar()
{
    // Qt's own dialog names its places list "sidebar".
    if (auto *places = findChild<QWidget *>(QStringLiteral("sidebar")))
        places->hide();
}
