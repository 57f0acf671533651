#include "openinfilemanager.h"

#include "displayname.h"
#include "tapplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>

#include <memory>
#include <vector>

// GIO's headers name members "signals", which Qt's keyword of that name would rewrite.
#undef signals
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace {

const QString FileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString FileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
// A file manager that runs answers at once; one the bus starts for the call answers once it is
// up (Thunar, started so in test_filemanager, owned the name within half a second of the menu's
// choice). Past this the desktop's applications for folders are asked instead.
constexpr int FileManagerTimeout = 5000;

constexpr char FolderType[] = "inode/directory";
constexpr char OwnEntry[] = "listorama.desktop";

const QString NoFileManager
    = QStringLiteral("Aucun gestionnaire de fichiers n'a été trouvé pour ouvrir le dossier « %1 »");

struct Unref
{
    void operator()(GAppInfo *application) const { g_object_unref(application); }
};
using TApplicationRef = std::unique_ptr<GAppInfo, Unref>;

// The folder as a file: URI, every byte that is not plain ASCII escaped, so that a name that is
// not UTF-8 reaches the file manager as it is on the disk.
QByteArray FolderUri(const QByteArray &folder)
{
    return QByteArrayLiteral("file://") + folder.toPercentEncoding("/");
}

QString CanonicalProgram(const char *executable)
{
    if (!executable)
        return QString();
    // An absolute path is taken as it is, a bare name looked up in PATH as a launcher does.
    gchar *found = g_find_program_in_path(executable);
    const QString path
        = found ? QFileInfo(QString::fromLocal8Bit(found)).canonicalFilePath() : QString();
    g_free(found);
    return path;
}

// This program's own entry, or any entry that starts this program's executable (an "Open
// with" made by hand, a copy of the entry under another name).
bool IsThisProgram(GAppInfo *application)
{
    const char *id = g_app_info_get_id(application);
    if (id && qstrcmp(id, OwnEntry) == 0)
        return true;
    const QString program = CanonicalProgram(g_app_info_get_executable(application));
    return !program.isEmpty()
        && program == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
}

// The applications for folders, the desktop's default first, this program left out.
std::vector<TApplicationRef> FolderApplications()
{
    std::vector<TApplicationRef> found;
    const auto take = [&found](GAppInfo *application) {
        for (const TApplicationRef &known : found) {
            if (g_app_info_equal(known.get(), application)) {
                g_object_unref(application);
                return;
            }
        }
        if (IsThisProgram(application))
            g_object_unref(application);
        else
            found.emplace_back(application);
    };
    if (GAppInfo *preferred = g_app_info_get_default_for_type(FolderType, FALSE))
        take(preferred);
    GList *all = g_app_info_get_all_for_type(FolderType);
    for (GList *item = all; item; item = item->next)
        take(G_APP_INFO(item->data));
    g_list_free(all);
    return found;
}

// Starts the first application for folders that starts; false when none did.
bool LaunchFolderApplication(QByteArray uri)
{
    GList uris {};
    uris.data = uri.data();
    for (const TApplicationRef &application : FolderApplications()) {
        GError *error = nullptr;
        if (g_app_info_launch_uris(application.get(), &uris, nullptr, &error))
            return true;
        g_clear_error(&error);
    }
    return false;
}

} // namespace

void OpenInFileManager(const QByteArray &folder, QObject *context)
{
    const QByteArray uri = FolderUri(folder);
    const auto withoutTheBus = [uri, folder] {
        if (!LaunchFolderApplication(uri))
            TApplication::showErrorText(NoFileManager.arg(DisplayName(folder)));
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        withoutTheBus();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        FileManagerService, FileManagerPath, FileManagerService, QStringLiteral("ShowFolders"));
    // The folders, then the startup notification's id, which a menu's action has none of.
    call << QStringList {QString::fromLatin1(uri)} << QString();
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(call, FileManagerTimeout), context);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, context, [answer, withoutTheBus] {
        answer->deleteLater();
        if (answer->isError())
            withoutTheBus();
    });
}
