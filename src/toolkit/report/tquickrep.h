#pragma once

#include "tqrpage.h"
#include "tqrprintersettings.h"

#include <QObject>

#include <chrono>
#include <functional>

class QPagedPaintDevice;
class TCupsCall;
class TQRBand;
class TQRSpool;
enum class TQRBandType;

// Where a print stands, for a progress box: the printer looked up, the pages being made (the
// page being made, out of the pages the rows fill; 0 when that is not known), the job sent.
enum class TQRPrintStage { FindingPrinter, MakingPages, Sending };
struct TQRProgress
{
    TQRPrintStage Stage = TQRPrintStage::FindingPrinter;
    int Page = 0;
    int Pages = 0;
};

// A banded report printed straight to a printer: a title band on the first page, a
// column-header band at the top of every page, one detail band per row that the data
// request feeds, and a page-footer band at the bottom of every page.
class TQuickRep : public QObject
{
    Q_OBJECT
public:
    explicit TQuickRep(QObject *parent = nullptr);

    TQRPage Page;
    TQRPrinterSettings PrinterSettings;
    // The document name under which the job is listed in the printer's queue.
    QString ReportTitle;

    // Called once at the start of every print, before any row is asked for; clearing
    // printReport cancels the print.
    std::function<void(TQuickRep *sender, bool &printReport)> BeforePrint;
    // Called for the next row before anything is printed, then after each detail band;
    // moreData tells whether a row was fed into the bands' controls.
    std::function<void(TQuickRep *sender, bool &moreData)> OnNeedData;

    // The number of rows the data request will feed, for the progress's page count; unset,
    // the count is not known.
    std::function<int()> RecordCount;
    // Told where the print stands: at each new page, and a few times a second while the print
    // waits for the print scheduler.
    std::function<void(const TQRProgress &)> OnProgress;
    // How long the print scheduler may stay silent before it counts as not answering.
    std::chrono::milliseconds CupsPatience {30000};

    // Prints the report on the system's default printer, through CUPS; throws, with the
    // French message for the user, when the print scheduler does not answer, has no printer
    // or no default one, or the job fails. Waiting events run meanwhile: the talk with the
    // scheduler runs on a thread of its own.
    void Print();
    // The same on a printer that CUPS knows by that name.
    void Print(const QString &printerName);
    // Prints the report on a paged device (a printer, a PDF file). Nothing happens while a
    // print of this report is running: waiting events run between two rows, so a second
    // request can arrive.
    void Print(QPagedPaintDevice &device);
    // Stops the print under way, from a handler run while it runs: no more pages are made,
    // and a job given to CUPS is cancelled there.
    void Cancel();

    bool isPrinting() const { return m_printing; }

private:
    void printOnCups(QString printerName);
    bool printPages(QPagedPaintDevice &device, const TQRSpool *spool);
    void prepare(QPagedPaintDevice &device) const;
    bool needData();
    int pageCount() const;
    void report(TQRPrintStage stage, int page = 0);
    const TQRBand *band(TQRBandType type) const;

    bool m_printing = false;
    bool m_cancelled = false;
    TCupsCall *m_call = nullptr;
    TQRProgress m_progress;
};
