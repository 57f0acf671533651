#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// A PDF file read back with poppler's tools, as a reader of the printed pages would.
class PdfFile
{
public:
    // One word of a page and its box, in points from the page's top-left corner.
    struct Word
    {
        QString text;
        QRectF box;
    };

    explicit PdfFile(const QString &path);

    bool exists() const;
    // The number of pages, or -1 when the file cannot be read.
    int pages() const;
    // The document's title as its metadata gives it.
    QString title() const;
    // The words of one page (numbered from 1), or of every page when none is given.
    QStringList words(int page = 0) const;
    QVector<Word> wordBoxes(int page = 0) const;
    // One page rendered at the given resolution.
    QImage render(int page, int dpi) const;

    static constexpr double PointsPerMm = 72 / 25.4;

private:
    QString bboxText(int page) const;

    QString m_path;
};

// The box, in millimetres, of the pixels that match inside an area of a page rendered at
// 254 dots an inch (ten pixels a millimetre); empty when none does.
QRectF InkBox(const QImage &page, const QRectF &areaMm, const std::function<bool(QColor)> &ink);
