#pragma once

#include "tmatchingentries.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <memory>

// The rows of a save dialog: the subfolders of one folder and its files that match the
// dialog's type, with Qt's dialog's four columns (name, size, type, date). Nothing else of the
// folder is held, and nothing is watched: what changes on the disk meanwhile shows when the
// folder is opened again.
class TSaveDialogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn, SizeColumn, TypeColumn, DateColumn, ColumnCount };

    explicit TSaveDialogModel(QObject *parent = nullptr);
    ~TSaveDialogModel() override;

    // Lists that folder (an absolute path) from the start; patterns as TMatchingEntries takes
    // them. The rows come in batches, sorted once the folder is read.
    void read(const QString &folder, const QStringList &patterns);
    QString folder() const { return m_folder; }
    bool isReading() const { return m_reading != nullptr; }
    bool isFolder(int row) const { return m_rows.at(row).folder; }
    // The name of a row as the file system spells it, decoded.
    QString fileName(int row) const;
    // Whether that decoded name gives the row's bytes back, so that a path made of it leads to
    // the row (a name whose bytes are no UTF-8 decodes to another one).
    bool isReachable(int row) const;
    // A folder the user has just made here, listed first, and whose name the user may edit
    // (renaming it).
    QModelIndex addFolder(const QByteArray &name);
    // The type names that the rows show, for sizing their column.
    const QStringList &typeNames() const { return m_typeNames; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void readingEnded();
    void typeNamesChanged();

private:
    void append(std::vector<TDialogEntry> &&batch, const QStringList &typeNames);
    void end(std::vector<int> &&ranks);
    void applySort();
    bool before(
        const TDialogEntry &a, const TDialogEntry &b, const std::vector<int> &typeRanks) const;
    std::vector<int> nameOrder() const;
    std::vector<int> typeRanks() const;
    QString text(const TDialogEntry &entry, int column) const;

    QString m_folder;
    std::vector<TDialogEntry> m_rows;
    QStringList m_typeNames;
    std::unique_ptr<TMatchingEntries> m_reading;
    QByteArray m_renamable; // the folder the user made last
    int m_sortColumn = NameColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
};
