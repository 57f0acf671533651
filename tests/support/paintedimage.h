#pragma once

#include <QImage>
#include <QWidget>

// What a widget paints by itself, over a transparent ground.
inline QImage Painted(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Whether a pixel of that colour stands anywhere in the image.
inline bool HasColour(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// Whether a row of at least `length` pixels of one colour stands in the image: an underline.
inline bool HasLineOf(const QImage &image, QRgb colour, int length)
{
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) == colour ? run + 1 : 0;
            if (run >= length)
                return true;
        }
    }
    return false;
}
