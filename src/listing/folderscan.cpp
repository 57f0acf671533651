#include "folderscan.h"

#include "tdisplayname.h"
#include "tfiletypes.h"
#include "timagelist.h"
#include "tlistview.h"
#include "trowtexts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// Waiting events run at least this often; a round per entry would cost more than the entry.
constexpr qint64 RoundInterval = 10; // milliseconds

// The listing under way; one started during another's rounds of events supersedes it.
int LatestScan = 0;

// The list redraws once, with all its rows, when the listing ends, however it ends.
class TUpdateHold
{
public:
    explicit TUpdateHold(TListView *list)
        : m_list(list)
    {
        m_list->beginUpdate();
    }
    ~TUpdateHold() { m_list->endUpdate(); }
    Q_DISABLE_COPY(TUpdateHold)

private:
    TListView *m_list;
};

struct DirCloser
{
    void operator()(DIR *stream) const { closedir(stream); }
};

TFileTypes &FileTypes()
{
    static TFileTypes types;
    return types;
}

bool IsSelfOrParent(const char *name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The entry's status, through a link to what it names; a dangling link keeps its own. Only
// the entry is looked at: nothing is opened, so a FIFO or a device cannot block the listing.
bool EntryStatus(int folder, const dirent *entry, struct stat *status)
{
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        if (fstatat(folder, entry->d_name, status, 0) == 0)
            return true;
    }
    return fstatat(folder, entry->d_name, status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The row of a directory entry; none for a folder, a link to one, or an entry gone since.
// Sets the name's bytes where the caption does not spell them.
std::optional<TListItem> FileRow(
    int folder, const dirent *entry, TRowTexts &texts, TImageList *images, QByteArray &fileName)
{
    struct stat status;
    if (entry->d_type == DT_DIR || IsSelfOrParent(entry->d_name)
        || !EntryStatus(folder, entry, &status) || S_ISDIR(status.st_mode))
        return std::nullopt;
    const int length = int(std::strlen(entry->d_name));
    TListItem row;
    bool faithful = true;
    row.Caption = DisplayName(QByteArrayView(entry->d_name, length), &faithful);
    fileName = faithful ? QByteArray() : QByteArray(entry->d_name, length);
    const TFileType &type = FileTypes().typeOf(entry->d_name, length);
    row.SubItems = QStringList {texts.sizeText(quint64(status.st_size)), type.Name,
        texts.dateText(qint64(status.st_mtim.tv_sec))};
    row.ImageIndex = images ? images->add(type.Icon) : -1;
    return row;
}

} // namespace

bool ScanFolder(const QByteArray &folder, TListView *list)
{
    const int scan = ++LatestScan;
    // Closing the window ends the program: the listing stops at its next round of events.
    const QWidget *window = list->window();
    const bool shown = window->isVisible();
    list->clear();
    const TUpdateHold hold(list);
    if (!folder.startsWith('/'))
        return true;
    const std::unique_ptr<DIR, DirCloser> stream(opendir(folder.constData()));
    if (!stream)
        return true;

    TRowTexts texts;
    QElapsedTimer sinceRound;
    bool roundDue = true;
    while (true) {
        if (roundDue || sinceRound.hasExpired(RoundInterval)) {
            QCoreApplication::processEvents();
            sinceRound.start();
            roundDue = false;
            if (scan != LatestScan || (shown && !window->isVisible()))
                return false;
        }
        const dirent *entry = readdir(stream.get());
        if (!entry)
            return true;
        QByteArray fileName;
        if (std::optional<TListItem> row
            = FileRow(dirfd(stream.get()), entry, texts, list->smallImages(), fileName))
            list->addItem(std::move(*row), fileName);
    }
}
