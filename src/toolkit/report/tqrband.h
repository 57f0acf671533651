#pragma once

#include "tqrrect.h"

#include <QObject>

class QPainter;
class TQuickRep;

// Where a band is printed in a report.
enum class TQRBandType {
    rbTitle, // once, at the top of the first page
    rbColumnHeader, // under the title, and at the top of every later page
    rbDetail, // once per row of data
    rbPageFooter, // at the bottom of every page
};

// A strip of a report as wide as the printable width, holding its controls as children.
class TQRBand : public QObject
{
    Q_OBJECT
public:
    TQRBand(TQRBandType type, TQuickRep *report);

    TQRBandType BandType;
    TQRLength Height;

    // The height by which the position on the page advances: whole tenths of a millimetre.
    TQRLength advance() const { return Height.roundedToTenths(); }

    // Draws the band's controls for the band standing at onSheet.
    void print(QPainter &painter, const TQRRect &onSheet) const;
};
