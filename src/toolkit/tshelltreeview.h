#pragma once

#include <QTreeView>

class QStandardItemModel;

// The folder tree: a virtual root "Ordinateur" over the user's folders and volumes.
class TShellTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget *parent = nullptr);

    // The selected node's absolute folder path, or a virtual node's display name.
    QString Path() const;
    // Selects the node of an absolute folder path, expanding the nodes above it.
    bool selectPath(const QString &path);

signals:
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QStandardItemModel *m_model;
};
