#pragma once

#include "tqrprintable.h"

#include <QColor>

// A filled rectangle with a thin black outline, as the report's rules are drawn.
class TQRShape : public TQRPrintable
{
    Q_OBJECT
public:
    explicit TQRShape(TQRBand *band);

    QColor BrushColor = Qt::white;

    void print(QPainter &painter, const TQRRect &band) const override;
};
