#pragma once

#include "tfiletypeprovider.h"

#include <QFileDialog>

#include <functional>

// A modal save dialog whose window the program places itself (Qt's own dialog, not the
// desktop's, which cannot be placed). It has no places bar and asks before an existing file
// is replaced.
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
    // The folder the dialog opens in; a name that is not an absolute path (a virtual node
    // such as "Ordinateur") opens the home folder.
    void setInitialDir(const QString &folder);
    void setFileName(const QString &name) { selectFile(name); }
    // The full path of the file proposed, then of the file chosen.
    QString FileName() const;

    // Runs when the dialog window has been built and is about to appear.
    std::function<void(TSaveDialog *)> OnShow;

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TFileTypeProvider m_types;
};

// The suffix Qt wants for a default extension: "*.txt" and ".txt" give "txt".
QString DefaultSuffix(const QString &extension);
