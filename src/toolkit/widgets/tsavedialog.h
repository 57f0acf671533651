#pragma once

#include "tfiletypeprovider.h"

#include <QFileDialog>

#include <functional>

// A modal save dialog whose window the program places itself (Qt's own dialog, not the
// desktop's, which cannot be placed). It has no places bar. It does not ask before an existing
// file is replaced: the program asks, once, about the file it is about to write, which may
// not be the name chosen, or may be a link.
class TSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *parent = nullptr);

    // The one filter entry: its description is shown exactly as given; Qt matches its
    // pattern ("*.txt") in either letter case.
    void setFilterEntry(const QString &description, const QString &pattern);
    // The extension added to a name typed without one, given as "*.txt" or "txt".
    void setDefaultExt(const QString &extension);
    // The folder the dialog opens in, as SaveDialogFolder gives it.
    void setInitialDir(const QString &folder);
    void setFileName(const QString &name) { selectFile(name); }
    // The full path of the file proposed, then of the file chosen.
    QString FileName() const;

    // Runs when the dialog window has been built and is about to appear.
    std::function<void(TSaveDialog *)> OnShow;

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFileTypeProvider m_types;
};

// Where a save dialog opens for a folder's text: that folder when the text names one that
// exists; otherwise (a virtual node such as "Ordinateur", a folder gone since, a name whose
// bytes are no UTF-8 and read U+FFFD, which would name another folder or none) the home
// folder, or its nearest existing parent when it is missing.
QString SaveDialogFolder(const QString &folder);

// The suffix Qt wants for a default extension: "*.txt" and ".txt" give "txt".
QString DefaultSuffix(const QString &extension);
