#pragma once

#include <QPageLayout>
#include <QPageSize>

// The sheet a report is laid out on. Lengths are in tenths of a millimetre, measured from
// the sheet's edges, in the order the report engine has always listed them.
struct TQRPage
{
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    int BottomMargin = 0;
    int PaperLength = 0;
    int TopMargin = 0;
    int PaperWidth = 0;
    int LeftMargin = 0;
    int RightMargin = 0;
};
