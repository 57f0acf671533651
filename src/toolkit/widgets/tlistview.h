#pragma once

#include "tlistitem.h"

#include <QTreeView>

#include <functional>

class TImageList;
class TListViewModel;

// A report-style file list: fixed columns, rows kept in Caption order, whole-row selection,
// no editing and no sorting by header click.
class TListView : public QTreeView
{
    Q_OBJECT
public:
    explicit TListView(QWidget *parent = nullptr);

    void addColumn(const TListColumn &column);
    int columnCount() const;
    const TListColumn &column(int index) const;

    void setSmallImages(TImageList *images);
    TImageList *smallImages() const;

    // Adds a row at its place in the Caption order; readers see it at once. A file's name
    // bytes, given where the Caption cannot spell them, order rows whose Captions compare equal.
    void addItem(TListItem item, const QByteArray &fileName = QByteArray());
    // The number of rows, those added during a suspended redraw included.
    int count() const;
    // The row at that place in the Caption order.
    const TListItem &item(int index) const;
    // Visits every row in no particular order, for a pass that needs none.
    void forEachItem(const std::function<void(const TListItem &)> &visit) const;
    bool isItemSelected(int index) const;
    void clear();

    // Suspends and resumes redrawing, so a long fill is drawn once at its end; rows added in
    // between reach the view in one block when it resumes.
    void beginUpdate();
    void endUpdate();
    // Repaints the rows as they are.
    void refresh();

protected:
    bool event(QEvent *event) override;

private:
    TListViewModel *m_model;
    int m_updateDepth = 0;
};
