#pragma once

#include <QPrinter>

// How a report's job is sent to a printer; every page of the report is always printed.
struct TQRPrinterSettings
{
    int Copies = 1;
    bool Duplex = false;
    QPrinter::PaperSource OutputBin = QPrinter::Auto;
};
