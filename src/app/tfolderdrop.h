#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

// Takes a folder dropped from a file manager onto a widget: one file: URI that names a folder.
// Anything else (a file, two folders, text) is refused while it is dragged, so that the cursor
// says so before the drop.
class TFolderDrop : public QObject
{
    Q_OBJECT
public:
    // Watches the widget, which then takes drops; a folder dropped goes to onFolder as its URI.
    TFolderDrop(QWidget *widget, std::function<void(const QByteArray &uri)> onFolder);

    // The URI of the one folder that the data names; empty when it names anything else.
    static QByteArray DroppedFolder(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QByteArray &uri)> m_onFolder;
};
