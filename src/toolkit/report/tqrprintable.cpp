/*
 * Hands the band to QObject as parent, so deleting the band deletes its controls.
 */
#include "tqrprintable.h"

#include "tqrband.h"

TQRPrintable::TQRPrintable(TQRBand *band)
    : QObject(band)
{
}
