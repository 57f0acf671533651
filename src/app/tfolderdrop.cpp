/*
 * Turns what is dragged over a widget into a callback with one folder's URI. The event filter runs
 * the same check while the drag moves and again at the drop, so both answers follow one rule. That
 * check goes from the MIME data to its URIs, then to a path, then to the disk.
 */
#include "tfolderdrop.h"

#include "folderargument.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <sys/stat.h>

namespace {

const QString UriList = QStringLiteral("text/uri-list");

// The URIs of a text/uri-list, read from its bytes: the paths they hold need not be UTF-8.
QByteArrayList Uris(const QByteArray &list)
{
    QByteArrayList uris;
    for (const QByteArray &line : list.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            uris.append(uri);
    }
    return uris;
}

bool IsFolder(const QByteArray &path)
{
    struct stat status;
    // stat follows links, so a link to a folder passes and a dangling one fails.
    return stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// Being the widget's child, the filter is deleted with it.
TFolderDrop::TFolderDrop(QWidget *widget, std::function<void(const QByteArray &uri)> onFolder)
    : QObject(widget)
    , m_onFolder(std::move(onFolder))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

QByteArray TFolderDrop::DroppedFolder(const QMimeData *data)
{
    if (!data->hasFormat(UriList))
        return {};
    const QByteArrayList uris = Uris(data->data(UriList));
    if (uris.size() != 1 || !uris.front().startsWith("file:"))
        return {};
    const std::optional<QByteArray> folder = FolderArgument(uris.front(), "/");
    return folder && IsFolder(*folder) ? uris.front() : QByteArray();
}

bool TFolderDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Copy: the folder stays where it is, whatever the source proposed.
        if (!DroppedFolder(drag->mimeData()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // True keeps the event from the widget's own handlers, which could change the answer.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QByteArray uri = DroppedFolder(drop->mimeData());
        if (uri.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        m_onFolder(uri);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
