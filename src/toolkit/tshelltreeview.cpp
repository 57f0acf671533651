/*
 * Builds a fixed tree of a root and two folders, each node carrying its path beside its label.
 * Path() reads that value back from the current node, which is the root at the start.
 */
#include "tshelltreeview.h"

#include <QDir>
#include <QStandardItemModel>

namespace {
// Kept apart from the display role, so a label can differ from the path behind it.
constexpr int PathRole = Qt::UserRole + 1;
}

TShellTreeView::TShellTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *root = new QStandardItem(QStringLiteral("Ordinateur"));
    root->setData(QStringLiteral("Ordinateur"), PathRole);
    auto *home = new QStandardItem(QStringLiteral("Dossier personnel"));
    home->setData(QDir::homePath(), PathRole);
    auto *fileSystem = new QStandardItem(QStringLiteral("Système de fichiers"));
    fileSystem->setData(QStringLiteral("/"), PathRole);
    root->appendRow(home);
    root->appendRow(fileSystem);
    m_model->appendRow(root);
    setCurrentIndex(root->index());
    // The root has no expand arrow, so it is opened here to show its two children.
    expand(root->index());
}

QString TShellTreeView::Path() const
{
    // Without a current node the index is invalid and the result is an empty string.
    return currentIndex().data(PathRole).toString();
}

bool TShellTreeView::selectPath(const QString &)
{
    return false;
}

void TShellTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class handles the click first, so dblClick() goes out after the view's own response
    // to it.
    QTreeView::mouseDoubleClickEvent(event);
    emit dblClick();
}
