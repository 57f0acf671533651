/*
 * Prints a band by passing its rectangle on the sheet to its printable children.
 */
#include "tqrband.h"

#include "tqrprintable.h"
#include "tquickrep.h"

TQRBand::TQRBand(TQRBandType type, TQuickRep *report)
    : QObject(report)
    , BandType(type)
{
}

void TQRBand::print(QPainter &painter, const TQRRect &onSheet) const
{
    // Later children paint over earlier ones.
    for (const QObject *child : children()) {
        if (const auto *control = qobject_cast<const TQRPrintable *>(child))
            control->print(painter, onSheet);
    }
}
