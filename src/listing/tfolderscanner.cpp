#include "tfolderscanner.h"

#include "tfiletypes.h"
#include "tfolderreader.h"
#include "timagelist.h"
#include "tlistview.h"
#include "tlistviewmodel.h"
#include "tscanjob.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
#include <unordered_map>

namespace {

// The rows given to the view in a round of events at a listing's end: the view's row header
// makes a section for every row it gets, and a million rows at once took a round of their own
// (bench_scan's longest pause).
constexpr int RowsPublishedAtOnce = 250000;

// The interface waits this long at most for the workers' next rows, between two rounds of
// waiting events.
constexpr int WaitMilliseconds = 2;

// A round takes the batches that fit in this time, the others wait for the next: on a million
// files, the batches finished while the window handled its events took a long round to take
// (bench_scan's longest pause).
constexpr qint64 TakingNanoseconds = 4000000;

// Never destroyed: a worker left in a call on a dead mount may still read the tables while the
// program ends.
TFileTypes &FileTypes()
{
    static TFileTypes &types = *new TFileTypes;
    return types;
}

// The rows are redrawn once, all of them, when the listing ends, however it ends.
class RedrawHold
{
public:
    RedrawHold(TListViewModel &rows, TListView *view)
        : m_rows(rows)
        , m_view(view)
    {
        if (m_view)
            m_view->beginUpdate();
        else
            m_rows.holdPublication();
    }
    ~RedrawHold()
    {
        if (m_view)
            m_view->endUpdate();
        else
            m_rows.releasePublication();
    }
    Q_DISABLE_COPY(RedrawHold)

private:
    TListViewModel &m_rows;
    TListView *m_view;
};

// The icons of the rows the workers made, made here, on the interface thread, once per type.
class RowIcons
{
public:
    explicit RowIcons(TImageList *images)
        : m_images(images)
    {
    }

    void complete(TScanBatch &batch)
    {
        if (!m_images)
            return;
        for (int i = 0; i < batch.rows.size(); ++i)
            batch.rows.row(i).image = qint16(imageOf(batch.types[std::size_t(i)]));
    }

private:
    int imageOf(int type)
    {
        const auto known = m_imageOfType.find(type);
        if (known != m_imageOfType.end())
            return known->second;
        // Names that give no type share one icon, whatever their extension.
        const int image = m_images->add(FileTypes().matchedType(type, "", 0).Icon);
        m_imageOfType.emplace(type, image);
        return image;
    }

    TImageList *m_images;
    std::unordered_map<int, int> m_imageOfType;
};

// The job of the listing under way, known to the next one, which stops it at once.
class JobUnderWay
{
public:
    JobUnderWay(TScanJob *&current, TScanJob *job)
        : m_current(current)
        , m_job(job)
    {
        m_current = job;
    }
    ~JobUnderWay()
    {
        if (m_current == m_job)
            m_current = nullptr;
    }
    Q_DISABLE_COPY(JobUnderWay)

private:
    TScanJob *&m_current;
    TScanJob *m_job;
};

// Handles the events waiting; false when the listing was given up meanwhile.
bool RoundOfEvents(const std::function<bool()> &givenUp)
{
    QCoreApplication::processEvents();
    return !givenUp();
}

} // namespace

TFolderScanner::TFolderScanner(TListViewModel &rows)
    : QObject(&rows)
    , m_rows(rows)
    , m_stuckAfter(TScanJob::DefaultStuckAfter)
{
}

void TFolderScanner::setStuckAfter(std::chrono::milliseconds stuckAfter)
{
    m_stuckAfter = stuckAfter;
}

void TFolderScanner::stop()
{
    ++m_latest;
    if (m_job)
        m_job->cancel();
}

TFolderScanner &TFolderScanner::Of(TListViewModel &rows)
{
    TFolderScanner *scanner
        = rows.findChild<TFolderScanner *>(QString(), Qt::FindDirectChildrenOnly);
    return scanner ? *scanner : *new TFolderScanner(rows);
}

bool TFolderScanner::scan(const QByteArray &folder, TListView *view, TScanFailures *failures,
    const Progress &progress, const TListingChoice &choice)
{
    stop();
    const int scan = m_latest;
    // Closing the window ends the program: the listing stops at its next round of events.
    const QWidget *window = view ? view->window() : nullptr;
    const bool shown = window && window->isVisible();
    const GivenUp givenUp = [=] { return scan != m_latest || (shown && !window->isVisible()); };
    m_rows.clear();
    const RedrawHold hold(m_rows, view);
    if (!folder.startsWith('/'))
        return true;
    if (!listInto(folder, givenUp, failures, progress, choice))
        return false;
    // The end of the job, the rows' arrival in the view and their first paint each come in
    // rounds of events of their own: a million rows' arrival alone takes a round (the view's
    // row header makes a section per row), and all three together held the window for three
    // (bench_scan's longest pause). The rows are still drawn once, together.
    if (!RoundOfEvents(givenUp))
        return false;
    while (!m_rows.publishSome(RowsPublishedAtOnce)) {
        if (!RoundOfEvents(givenUp))
            return false;
    }
    return RoundOfEvents(givenUp);
}

// The rows made by a job of workers, taken into the list; the workers are gone when it returns.
bool TFolderScanner::listInto(const QByteArray &folder, const GivenUp &givenUp,
    TScanFailures *failures, const Progress &progress, const TListingChoice &choice)
{
    auto reader = std::make_unique<TFolderReader>(folder);
    if (!reader->isOpen()) {
        if (failures)
            failures->error = reader->error();
        return true;
    }
    // Events run before the first entry is read, as between any two.
    if (!RoundOfEvents(givenUp))
        return false;
    // What the workers share is made here first: the tables of names.
    const TFileTypes &types = FileTypes();
    TScanJob job(std::move(reader), folder, choice.subfolders, types, m_stuckAfter,
        TNamePatterns(choice.patterns));
    const JobUnderWay underWay(m_job, &job);
    return takeRows(job, givenUp, failures, progress);
}

// Takes the workers' rows into the list between rounds of events until the job is done, then
// its order; false when the listing was given up meanwhile.
bool TFolderScanner::takeRows(
    TScanJob &job, const GivenUp &givenUp, TScanFailures *failures, const Progress &progress)
{
    TBatchHandOff &handOff = job.handOff();
    RowIcons icons(m_rows.smallImages());
    std::vector<TScanBatch> taken;
    std::deque<TScanBatch> waiting;
    std::vector<TScanBatch> spent;
    std::vector<int> order;
    std::optional<TScanFailures> done;
    int rowsRead = 0;
    while (true) {
        // Once done, the job has handed its order over.
        if (!done)
            done = handOff.take(taken, order);
        const bool received = !taken.empty() || !waiting.empty();
        for (TScanBatch &batch : taken)
            waiting.push_back(std::move(batch));
        taken.clear();
        QElapsedTimer taking;
        taking.start();
        while (!waiting.empty() && taking.nsecsElapsed() < TakingNanoseconds) {
            TScanBatch &batch = waiting.front();
            icons.complete(batch);
            if (batch.folder != 0)
                m_rows.setFolderPath(batch.folder, batch.folderShown);
            m_rows.addSortedRows(batch.rows, batch.keys, batch.order);
            rowsRead += int(batch.order.size());
            spent.push_back(std::move(batch));
            waiting.pop_front();
        }
        handOff.giveBack(spent);
        if (progress)
            progress(rowsRead);
        if (!done)
            job.tend();
        if (done && waiting.empty()) {
            m_rows.adoptOrder(std::move(order));
            if (failures)
                *failures = *done;
            return true;
        }
        if (!RoundOfEvents(givenUp))
            return false;
        if (!received)
            handOff.wait(WaitMilliseconds);
    }
}
