#include "folderscan.h"

#include "errorcause.h"
#include "tfiletypes.h"
#include "tfolderreader.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tscanjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

namespace {

// The column of the type name, which the workers leave empty.
constexpr int TypeColumn = 2;

// The rows given to the view in a round of events at a listing's end: the view's row header
// makes a section for every row it gets, and a million rows at once took 6-12 ms of a round
// (bench_scan).
constexpr int RowsPublishedAtOnce = 250000;

// The interface waits this long at most for the workers' next rows, between two rounds of
// waiting events.
constexpr int WaitMilliseconds = 2;

// The listing under way; one started during another's rounds of events supersedes it.
int LatestScan = 0;
TScanJob *LatestJob = nullptr;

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

TFileTypes &FileTypes()
{
    static TFileTypes types;
    return types;
}

// The type names and icons of rows the workers made: the icons are made here, on the
// interface thread, once per type.
class TRowTypes
{
public:
    explicit TRowTypes(TImageList *images)
        : m_images(images)
    {
    }

    void complete(TScanBatch &batch, TListView *list)
    {
        for (int i = 0; i < batch.rows.size(); ++i) {
            const int matched = batch.types[std::size_t(i)];
            const QByteArray &name = batch.names[std::size_t(i)];
            const TFileType &type
                = FileTypes().matchedType(matched, name.constData(), int(name.size()));
            list->setSharedText(batch.rows, i, TypeColumn, type.Name);
            batch.rows.row(i).image = imageOf(matched, type);
        }
    }

private:
    int imageOf(int matched, const TFileType &type)
    {
        if (!m_images)
            return -1;
        const auto known = m_imageOfType.find(matched);
        if (known != m_imageOfType.end())
            return known->second;
        const int image = m_images->add(type.Icon);
        // Names that give no type share one icon, whatever their extension.
        m_imageOfType.emplace(matched, image);
        return image;
    }

    TImageList *m_images;
    std::unordered_map<int, int> m_imageOfType;
};

// The job of the listing under way, known to the next one, which stops it at once.
class TLatestJob
{
public:
    explicit TLatestJob(TScanJob *job)
        : m_job(job)
    {
        LatestJob = job;
    }
    ~TLatestJob()
    {
        if (LatestJob == m_job)
            LatestJob = nullptr;
    }
    Q_DISABLE_COPY(TLatestJob)

private:
    TScanJob *m_job;
};

} // namespace

namespace {

// Handles the events waiting; false when the listing was given up meanwhile.
template<typename GivenUp> bool RoundOfEvents(const GivenUp &givenUp)
{
    QCoreApplication::processEvents();
    return !givenUp();
}

// Takes the workers' rows into the list between rounds of events until the job is done, then
// its order; false when the listing was given up meanwhile. A round takes the batches that
// fit in a few milliseconds, the others wait for the next: on a million files, the batches
// finished while the window handled its events took up to 10 ms to take (bench_scan).
template<typename GivenUp>
bool TakeRows(TScanJob &job, TListView *list, const GivenUp &givenUp, TScanFailures *failures)
{
    constexpr qint64 TakingNanoseconds = 4000000;
    TRowTypes rowTypes(list->smallImages());
    std::vector<TScanBatch> taken;
    std::deque<TScanBatch> waiting;
    std::vector<TScanBatch> spent;
    std::vector<int> order;
    bool done = false;
    while (true) {
        // Once done, the job has handed its order over.
        if (!done)
            done = job.take(taken, order);
        const bool received = !taken.empty() || !waiting.empty();
        for (TScanBatch &batch : taken)
            waiting.push_back(std::move(batch));
        taken.clear();
        QElapsedTimer taking;
        taking.start();
        while (!waiting.empty() && taking.nsecsElapsed() < TakingNanoseconds) {
            TScanBatch &batch = waiting.front();
            rowTypes.complete(batch, list);
            list->addSortedRows(batch.rows, batch.keys, batch.order);
            spent.push_back(std::move(batch));
            waiting.pop_front();
        }
        job.giveBack(spent);
        if (done && waiting.empty()) {
            list->adoptOrder(std::move(order));
            if (failures) {
                failures->unreadable = job.unreadable();
                failures->error = job.error();
            }
            return true;
        }
        if (!RoundOfEvents(givenUp))
            return false;
        if (!received)
            job.wait(WaitMilliseconds);
    }
}

// The rows made by a job of workers, taken into the list; the workers are gone when it returns.
template<typename GivenUp>
bool ReadRows(
    TFolderReader &reader, TListView *list, const GivenUp &givenUp, TScanFailures *failures)
{
    // What the workers share is made here first: the tables of names.
    TFileTypes &types = FileTypes();
    TScanJob job(reader, types);
    const TLatestJob latest(&job);
    return TakeRows(job, list, givenUp, failures);
}

} // namespace

bool ScanFolder(const QByteArray &folder, TListView *list, TScanFailures *failures)
{
    const int scan = ++LatestScan;
    if (LatestJob)
        LatestJob->cancel();
    // Closing the window ends the program: the listing stops at its next round of events.
    const QWidget *window = list->window();
    const bool shown = window->isVisible();
    const auto givenUp = [&] { return scan != LatestScan || (shown && !window->isVisible()); };
    list->clear();
    const TUpdateHold hold(list);
    if (!folder.startsWith('/'))
        return true;
    TFolderReader reader(folder);
    if (!reader.isOpen()) {
        if (failures)
            failures->error = reader.error();
        return true;
    }
    // Events run before the first entry is read, as between any two.
    if (!RoundOfEvents(givenUp))
        return false;
    if (!ReadRows(reader, list, givenUp, failures))
        return false;
    // The end of the job, the rows' arrival in the view and their first paint each come in
    // rounds of events of their own: a million rows' arrival alone takes 6-11 ms (the view's
    // row header makes a section per row), and all three together held the window for 15-20
    // ms. The rows are still drawn once, together.
    if (!RoundOfEvents(givenUp))
        return false;
    while (!list->publishRows(RowsPublishedAtOnce)) {
        if (!RoundOfEvents(givenUp))
            return false;
    }
    return RoundOfEvents(givenUp);
}

QString ScanFailureText(const QString &folder, const TScanFailures &failures)
{
    if (failures.unreadable > 0)
        return QStringLiteral("%1 fichier(s) du dossier « %2 » n'ont pas pu être lus : %3")
            .arg(QString::number(failures.unreadable), folder, ErrorCause(failures.error));
    if (failures.error != 0)
        return QStringLiteral("Le dossier « %1 » n'a pas pu être lu : %2")
            .arg(folder, ErrorCause(failures.error));
    return QString();
}
