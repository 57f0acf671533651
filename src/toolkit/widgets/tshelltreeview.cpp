/*
 * Turns mouse, keyboard and menu input on the folder tree into a current node, on which the rest
 * of the class works. Both path getters read that node, and the listing signals carry no path, so
 * the node has to be made current before they are emitted. The model does the disk reading:
 * selecting by path reads the folders on the way before returning, whereas expanding a node may
 * let its children arrive later.
 */
#include "tshelltreeview.h"

#include "enterkey.h"
#include "focusframe.h"
#include "openinfilemanager.h"
#include "tshelltreemodel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

namespace {

constexpr int Indent = 19;

// One line of the context menu. run receives the node the menu was opened on, and only if that
// node still exists when the command is chosen.
struct MenuCommand
{
    const char *caption;
    bool folderOnly; // a virtual node has no folder to open or path to copy
    void (TShellTreeView::*run)(const QModelIndex &);
};

} // namespace

TShellTreeView::TShellTreeView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new TShellTreeModel(this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setIndentation(Indent);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    selectRoot();
    expand(m_model->rootIndex());
}

QString TShellTreeView::Path() const
{
    // With no current node, the model falls back on its hidden top node, whose name is empty, so
    // the result is an empty string.
    return m_model->path(currentIndex());
}

QByteArray TShellTreeView::FolderPath() const
{
    return m_model->folderPath(currentIndex());
}

bool TShellTreeView::selectPath(const QString &path)
{
    // This reads each folder on the way wholly on the calling thread, so a slow disk delays the
    // return. On failure the selection stays as it was.
    const QModelIndex found = m_model->indexOfPath(path);
    if (!found.isValid())
        return false;
    selectIndex(found);
    return true;
}

void TShellTreeView::selectNearestFolder(const QByteArray &folder)
{
    // For "/data/.cache/x", the hidden ".cache" has no node, so "/data" is selected if the tree
    // shows it.
    const QModelIndex found = m_model->nearestIndexOfFolder(folder);
    if (found.isValid())
        selectIndex(found);
}

void TShellTreeView::selectIndex(const QModelIndex &index)
{
    // The lookup has already loaded the nodes above, so expanding them starts no new reading.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        expand(above);
    setCurrentIndex(index);
    scrollTo(index);
}

void TShellTreeView::selectRoot()
{
    setCurrentIndex(m_model->rootIndex());
}

void TShellTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    emit dblClick();
}

void TShellTreeView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        // The menu key's stand-in, for the many keyboards that have none.
        event->accept();
        const QPoint place = visualRect(currentIndex()).bottomLeft();
        // visualRect gives viewport coordinates, hence the mapping through the viewport for the
        // global position.
        QContextMenuEvent request(
            QContextMenuEvent::Keyboard, place, viewport()->mapToGlobal(place));
        contextMenuEvent(&request);
        return;
    }
    if (!IsEnterKey(event)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key lists the folder once.
    if (event->isAutoRepeat())
        return;
    // As a double click on the node: its subfolders open or close, then the event.
    const QModelIndex current = currentIndex();
    // An unread folder counts as having children, so the first Enter on it expands it and thereby
    // starts its reading.
    if (current.isValid() && itemsExpandable() && expandsOnDoubleClick()
        && m_model->hasChildren(current))
        setExpanded(current, !isExpanded(current));
    emit dblClick();
}

bool TShellTreeView::event(QEvent *event)
{
    const bool handled = QTreeView::event(event);
    DrawViewFocusFrame(this, event);
    return handled;
}

void TShellTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    static const MenuCommand commands[] = {
        {"Ouvrir dans le gestionnaire de fichiers", true, &TShellTreeView::openInFileManager},
        {"Lister avec les sous-dossiers", true, &TShellTreeView::askSubfoldersListing},
        {"Lister en filtrant…", true, &TShellTreeView::askFilteredListing},
        {"Copier le chemin", true, &TShellTreeView::copyPath},
        {"Recharger", false, &TShellTreeView::reload},
    };
    // From the keyboard, the menu is the current node's, wherever the pointer is.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = fromKeyboard ? currentIndex() : indexAt(event->pos());
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    const bool virtualNode = m_model->folderPath(index).isEmpty();
    QMenu menu(this);
    // The menu runs its own event loop, during which the model may change. A persistent index
    // follows its node, or turns invalid if the node is removed, and the command then does
    // nothing.
    const QPersistentModelIndex target(index);
    for (const MenuCommand &command : commands) {
        QAction *action = menu.addAction(QString::fromUtf8(command.caption));
        action->setEnabled(!(command.folderOnly && virtualNode));
        connect(action, &QAction::triggered, this, [this, target, run = command.run] {
            if (target.isValid())
                (this->*run)(target);
        });
    }
    const QPoint place = fromKeyboard ? viewport()->mapToGlobal(visualRect(index).bottomLeft())
                                      : event->globalPos();
    menu.exec(place);
}

void TShellTreeView::openInFileManager(const QModelIndex &index)
{
    OpenInFileManager(m_model->folderPath(index), this);
}

// The menu made the node current: the listing takes the selected folder, as a double click.
void TShellTreeView::askSubfoldersListing(const QModelIndex &)
{
    emit subfoldersListingAsked();
}

void TShellTreeView::askFilteredListing(const QModelIndex &)
{
    emit filteredListingAsked();
}

void TShellTreeView::copyPath(const QModelIndex &index)
{
    QGuiApplication::clipboard()->setText(m_model->path(index));
}

void TShellTreeView::reload(const QModelIndex &index)
{
    // The model marks a folder as being read before expand asks for its children, so an unfinished
    // reading is not started twice.
    m_model->reload(index);
    expand(index);
}
