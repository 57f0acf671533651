/*
 * Holds the rows of one folder for the save dialog's list and its name completion. read() starts a
 * TMatchingEntries, whose callbacks add rows in batches through append() and finish in end(),
 * which gives each row its rank by name and sorts. Until then the rows must stay in the order they
 * came, because ranks are matched to rows by position; sort() and addFolder() both respect this.
 * The folder made last is the one row that can be renamed, which setData() also does on disk.
 */
#include "tsavedialogmodel.h"

#include "displayname.h"

#include <QApplication>
#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sys/stat.h>

TSaveDialogModel::TSaveDialogModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_folderIcon(QApplication::style()->standardIcon(QStyle::SP_DirIcon))
    , m_fileIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon))
{
}

TSaveDialogModel::~TSaveDialogModel() = default;

void TSaveDialogModel::read(const QString &folder, const QStringList &patterns)
{
    beginResetModel();
    m_folder = folder;
    m_rows.clear();
    // clear() keeps the memory, which would otherwise stay reserved after leaving a very large
    // folder.
    m_rows.shrink_to_fit();
    m_typeNames.clear();
    m_renamable.clear();
    // This also destroys the reader of an earlier read(), together with its callbacks, so changing
    // folder midway needs no separate step.
    m_reading = std::make_unique<TMatchingEntries>(QFile::encodeName(folder), patterns, QLocale());
    m_reading->OnEntries = [this](std::vector<TDialogEntry> &&batch, const QStringList &names) {
        append(std::move(batch), names);
    };
    m_reading->OnEnd = [this](std::vector<int> &&ranks, int) { end(std::move(ranks)); };
    endResetModel();
}

QString TSaveDialogModel::fileName(int row) const
{
    return QFile::decodeName(m_rows.at(row).name);
}

bool TSaveDialogModel::isReachable(int row) const
{
    // Bytes that are not valid text are lost in decoding and do not come back. With UTF-8 names a
    // lone byte E9 decodes to U+FFFD, which encodes as EF BF BD, so a path built from the text
    // would miss the file.
    return QFile::encodeName(fileName(row)) == m_rows.at(std::size_t(row)).name;
}

void TSaveDialogModel::append(std::vector<TDialogEntry> &&batch, const QStringList &typeNames)
{
    const int first = int(m_rows.size());
    // The last row is inclusive: 50 entries after 200 rows are rows 200 to 249.
    beginInsertRows({}, first, first + int(batch.size()) - 1);
    m_rows.insert(
        m_rows.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    endInsertRows();
    // Entries refer to their type by its index in this list, and a changed length shows that names
    // were added. The signal lets the dialog widen its type column.
    if (typeNames.size() != m_typeNames.size()) {
        m_typeNames = typeNames;
        emit typeNamesChanged();
    }
}

void TSaveDialogModel::end(std::vector<int> &&ranks)
{
    // The rows are still in the order they came, which the ranks follow; a folder made
    // meanwhile comes after them, and first among the folders.
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rows[row].rank = row < ranks.size() ? ranks[row] : -1;
    m_reading.reset();
    // A header click during the reading was only noted by sort(); it takes effect here.
    applySort();
    emit readingEnded();
}

QModelIndex TSaveDialogModel::addFolder(const QByteArray &name)
{
    TDialogEntry entry;
    entry.name = name;
    entry.folder = true;
    struct stat status;
    if (stat((QFile::encodeName(m_folder) + '/' + name).constData(), &status) == 0)
        entry.modified = status.st_mtime;
    // While the folder is read the rows keep the order they came in, which its end relies on.
    const int row = isReading() ? rowCount() : 0;
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, std::move(entry));
    endInsertRows();
    // Replaces the name of any folder made before, which thereby stops being editable.
    m_renamable = name;
    return index(row, NameColumn);
}

int TSaveDialogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSaveDialogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TSaveDialogModel::text(const TDialogEntry &entry, int column) const
{
    switch (column) {
    case NameColumn:
        return DisplayName(entry.name);
    case SizeColumn:
        return entry.folder ? QString() : QLocale().formattedDataSize(entry.size);
    case TypeColumn:
        // value() gives an empty text for an index beyond the list, which can occur while append()
        // has inserted rows but not yet taken the new names.
        return entry.folder ? QCoreApplication::translate("QFileDialog", "Folder")
                            : m_typeNames.value(entry.type);
    default:
        return QLocale().toString(
            QDateTime::fromSecsSinceEpoch(entry.modified), QLocale::ShortFormat);
    }
}

QVariant TSaveDialogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TDialogEntry &entry = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return text(entry, index.column());
    case Qt::EditRole:
        // The name to edit or complete is the decoded one, which setData() encodes back into
        // bytes.
        return index.column() == NameColumn ? fileName(index.row()) : text(entry, index.column());
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return entry.folder ? m_folderIcon : m_fileIcon;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TSaveDialogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const captions[] = {"Name", "Size", "Type", "Date Modified"};
    return QCoreApplication::translate("QFileSystemModel", captions[section]);
}

Qt::ItemFlags TSaveDialogModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Names are unique within a folder, so comparing them finds the one row even after sorting has
    // moved it.
    if (index.isValid() && index.column() == NameColumn && !m_renamable.isEmpty()
        && m_rows[std::size_t(index.row())].name == m_renamable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TSaveDialogModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QByteArray name = QFile::encodeName(value.toString());
    // A slash would move the folder elsewhere, and the two dot names already stand for existing
    // folders. Returning false leaves the old name in place.
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return false;
    // Must come before the check below, which would find the folder itself and refuse the
    // unchanged name.
    if (name == m_renamable)
        return true;
    const QByteArray folder = QFile::encodeName(m_folder) + '/';
    struct stat status;
    // rename() would replace a folder of that name that is empty: the user's, not this one.
    if (lstat((folder + name).constData(), &status) == 0
        || std::rename((folder + m_renamable).constData(), (folder + name).constData()) != 0)
        return false;
    // The row keeps its place and its rank; only the name changes.
    m_rows[std::size_t(index.row())].name = name;
    m_renamable = name;
    emit dataChanged(index, index);
    return true;
}

void TSaveDialogModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    if (!isReading()) // else once the names' order is known
        applySort();
}

std::vector<int> TSaveDialogModel::nameOrder() const
{
    // The folder's own ranks give the order by name at once, where every row has one: sorting
    // 83,000 rows through the comparison took a third of the 50 ms the window may pause for
    // (bench_savedialog, a million files).
    if (m_sortColumn != NameColumn)
        return {};
    std::vector<int> order(m_rows.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row) {
        const int rank = m_rows[row].rank;
        // The ranks must be exactly 0 to n-1, each used once. A rank of -1, as a folder made
        // during the reading has, one out of range or a duplicate gives an empty result, and
        // applySort() falls back on comparing.
        if (rank < 0 || std::size_t(rank) >= order.size() || order[std::size_t(rank)] >= 0)
            return {};
        // Ranks {2, 0, 1} give the order {1, 2, 0}: row 1 comes first. before() is not consulted
        // on this path, so the ranks themselves decide where folders stand.
        order[std::size_t(rank)] = int(row);
    }
    return order;
}

std::vector<int> TSaveDialogModel::typeRanks() const
{
    QCollator collator {QLocale()};
    std::vector<int> order(std::size_t(m_typeNames.size()));
    std::iota(order.begin(), order.end(), 0);
    // The slow language-aware comparison runs once over the few type names, so that rows can be
    // compared by number.
    std::sort(order.begin(), order.end(),
        [&](int a, int b) { return collator.compare(m_typeNames[a], m_typeNames[b]) < 0; });
    std::vector<int> ranks(order.size());
    // Turns the order round into a place for each type: "Text", "Archive", "Image" sort as {1, 2,
    // 0}, which gives the ranks {2, 0, 1}.
    for (std::size_t place = 0; place < order.size(); ++place)
        ranks[std::size_t(order[place])] = int(place);
    return ranks;
}

bool TSaveDialogModel::before(
    const TDialogEntry &a, const TDialogEntry &b, const std::vector<int> &typeRanks) const
{
    // Folders first, whatever the column, then the column's order, then the names'.
    if (a.folder != b.folder)
        return a.folder;
    switch (m_sortColumn) {
    case SizeColumn:
        if (a.size != b.size)
            return a.size < b.size;
        break;
    case TypeColumn:
        // Folders share one type text, so two of them go straight to their ranks and their type
        // index is never used.
        if (!a.folder && a.type != b.type)
            return typeRanks[std::size_t(a.type)] < typeRanks[std::size_t(b.type)];
        break;
    case DateColumn:
        if (a.modified != b.modified)
            return a.modified < b.modified;
        break;
    default:
        break;
    }
    return a.rank < b.rank;
}

void TSaveDialogModel::applySort()
{
    // Every key is a number (the names' places come with the reading), so that a header click
    // sorts 83,000 rows, the .txt files of a million, within the 50 ms the window may pause
    // for (bench_savedialog).
    std::vector<int> order = nameOrder();
    // An empty folder also comes here, and harmlessly sorts nothing.
    if (order.empty()) {
        const std::vector<int> types = typeRanks();
        order.resize(m_rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return before(m_rows[std::size_t(a)], m_rows[std::size_t(b)], types);
        });
    }
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(order.begin(), order.end());

    // Views must hear of the change before any row moves, since they save what they need to
    // restore at this moment.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> placeOf(order.size());
    std::vector<TDialogEntry> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        // placeOf is the inverse of order: with {1, 2, 0} the old row 0 goes to place 2.
        placeOf[std::size_t(order[place])] = int(place);
        // Each old row occurs once in order, so no entry is read again after it has been moved
        // out.
        sorted.push_back(std::move(m_rows[std::size_t(order[place])]));
    }
    m_rows.swap(sorted);
    // Without this step the current row and the selection would stay at their old numbers and
    // point to other files after sorting. Both lists must run in the same order.
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    for (const QModelIndex &index : kept)
        moved << this->index(placeOf[std::size_t(index.row())], index.column());
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
