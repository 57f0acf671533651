#include "tlistviewmodel.h"

#include "timagelist.h"

#include <QLocale>

#include <algorithm>

TListViewModel::TListViewModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_collator(QLocale())
{
}

void TListViewModel::addColumn(const TListColumn &column)
{
    beginInsertColumns(QModelIndex(), int(m_columns.size()), int(m_columns.size()));
    m_columns.append(column);
    endInsertColumns();
}

void TListViewModel::addItem(TListItem item)
{
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), item,
                                     [this](const TListItem &a, const TListItem &b) {
                                         const int order = m_collator.compare(a.Caption, b.Caption);
                                         return order != 0 ? order < 0 : a.Caption < b.Caption;
                                     });
    const int row = int(at - m_rows.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(at, std::move(item));
    endInsertRows();
}

void TListViewModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TListViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int TListViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnCount();
}

QVariant TListViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return {};
    const TListItem &row = item(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return row.Caption;
        return index.column() - 1 < row.SubItems.size() ? row.SubItems.at(index.column() - 1)
                                                        : QString();
    case Qt::DecorationRole:
        if (index.column() == 0 && m_images)
            return m_images->icon(row.ImageIndex);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(column(index.column()).Alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TListViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return column(section).Caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column(section).Alignment | Qt::AlignVCenter);
    return {};
}
