#pragma once

#include <QFileDialog>

#include <functional>

// A modal save dialog whose window the program places itself (Qt's own dialog, not the
// desktop's, which cannot be placed).
class TSaveDialog : public QFileDialog
{
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *parent = nullptr);

    // One filter entry; Qt matches its pattern in either letter case.
    void setFilterEntry(const QString &description, const QString &pattern);
    void setInitialDir(const QString &folder) { setDirectory(folder); }
    void setFileName(const QString &name) { selectFile(name); }
    QString FileName() const;
    // Hides the list of places at the dialog's side.
    void hidePlacesBar();

    // Runs when the dialog window has been built and is about to appear.
    std::function<void(TSaveDialog *)> OnShow;

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

protected:
    void showEvent(QShowEvent *event) override;
};
