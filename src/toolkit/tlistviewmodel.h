/*
 * Table model holding columns and rows in two separate containers, read both by Qt's views through
 * the overrides and by direct callers through plain indexes. Images are only pointed to, by a
 * pointer that is null until one is set.
 */
#pragma once

#include "tlistitem.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QVector>

#include <vector>

class TImageList;

// The rows of a TListView, always in ascending Caption order under the locale's collation.
class TListViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TListViewModel(QObject *parent = nullptr);

    void addColumn(const TListColumn &column);
    // Callers without a parent index get this overload; the override below has no default
    // argument, so the two never clash.
    int columnCount() const { return int(m_columns.size()); }
    const TListColumn &column(int index) const { return m_columns.at(index); }

    void setSmallImages(TImageList *images) { m_images = images; }
    TImageList *smallImages() const { return m_images; }

    void addItem(TListItem item);
    int count() const { return int(m_rows.size()); }
    // A negative index turns into a huge std::size_t, so at() throws std::out_of_range for it just
    // as for one past the end. The reference holds only until the rows change.
    const TListItem &item(int index) const { return m_rows.at(std::size_t(index)); }
    void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<TListColumn> m_columns;
    std::vector<TListItem> m_rows;
    TImageList *m_images = nullptr;
    QCollator m_collator;
};
