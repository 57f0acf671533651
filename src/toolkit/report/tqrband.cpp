#include "tqrband.h"

#include "tqrprintable.h"
#include "tquickrep.h"

#include <QtMath>

TQRBand::TQRBand(TQRBandType type, TQuickRep *report)
    : QObject(report)
    , BandType(type)
{
}

int TQRBand::heightTenths() const
{
    return qRound(Height * 10);
}

void TQRBand::print(QPainter &painter, const QTransform &toDevice, const QRectF &bandMm) const
{
    for (const QObject *child : children()) {
        if (const auto *control = qobject_cast<const TQRPrintable *>(child))
            control->print(painter, toDevice, bandMm);
    }
}
