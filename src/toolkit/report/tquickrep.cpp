#include "tquickrep.h"

#include "displayname.h"

#include "errorcause.h"
#include "tcupscall.h"
#include "tcupslibrary.h"
#include "tqrband.h"
#include "tqrspool.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopedValueRollback>

#include <stdexcept>

namespace {

QString DeviceName(QPagedPaintDevice &device)
{
    if (const auto *printer = dynamic_cast<const QPrinter *>(&device)) {
        return printer->outputFileName().isEmpty() ? printer->printerName()
                                                   : printer->outputFileName();
    }
    return QString();
}

std::runtime_error PrintingError(QPagedPaintDevice &device, const char *what)
{
    const QString name = DeviceName(device);
    const QString where
        = name.isEmpty() ? QString() : QStringLiteral(" sur « %1 »").arg(DisplayName(name));
    return std::runtime_error(
        QStringLiteral("L'impression%1 %2.").arg(where, QString::fromUtf8(what)).toStdString());
}

// Qt hands a finished job to CUPS and says nothing when CUPS refuses it (a queue that
// rejects jobs, a server gone since the printer was chosen): ask CUPS how it went. Qt's
// printing has loaded the library by then, and the last error is that library's.
void CheckJobAccepted(QPagedPaintDevice &device)
{
    const auto *printer = dynamic_cast<const QPrinter *>(&device);
    const TCupsLibrary *cups = TCupsLibrary::Loaded();
    if (!printer || printer->outputFormat() != QPrinter::NativeFormat || !cups
        || cups->cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    throw std::runtime_error(QStringLiteral("L'impression sur « %1 » a échoué : %2")
                                 .arg(DisplayName(printer->printerName()),
                                     QString::fromUtf8(cups->cupsLastErrorString()))
                                 .toStdString());
}

// A failure of the job's own file, with the causes the save boxes give (a full temporary
// folder...).
std::runtime_error SpoolError(int errorNumber)
{
    return std::runtime_error(
        QStringLiteral("L'impression a échoué : %1.").arg(ErrorCause(errorNumber)).toStdString());
}

// Where the bands go, by the page-break rule: a band that does not fit the space left above
// the page footer starts a new page, under the column header.
class PageFlow
{
public:
    PageFlow(const TQRPage &page, const TQRBand *columnHeader, const TQRBand *footer)
        : m_page(page)
        , m_columnHeader(columnHeader)
        , m_footerTop(
              page.PaperLength - page.BottomMargin - (footer ? footer->advance() : TQRLength()))
        , m_position(page.TopMargin)
    {
    }

    // Moves past the band; answers whether it starts a new page.
    bool add(const TQRBand *band)
    {
        const bool breaks = band->advance() > m_footerTop - m_position;
        if (breaks) {
            ++m_pages;
            m_position
                = m_page.TopMargin + (m_columnHeader ? m_columnHeader->advance() : TQRLength());
        }
        m_top = m_position;
        m_position += band->advance();
        return breaks;
    }

    // Where the band last added stands, from the top of the sheet.
    TQRLength top() const { return m_top; }
    TQRLength footerTop() const { return m_footerTop; }
    int pages() const { return m_pages; }

private:
    const TQRPage &m_page;
    const TQRBand *m_columnHeader;
    TQRLength m_footerTop;
    TQRLength m_position;
    TQRLength m_top;
    int m_pages = 1;
};

// One run of the report on a device: its pages and the position on the current one, from
// the top of the sheet.
class PageWriter
{
public:
    PageWriter(QPagedPaintDevice &device, const TQRPage &page, const TQRBand *columnHeader,
        const TQRBand *footer)
        : m_device(device)
        , m_page(page)
        , m_columnHeader(columnHeader)
        , m_footer(footer)
        , m_flow(page, columnHeader, footer)
    {
        // The job is opened here, when the first page begins.
        if (!m_painter.begin(&m_device))
            throw PrintingError(m_device, "n'a pas pu commencer");
    }

    // Prints a band at the current position, on a new page when it does not fit the space
    // left above the page footer.
    void print(const TQRBand *band)
    {
        if (!band)
            return;
        if (m_flow.add(band))
            newPage();
        place(band, m_flow.top());
    }

    // Ends the last page with its footer and closes the job.
    void finish()
    {
        placeFooter();
        if (!m_painter.end())
            throw PrintingError(m_device, "n'a pas pu se terminer");
        CheckJobAccepted(m_device);
    }

    // The page being made, from 1.
    int page() const { return m_flow.pages(); }

private:
    void newPage()
    {
        placeFooter();
        if (!m_device.newPage())
            throw PrintingError(m_device, "n'a pas pu passer à la page suivante");
        if (m_columnHeader)
            place(m_columnHeader, m_page.TopMargin);
    }

    void placeFooter()
    {
        if (m_footer)
            place(m_footer, m_flow.footerTop());
    }

    void place(const TQRBand *band, TQRLength top)
    {
        band->print(m_painter,
            {m_page.LeftMargin, top, m_page.PaperWidth - m_page.LeftMargin - m_page.RightMargin,
                band->Height});
    }

    QPagedPaintDevice &m_device;
    const TQRPage &m_page;
    const TQRBand *m_columnHeader;
    const TQRBand *m_footer;
    PageFlow m_flow;
    QPainter m_painter;
};

} // namespace

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
{
}

void TQuickRep::Print()
{
    printOnCups(QString());
}

void TQuickRep::Print(const QString &printerName)
{
    printOnCups(printerName);
}

void TQuickRep::Print(QPagedPaintDevice &device)
{
    if (m_printing)
        return;
    const QScopedValueRollback<bool> running(m_printing, true);
    m_cancelled = false;
    printPages(device, nullptr);
}

void TQuickRep::Cancel()
{
    m_cancelled = true;
    if (m_call)
        m_call->cancel();
}

// The pages are made here as on any device, into a file of their own, which goes to the
// scheduler once complete: Qt's own printer would talk with CUPS on this thread.
void TQuickRep::printOnCups(QString printerName)
{
    if (m_printing)
        return;
    const QScopedValueRollback<bool> running(m_printing, true);
    m_cancelled = false;
    TCupsCall call(CupsPatience, [this] { report(m_progress.Stage, m_progress.Page); });
    const QScopedValueRollback<TCupsCall *> talking(m_call, &call);
    const auto check = [](const TCupsOutcome &outcome) {
        if (outcome.State == TCupsOutcome::TState::Failed)
            throw std::runtime_error(outcome.Error.toStdString());
        return outcome.State == TCupsOutcome::TState::Done;
    };
    if (printerName.isEmpty()) {
        report(TQRPrintStage::FindingPrinter);
        const TCupsOutcome found = call.findDefaultPrinter();
        if (!check(found) || m_cancelled)
            return;
        printerName = found.Printer;
    }
    TQRSpool spool;
    if (!spool.create())
        throw SpoolError(spool.error());
    // At its 1200 dpi, as a high-resolution printer's; a QPrinter made here to ask would ask
    // CUPS for the default printer on this thread.
    QPdfWriter writer(&spool);
    writer.setTitle(ReportTitle);
    if (!printPages(writer, &spool) || m_cancelled)
        return;
    if (!spool.flushAll())
        throw SpoolError(spool.error());
    report(TQRPrintStage::Sending, m_progress.Page);
    check(call.send({printerName, ReportTitle, spool.descriptor(), spool.written(),
        QPageSize(Page.PaperSize).key(), PrinterSettings.Copies, PrinterSettings.Duplex}));
}

bool TQuickRep::printPages(QPagedPaintDevice &device, const TQRSpool *spool)
{
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return false;
    prepare(device);
    if (!needData())
        return false;

    PageWriter pages(
        device, Page, band(TQRBandType::rbColumnHeader), band(TQRBandType::rbPageFooter));
    m_progress.Pages = pageCount();
    report(TQRPrintStage::MakingPages, 1);
    pages.print(band(TQRBandType::rbTitle));
    pages.print(band(TQRBandType::rbColumnHeader));
    const TQRBand *detail = band(TQRBandType::rbDetail);
    do {
        pages.print(detail);
        if (pages.page() != m_progress.Page)
            report(TQRPrintStage::MakingPages, pages.page());
        // The window stays responsive while the report is produced; a command run now
        // sees the rows fed so far.
        QCoreApplication::processEvents();
        if (spool && spool->error() != 0)
            throw SpoolError(spool->error());
        if (m_cancelled)
            return false;
    } while (needData());
    pages.finish();
    return true;
}

void TQuickRep::prepare(QPagedPaintDevice &device) const
{
    // Positions are measured from the sheet's corner: the whole sheet is the paint area.
    QPageLayout layout(QPageSize(Page.PaperSize), Page.Orientation,
        QMarginsF(Page.LeftMargin.mm(), Page.TopMargin.mm(), Page.RightMargin.mm(),
            Page.BottomMargin.mm()),
        QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    if (auto *printer = dynamic_cast<QPrinter *>(&device)) {
        printer->setFullPage(true);
        printer->setDocName(ReportTitle);
        printer->setCopyCount(PrinterSettings.Copies);
        printer->setDuplex(PrinterSettings.Duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
        printer->setPaperSource(PrinterSettings.OutputBin);
        printer->setPrintRange(QPrinter::AllPages);
    }
}

bool TQuickRep::needData()
{
    bool moreData = false;
    if (OnNeedData)
        OnNeedData(this, moreData);
    return moreData;
}

int TQuickRep::pageCount() const
{
    if (!RecordCount)
        return 0;
    const TQRBand *detail = band(TQRBandType::rbDetail);
    PageFlow flow(Page, band(TQRBandType::rbColumnHeader), band(TQRBandType::rbPageFooter));
    for (const TQRBand *top : {band(TQRBandType::rbTitle), band(TQRBandType::rbColumnHeader)}) {
        if (top)
            flow.add(top);
    }
    for (int row = RecordCount(); detail && row > 0; --row)
        flow.add(detail);
    return flow.pages();
}

void TQuickRep::report(TQRPrintStage stage, int page)
{
    m_progress.Stage = stage;
    m_progress.Page = page;
    // Rows added to the list meanwhile make more pages than counted at the start.
    m_progress.Pages = m_progress.Pages == 0 ? 0 : qMax(m_progress.Pages, page);
    if (OnProgress)
        OnProgress(m_progress);
}

const TQRBand *TQuickRep::band(TQRBandType type) const
{
    for (const QObject *child : children()) {
        const auto *band = qobject_cast<const TQRBand *>(child);
        if (band && band->BandType == type)
            return band;
    }
    return nullptr;
}
