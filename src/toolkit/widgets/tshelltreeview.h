#pragma once

#include <QTreeView>

class TShellTreeModel;

// The folder tree: a virtual root "Ordinateur", selected and expanded at start, over the home
// folder, the file system and the mounted volumes. A right click selects the node under the
// mouse and offers to open it in the file manager, copy its path or read it again. Enter on a
// node does what a double click on it does.
class TShellTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget *parent = nullptr);

    // The selected node's absolute folder path, or a virtual node's display name.
    QString Path() const;
    // The selected folder's path as the file system spells it; empty for a virtual node.
    QByteArray FolderPath() const;
    // Selects the node of an absolute folder path, expanding the nodes above it; false when
    // the tree shows no such folder.
    bool selectPath(const QString &path);
    // Selects the node of a folder as the file system spells it, or of the nearest folder
    // above it that the tree shows, expanding the nodes above.
    void selectNearestFolder(const QByteArray &folder);
    // Selects the root node, "Ordinateur".
    void selectRoot();

signals:
    void dblClick();
    // The context menu's listings of the selected folder: with its subfolders, or filtered.
    void subfoldersListingAsked();
    void filteredListingAsked();

protected:
    bool event(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void openInFileManager(const QModelIndex &index);
    void askSubfoldersListing(const QModelIndex &index);
    void askFilteredListing(const QModelIndex &index);
    void copyPath(const QModelIndex &index);
    void reload(const QModelIndex &index);
    void selectIndex(const QModelIndex &index);

    TShellTreeModel *m_model;
};
