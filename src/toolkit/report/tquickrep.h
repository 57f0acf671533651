#pragma once

#include "tqrpage.h"
#include "tqrprintersettings.h"

#include <QObject>

#include <functional>

class QPagedPaintDevice;
class TQRBand;
enum class TQRBandType;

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

    // Prints the report on the system's default printer; throws, with the French message
    // for the user, when no printer is installed or none is the default.
    void Print();
    // Prints the report on a paged device (a printer, a PDF file). Nothing happens while a
    // print of this report is running: waiting events run between two rows, so a second
    // request can arrive.
    void Print(QPagedPaintDevice &device);

    bool isPrinting() const { return m_printing; }

private:
    void prepare(QPagedPaintDevice &device) const;
    bool needData();
    const TQRBand *band(TQRBandType type) const;

    bool m_printing = false;
};
