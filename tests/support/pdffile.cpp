/*
 * Reads a PDF back by running poppler's command-line tools and parsing what they print. Each query
 * starts a fresh process on the stored path, so nothing is cached between calls. Title and words
 * both come from the same bounding-box markup, while a rendered page passes through a temporary
 * PNG. InkBox then measures such a rendered page in millimetres.
 */
#include "pdffile.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Returns an empty array when the program can't start, runs over a minute or exits with an error,
// so callers see a failure as output without a match.
QByteArray Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// pdftotext's markup escapes the five characters of XML.
QString Unescaped(QString text)
{
    // The ampersand goes last: "&amp;lt;" must become the text "&lt;", and replacing it first
    // would turn it into "<".
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

PdfFile::PdfFile(const QString &path)
    : m_path(path)
{
}

bool PdfFile::exists() const
{
    return QFileInfo::exists(m_path);
}

int PdfFile::pages() const
{
    const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {m_path}));
    // The multiline option lets ^ and $ match at each line, since the count stands in the middle
    // of pdfinfo's output.
    const auto match = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfFile::bboxText(int page) const
{
    QStringList arguments {QStringLiteral("-bbox"), m_path, QStringLiteral("-")};
    // Without -f and -l pdftotext goes through every page, which is what page 0 asks for.
    if (page > 0) {
        arguments = QStringList {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                        QString::number(page)}
            + arguments;
    }
    return QString::fromUtf8(Run(QStringLiteral("pdftotext"), arguments));
}

QString PdfFile::title() const
{
    const auto match = QRegularExpression(QStringLiteral("<title>(.*)</title>")).match(bboxText(1));
    return match.hasMatch() ? Unescaped(match.captured(1)) : QString();
}

QVector<PdfFile::Word> PdfFile::wordBoxes(int page) const
{
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">(.*)</word>"));
    QVector<Word> words;
    for (auto it = word.globalMatch(bboxText(page)); it.hasNext();) {
        const auto match = it.next();
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append({Unescaped(match.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return words;
}

QStringList PdfFile::words(int page) const
{
    QStringList texts;
    for (const Word &word : wordBoxes(page))
        texts.append(word.text);
    return texts;
}

QImage PdfFile::render(int page, int dpi) const
{
    // The folder goes when the method returns; the image has been loaded into memory by then.
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
            QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
            QStringLiteral("-singlefile"), m_path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

QRectF InkBox(const QImage &page, const QRectF &areaMm, const std::function<bool(QColor)> &ink)
{
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    // Ten pixels a millimetre: 10 to 20 mm gives pixels 100 to 200, both included, cut to the
    // page.
    const QRect area = QRect(QPoint(int(areaMm.left() * 10), int(areaMm.top() * 10)),
        QPoint(int(areaMm.right() * 10), int(areaMm.bottom() * 10)))
                           .intersected(page.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!ink(page.pixelColor(x, y)))
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    // right keeps its starting -1 only if no pixel matched.
    if (right < 0)
        return QRectF();
    // The far edges take one pixel more to cover the last one: columns 100 to 149 give 10.0 to
    // 15.0 mm.
    return QRectF(
        QPointF(left / 10.0, top / 10.0), QPointF((right + 1) / 10.0, (bottom + 1) / 10.0));
}
