#include "tquickrep.h"

#include "tqrband.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopedValueRollback>

#include <cups/cups.h>

#include <stdexcept>

namespace {

const char *const NoPrinterMessage = "Aucune imprimante n'est installée.";
const char *const NoDefaultPrinterMessage = "Aucune imprimante par défaut n'est définie.";

QPrinterInfo DefaultPrinter()
{
    // With no printer Qt would fall back to a PDF printer without a file, and print nothing.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        throw std::runtime_error(NoPrinterMessage);
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        throw std::runtime_error(NoDefaultPrinterMessage);
    return printer;
}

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
    const QString where = name.isEmpty() ? QString() : QStringLiteral(" sur « %1 »").arg(name);
    return std::runtime_error(
        QStringLiteral("L'impression%1 %2.").arg(where, QString::fromUtf8(what)).toStdString());
}

// Qt hands a finished job to CUPS and says nothing when CUPS refuses it (a queue that
// rejects jobs, a server gone since the printer was chosen): ask CUPS how it went.
void CheckJobAccepted(QPagedPaintDevice &device)
{
    const auto *printer = dynamic_cast<const QPrinter *>(&device);
    if (!printer || printer->outputFormat() != QPrinter::NativeFormat
        || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return;
    throw std::runtime_error(
        QStringLiteral("L'impression sur « %1 » a échoué : %2")
            .arg(printer->printerName(), QString::fromUtf8(cupsLastErrorString()))
            .toStdString());
}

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
        , m_footerTop(
              page.PaperLength - page.BottomMargin - (footer ? footer->advance() : TQRLength()))
        , m_position(page.TopMargin)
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
        if (band->advance() > m_footerTop - m_position)
            newPage();
        place(band);
    }

    // Ends the last page with its footer and closes the job.
    void finish()
    {
        placeFooter();
        if (!m_painter.end())
            throw PrintingError(m_device, "n'a pas pu se terminer");
        CheckJobAccepted(m_device);
    }

private:
    void newPage()
    {
        placeFooter();
        if (!m_device.newPage())
            throw PrintingError(m_device, "n'a pas pu passer à la page suivante");
        m_position = m_page.TopMargin;
        if (m_columnHeader)
            place(m_columnHeader);
    }

    void placeFooter()
    {
        if (m_footer)
            m_footer->print(m_painter, onSheet(m_footer, m_footerTop));
    }

    void place(const TQRBand *band)
    {
        band->print(m_painter, onSheet(band, m_position));
        m_position += band->advance();
    }

    // The band's place on the sheet, across the printable width.
    TQRRect onSheet(const TQRBand *band, TQRLength top) const
    {
        return {m_page.LeftMargin, top, m_page.PaperWidth - m_page.LeftMargin - m_page.RightMargin,
            band->Height};
    }

    QPagedPaintDevice &m_device;
    const TQRPage &m_page;
    const TQRBand *m_columnHeader;
    const TQRBand *m_footer;
    QPainter m_painter;
    TQRLength m_footerTop;
    TQRLength m_position;
};

} // namespace

TQuickRep::TQuickRep(QObject *parent)
    : QObject(parent)
{
}

void TQuickRep::Print()
{
    if (m_printing)
        return;
    QPrinter printer(DefaultPrinter(), QPrinter::HighResolution);
    Print(printer);
}

void TQuickRep::Print(QPagedPaintDevice &device)
{
    if (m_printing)
        return;
    const QScopedValueRollback<bool> running(m_printing, true);
    bool printReport = true;
    if (BeforePrint)
        BeforePrint(this, printReport);
    if (!printReport)
        return;
    prepare(device);
    if (!needData())
        return;

    PageWriter pages(
        device, Page, band(TQRBandType::rbColumnHeader), band(TQRBandType::rbPageFooter));
    pages.print(band(TQRBandType::rbTitle));
    pages.print(band(TQRBandType::rbColumnHeader));
    const TQRBand *detail = band(TQRBandType::rbDetail);
    do {
        pages.print(detail);
        // The window stays responsive while the report is produced; a command run now
        // sees the rows fed so far.
        QCoreApplication::processEvents();
    } while (needData());
    pages.finish();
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

const TQRBand *TQuickRep::band(TQRBandType type) const
{
    for (const QObject *child : children()) {
        const auto *band = qobject_cast<const TQRBand *>(child);
        if (band && band->BandType == type)
            return band;
    }
    return nullptr;
}
