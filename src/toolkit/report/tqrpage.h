#pragma once

#include "tqrlength.h"

#include <QPageLayout>
#include <QPageSize>

// The sheet a report is laid out on. Lengths are measured from the sheet's edges, in the
// order the report engine has always listed them.
struct TQRPage
{
    QPageSize::PageSizeId PaperSize = QPageSize::A4;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    TQRLength BottomMargin;
    TQRLength PaperLength;
    TQRLength TopMargin;
    TQRLength PaperWidth;
    TQRLength LeftMargin;
    TQRLength RightMargin;
};
