#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QModelIndex;
class QTreeView;
class TSaveDialogModel;

// A modal save dialog of the program's own, whose window the program places itself. It shows
// what Qt's dialog shows (the folder with its parents and the user's places, the subfolders and
// the files of the chosen type with their size, type and date, sorted by a header click, a
// name field that completes names, a new-folder button) in Qt's own French texts, but reads
// only what it lists, off the interface thread, and watches nothing: it is made for one
// showing and reads its folder only while shown. It has no places bar. It does not ask before
// a symbolic link is replaced: the program asks, once, where the link leads.
class TSaveDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TSaveDialog(QWidget *parent = nullptr);
    ~TSaveDialog() override;

    // The type list holds that one entry: its description is shown exactly as given; its
    // pattern ("*.txt"; several parted by blanks) matches in either letter case.
    void setFilterEntry(const QString &description, const QString &pattern);
    // One more entry after those given; choosing it lists its files and gives a name typed
    // its extension, the first of its patterns'.
    void addFilterEntry(const QString &description, const QString &pattern);
    // The extension added to a name typed without one, given as "*.txt" or "txt".
    void setDefaultExt(const QString &extension);
    // The folder the dialog opens in, as SaveDialogFolder gives it.
    void setInitialDir(const QString &folder);
    // The name proposed in the name field.
    void setFileName(const QString &name);
    // The full path of the file proposed, then of the file chosen.
    QString FileName() const;

    // Runs when the dialog window has been built and is about to appear.
    std::function<void(TSaveDialog *)> OnShow;

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

    // What the dialog shows: the folder open, the type list's descriptions and the one chosen,
    // the extension a name typed without one gets, and the rows (name, size, type, date).
    QString directory() const { return m_folder; }
    QStringList filters() const;
    int filterIndex() const;
    QString defaultSuffix() const { return m_suffix; }
    const QAbstractItemModel *entries() const;
    // Whether the folder's entries are still coming.
    bool isReading() const;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Filter
    {
        QString description;
        QStringList patterns;
    };

    void build();
    QLayout *buildFolderBar();
    void buildList();
    QLayout *buildNameFields();
    void open(const QString &folder);
    void read();
    void showFolderAndParents();
    void chooseFilter(int index);
    void makeFolder();
    void openRow(const QModelIndex &index);
    void takeRowName(const QModelIndex &index);
    void sizeColumns();
    bool mayReplace(const QString &name);
    QString rowPath(int row) const;

    TSaveDialogModel *m_model;
    QComboBox *m_lookIn = nullptr;
    QTreeView *m_view = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_types = nullptr;
    std::vector<Filter> m_filters;
    QString m_folder;
    QString m_suffix;
    QString m_chosen;
};

// Where a save dialog opens for a folder's text: that folder when the text names one that
// exists; otherwise (a virtual node such as "Ordinateur", a folder gone since, a name whose
// bytes are no UTF-8 and read U+FFFD, which would name another folder or none) the home
// folder, or its nearest existing parent when it is missing.
QString SaveDialogFolder(const QString &folder);

// The suffix of a default extension: "*.txt" and ".txt" give "txt".
QString DefaultSuffix(const QString &extension);
