#include "tshelltreemodel.h"

#include "displayname.h"
#include "hasslowmetadata.h"
#include "tfolderreader.h"
#include "tsortkeys.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <pthread.h>
#include <thread>
#include <vector>

namespace {

const QString ComputerName = QStringLiteral("Ordinateur");
const QString HomeName = QStringLiteral("Dossier personnel");
const QString FileSystemName = QStringLiteral("Système de fichiers");

// Mount points under which a file manager shows a volume to its user; the others are the
// system's own (boot, snaps, containers).
const char *const VolumeFolders[] = {"/media/", "/run/media/", "/mnt/"};
// File systems that hold no user's files: memory, kernel views, snap and container images.
const char *const PseudoFileSystems[]
    = {"tmpfs", "ramfs", "devtmpfs", "proc", "sysfs", "overlay", "squashfs", "autofs"};

enum class Kind { Computer, Home, FileSystem, Volume, Folder };

QIcon MakeKindIcon(Kind kind)
{
    switch (kind) {
    case Kind::Computer:
        return QIcon::fromTheme(QStringLiteral("computer"),
            QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    case Kind::Home:
        return QIcon::fromTheme(QStringLiteral("user-home"),
            QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon));
    case Kind::FileSystem:
    case Kind::Volume:
        return QIcon::fromTheme(QStringLiteral("drive-harddisk"),
            QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon));
    case Kind::Folder:
        break;
    }
    return QIcon::fromTheme(
        QStringLiteral("folder"), QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

// Asked for at every paint of a node: looked up in the theme once per kind.
QIcon KindIcon(Kind kind)
{
    static QIcon icons[int(Kind::Folder) + 1];
    QIcon &icon = icons[int(kind)];
    if (icon.isNull())
        icon = MakeKindIcon(kind);
    return icon;
}

bool IsUserVolume(const QStorageInfo &volume)
{
    const QString root = volume.rootPath() + QLatin1Char('/');
    const QByteArray type = volume.fileSystemType();
    return volume.isValid() && volume.isReady()
        && std::none_of(std::begin(PseudoFileSystems), std::end(PseudoFileSystems),
            [&type](const char *pseudo) { return type == pseudo; })
        && std::any_of(std::begin(VolumeFolders), std::end(VolumeFolders),
            [&root](const char *folder) { return root.startsWith(QLatin1String(folder)); });
}

// A volume's label, else the name of the folder it is mounted on, as a file manager shows it.
QString VolumeName(const QStorageInfo &volume)
{
    return volume.name().isEmpty() ? QFileInfo(volume.rootPath()).fileName() : volume.name();
}

QByteArray ChildPath(const QByteArray &folder, QByteArrayView name)
{
    QByteArray path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.endsWith('/'))
        path.append('/');
    return path.append(name);
}

// A folder's entries are read for this long at most per round of events; read at once, a
// folder of a million files would hold the window (bench_scan's double click expands the
// folder it lists; docs/performance.md).
constexpr qint64 ReadNanoseconds = 3000000;
constexpr int EntriesBetweenLooks = 256;
// As top and a debugger show the thread that reads a folder of a slow file system.
const char *const ReaderThreadName = "lecture-dossier";

} // namespace

struct TShellTreeModel::Node
{
    QString name;
    QByteArray folder; // empty for a virtual node
    Kind kind = Kind::Folder;
    Node *parent = nullptr;
    int row = 0;
    bool loaded = false;
    bool reading = false; // its folder is being read, a part per round of events
    std::vector<std::unique_ptr<Node>> children;
};

// A folder being read for its subfolders: a part per round of events, or on a thread of its
// own where each call may wait for a server. The subfolders' nodes and collation keys are made
// as they are read, so that what is left once the folder is read, the sort by the keys, takes a
// few milliseconds of the interface thread for 50,000 subfolders (bench_tree), where comparing
// their names by QCollator held it for a tenth of a second.
struct TShellTreeModel::Reading
{
    Node *node;
    const QByteArray path;
    std::optional<TFolderReader> folder; // opened by whoever reads first
    // The subfolders found so far, hidden ones left out, and their keys, in the same order.
    std::vector<std::unique_ptr<Node>> children;
    TSortKeys keys {QLocale()};
    std::atomic<bool> cancelled {false};
    std::atomic<bool> threadDone {false};
    std::thread thread; // touches only path, folder, children, keys, and the flags above

    explicit Reading(Node *n)
        : node(n)
        , path(n->folder)
    {
    }
    ~Reading()
    {
        cancelled = true;
        if (thread.joinable())
            thread.join();
    }
    Q_DISABLE_COPY(Reading)

    bool threaded() const { return thread.joinable(); }

    // Reads on for that long at most (forever when negative); true once every entry is read.
    bool readFor(qint64 nanoseconds)
    {
        if (!folder)
            folder.emplace(path);
        QElapsedTimer spent;
        spent.start();
        int sinceLook = 0;
        while (const dirent *entry = folder->next()) {
            if (!TFolderReader::IsHiddenName(entry->d_name) && folder->isFolderEntry(entry))
                add(entry->d_name);
            if (cancelled.load(std::memory_order_relaxed))
                return false;
            if (++sinceLook == EntriesBetweenLooks) {
                sinceLook = 0;
                if (nanoseconds >= 0 && spent.nsecsElapsed() > nanoseconds)
                    return false;
            }
        }
        return true;
    }

    void add(const char *name)
    {
        const QByteArrayView bytes(name);
        QString caption = DisplayName(bytes);
        keys.append(caption, bytes);
        children.push_back(MakeNode(std::move(caption), ChildPath(path, bytes), int(Kind::Folder)));
    }

    // The subfolders in the locale's order.
    std::vector<std::unique_ptr<Node>> sortedChildren()
    {
        std::vector<int> order(children.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
            [this](int a, int b) { return TSortKeys::compare(keys.key(a), keys.key(b)) < 0; });
        std::vector<std::unique_ptr<Node>> sorted;
        sorted.reserve(order.size());
        for (const int index : order)
            sorted.push_back(std::move(children[std::size_t(index)]));
        return sorted;
    }

    // Reads wholly on a thread, then has the model take the names on its own thread.
    void startThread(TShellTreeModel *model)
    {
        thread = std::thread([this, model] {
            readFor(-1);
            threadDone = true;
            QMetaObject::invokeMethod(
                model, &TShellTreeModel::takeThreadedReadings, Qt::QueuedConnection);
        });
        pthread_setname_np(thread.native_handle(), ReaderThreadName);
    }
};

TShellTreeModel::TShellTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_top(std::make_unique<Node>())
{
    auto computer = std::make_unique<Node>();
    computer->name = ComputerName;
    computer->kind = Kind::Computer;
    m_top->loaded = true;
    std::vector<std::unique_ptr<Node>> top;
    top.push_back(std::move(computer));
    setChildren(m_top.get(), std::move(top));
    load(m_top->children.front().get(), true);
}

TShellTreeModel::~TShellTreeModel() = default;

TShellTreeModel::Node *TShellTreeModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_top.get();
}

QModelIndex TShellTreeModel::indexOf(const Node *node) const
{
    return node == m_top.get() ? QModelIndex()
                               : createIndex(node->row, 0, const_cast<Node *>(node));
}

QModelIndex TShellTreeModel::rootIndex() const
{
    return indexOf(m_top->children.front().get());
}

QString TShellTreeModel::path(const QModelIndex &index) const
{
    const Node *n = node(index);
    return n->folder.isEmpty() ? n->name : QFile::decodeName(n->folder);
}

QByteArray TShellTreeModel::folderPath(const QModelIndex &index) const
{
    return node(index)->folder;
}

void TShellTreeModel::setChildren(Node *parent, std::vector<std::unique_ptr<Node>> children)
{
    for (std::size_t row = 0; row < children.size(); ++row) {
        children[row]->parent = parent;
        children[row]->row = int(row);
    }
    parent->children = std::move(children);
    parent->loaded = true;
}

std::unique_ptr<TShellTreeModel::Node> TShellTreeModel::MakeNode(
    QString name, QByteArray folder, int kind)
{
    auto child = std::make_unique<Node>();
    child->name = std::move(name);
    child->folder = std::move(folder);
    child->kind = Kind(kind);
    return child;
}

void TShellTreeModel::load(Node *parent, bool wholly)
{
    if (parent->kind != Kind::Computer) {
        readFolder(parent, wholly);
        return;
    }
    std::vector<std::unique_ptr<Node>> children;
    children.push_back(MakeNode(HomeName, QFile::encodeName(QDir::homePath()), int(Kind::Home)));
    children.push_back(MakeNode(FileSystemName, QByteArrayLiteral("/"), int(Kind::FileSystem)));
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (IsUserVolume(volume))
            children.push_back(MakeNode(
                VolumeName(volume), QFile::encodeName(volume.rootPath()), int(Kind::Volume)));
    }
    insertChildren(parent, std::move(children));
}

// Reads a folder's subfolders: at once when asked wholly (a path to find), else on a thread
// where the file system is slow to answer, or for a few milliseconds per round of events; the
// nodes appear when the folder is read.
void TShellTreeModel::readFolder(Node *parent, bool wholly)
{
    auto found = std::find_if(m_readings.begin(), m_readings.end(),
        [parent](const std::unique_ptr<Reading> &reading) { return reading->node == parent; });
    if (found == m_readings.end()) {
        parent->reading = true;
        m_readings.push_back(std::make_unique<Reading>(parent));
        found = m_readings.end() - 1;
        // One call there can wait longer than a frame: no slice of it may run here.
        if (!wholly && HasSlowMetadata(parent->folder)) {
            (*found)->startThread(this);
            return;
        }
    }
    Reading &reading = **found;
    if (reading.threaded()) {
        if (!wholly)
            return;
        reading.thread.join();
    } else if (!reading.readFor(wholly ? -1 : ReadNanoseconds)) {
        queueReadOn();
        return;
    }
    std::unique_ptr<Reading> done = std::move(*found);
    m_readings.erase(found);
    finishReading(*done);
}

TShellTreeModel::Reading *TShellTreeModel::nextSlicedReading() const
{
    const auto found = std::find_if(m_readings.begin(), m_readings.end(),
        [](const std::unique_ptr<Reading> &reading) { return !reading->threaded(); });
    return found == m_readings.end() ? nullptr : found->get();
}

void TShellTreeModel::queueReadOn()
{
    if (m_readOnQueued)
        return;
    m_readOnQueued = true;
    QMetaObject::invokeMethod(this, &TShellTreeModel::readOn, Qt::QueuedConnection);
}

void TShellTreeModel::readOn()
{
    m_readOnQueued = false;
    if (Reading *sliced = nextSlicedReading())
        readFolder(sliced->node, false);
    if (nextSlicedReading())
        queueReadOn();
}

// Called by a reading's thread once it has read: the names it found become nodes here.
void TShellTreeModel::takeThreadedReadings()
{
    const auto ended
        = [](const std::unique_ptr<Reading> &reading) { return reading->threadDone.load(); };
    m_stopped.erase(std::remove_if(m_stopped.begin(), m_stopped.end(), ended), m_stopped.end());
    while (true) {
        const auto found = std::find_if(m_readings.begin(), m_readings.end(),
            [&ended](const std::unique_ptr<Reading> &reading) {
                return reading->threaded() && ended(reading);
            });
        if (found == m_readings.end())
            return;
        std::unique_ptr<Reading> done = std::move(*found);
        m_readings.erase(found);
        done->thread.join();
        finishReading(*done);
    }
}

void TShellTreeModel::finishReading(Reading &reading)
{
    Node *parent = reading.node;
    parent->reading = false;
    insertChildren(parent, reading.sortedChildren());
}

void TShellTreeModel::insertChildren(Node *parent, std::vector<std::unique_ptr<Node>> children)
{
    if (children.empty()) {
        parent->loaded = true;
        return;
    }
    beginInsertRows(indexOf(parent), 0, int(children.size()) - 1);
    setChildren(parent, std::move(children));
    endInsertRows();
}

// Readings of the node and of the nodes under it stop: those nodes are about to go.
void TShellTreeModel::stopReadings(const Node *top)
{
    const auto under = [top](const std::unique_ptr<Reading> &reading) {
        for (const Node *n = reading->node; n; n = n->parent) {
            if (n == top)
                return true;
        }
        return false;
    };
    for (auto &reading : m_readings) {
        if (!under(reading))
            continue;
        reading->node->reading = false;
        // A thread waiting for a server is not waited for here: it ends at its next answer.
        if (reading->threaded()) {
            reading->cancelled = true;
            m_stopped.push_back(std::move(reading));
        }
    }
    m_readings.erase(std::remove_if(m_readings.begin(), m_readings.end(),
                         [&under](const std::unique_ptr<Reading> &reading) {
                             return !reading || under(reading);
                         }),
        m_readings.end());
}

void TShellTreeModel::reload(const QModelIndex &index)
{
    Node *n = node(index);
    stopReadings(n);
    if (!n->children.empty()) {
        beginRemoveRows(index, 0, int(n->children.size()) - 1);
        n->children.clear();
        endRemoveRows();
    }
    n->loaded = false;
    load(n, false);
}

TShellTreeModel::Node *TShellTreeModel::childFolder(Node *parent, const QByteArray &name)
{
    if (!parent->loaded)
        load(parent, true);
    const QByteArray wanted = ChildPath(parent->folder, name);
    for (const auto &child : parent->children) {
        if (child->folder == wanted)
            return child.get();
    }
    return nullptr;
}

QModelIndex TShellTreeModel::indexOfPath(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    const QByteArray wanted = QFile::encodeName(QDir::cleanPath(path));
    const QModelIndex found = nearestIndexOfFolder(wanted);
    return found.isValid() && node(found)->folder == wanted ? found : QModelIndex();
}

QModelIndex TShellTreeModel::nearestIndexOfFolder(const QByteArray &wanted)
{
    // The deepest top-level node that holds the path: the home folder, a volume, else "/".
    Node *start = nullptr;
    for (const auto &top : m_top->children.front()->children) {
        const QByteArray &root = top->folder;
        const bool holds = wanted == root || root == "/"
            || wanted.startsWith(root.endsWith('/') ? root : root + '/');
        if (holds && (!start || root.size() > start->folder.size()))
            start = top.get();
    }
    if (!start)
        return {};
    Node *found = start;
    const QByteArray rest = wanted.mid(start->folder.size());
    for (const QByteArray &name : rest.split('/')) {
        if (name.isEmpty())
            continue;
        Node *child = childFolder(found, name);
        if (!child)
            break;
        found = child;
    }
    return indexOf(found);
}

QModelIndex TShellTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *n = node(parent);
    if (column != 0 || row < 0 || row >= int(n->children.size()))
        return {};
    return indexOf(n->children[std::size_t(row)].get());
}

QModelIndex TShellTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(node(child)->parent);
}

int TShellTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(node(parent)->children.size());
}

int TShellTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TShellTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = node(index);
    if (role == Qt::DisplayRole)
        return n->name;
    if (role == Qt::DecorationRole)
        return KindIcon(n->kind);
    return {};
}

QVariant TShellTreeModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QString();
    return {};
}

bool TShellTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const Node *n = node(parent);
    // A folder not yet read may have subfolders: reading it only to draw its arrow would read
    // every folder shown.
    return !n->loaded || !n->children.empty();
}

bool TShellTreeModel::canFetchMore(const QModelIndex &parent) const
{
    const Node *n = node(parent);
    return !n->loaded && !n->reading;
}

void TShellTreeModel::fetchMore(const QModelIndex &parent)
{
    Node *n = node(parent);
    if (!n->loaded && !n->reading)
        load(n, false);
}
