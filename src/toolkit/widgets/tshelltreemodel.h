#pragma once

#include <QAbstractItemModel>
#include <QByteArray>

#include <memory>
#include <vector>

// The nodes of the folder tree. The root is a virtual node, "Ordinateur", over the home folder,
// the file system and the mounted volumes a user would see; a folder's children are its
// subfolders (hidden ones left out) in locale order, read from the disk when the folder is
// first expanded (a few milliseconds per round of events, so that a folder of a million files
// does not hold the window; on a thread where the file system answers over a connection) and
// again only on request: nothing watches the disk.
class TShellTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TShellTreeModel(QObject *parent = nullptr);
    ~TShellTreeModel() override;

    // The root node, "Ordinateur".
    QModelIndex rootIndex() const;
    // A folder node's absolute path, or a virtual node's display name.
    QString path(const QModelIndex &index) const;
    // A folder node's path as the file system spells it; empty for a virtual node.
    QByteArray folderPath(const QModelIndex &index) const;
    // The node of an absolute folder path, reading the folders on the way; invalid if the
    // tree shows no such folder.
    QModelIndex indexOfPath(const QString &path);
    // The node of an absolute folder path as the file system spells it, or of the nearest
    // folder above it that the tree shows (a hidden folder's parent); invalid when the path
    // lies under no node of the tree.
    QModelIndex nearestIndexOfFolder(const QByteArray &folder);
    // Forgets a node's children and reads them again.
    void reload(const QModelIndex &index);

    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The tree's one column has no caption: a screen reader would otherwise read "1".
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    struct Node;
    struct Reading;

    static std::unique_ptr<Node> MakeNode(QString name, QByteArray folder, int kind);
    Node *node(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    void load(Node *node, bool wholly);
    void readFolder(Node *node, bool wholly);
    Reading *nextSlicedReading() const;
    void queueReadOn();
    void readOn();
    void takeThreadedReadings();
    void finishReading(Reading &reading);
    void insertChildren(Node *node, std::vector<std::unique_ptr<Node>> children);
    void stopReadings(const Node *top);
    void setChildren(Node *node, std::vector<std::unique_ptr<Node>> children);
    Node *childFolder(Node *node, const QByteArray &name);

    std::unique_ptr<Node> m_top; // holds the root node; never shown
    std::vector<std::unique_ptr<Reading>> m_readings; // the folders being read, oldest first
    // Readings of forgotten nodes whose thread has yet to see that it was cancelled.
    std::vector<std::unique_ptr<Reading>> m_stopped;
    bool m_readOnQueued = false;
};
