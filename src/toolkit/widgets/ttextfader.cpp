/*
 * Works out everything shown from the elapsed time alone: frameAt turns a clock reading into a
 * line, its predecessor and a percentage, and nextChangeAfter tells how long that result holds.
 * tick repaints and then sleeps for just that long on a single-shot timer, so a late timeout
 * delays a repaint without shifting the cycle. Showing the widget runs tick again, and hiding it
 * stops the timer. While a line fades in, painting renders it and its predecessor to images and
 * mixes them.
 */
#include "ttextfader.h"

#include <QPainter>

TTextFader::TTextFader(QWidget *parent)
    : QWidget(parent)
{
    m_started.start();
    m_clock = [this] { return m_started.elapsed(); };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TTextFader::tick);
}

void TTextFader::setClock(std::function<qint64()> elapsed)
{
    m_clock = std::move(elapsed);
    update();
}

int TTextFader::stepCount() const
{
    // Rounds up so that the last step reaches 100: a FadeStep of 4 gives 25 steps, one of 30 gives
    // 4. The floor of 1 keeps the division defined.
    const int step = qMax(1, FadeStep);
    return (100 + step - 1) / step;
}

qint64 TTextFader::linePeriod() const
{
    // The first step comes with the change of line; the line then stands once fully shown.
    return qMax<qint64>(1, qint64(stepCount() - 1) * FadeDelay + LineDelay);
}

TFaderFrame TTextFader::frameAt(qint64 elapsed) const
{
    const int count = int(Lines.size());
    // The first line comes with the first tick after the fader was created.
    const qint64 sinceFirst = elapsed - FadeDelay;
    if (count == 0 || sinceFirst < 0)
        return TFaderFrame();
    // With the default delays a period is 24 * 30 + 1250 = 1970 ms. At 2100 ms sinceFirst is 2070:
    // one change has passed and the new line is 100 ms in, at step 4 or 16 percent.
    qint64 change = sinceFirst / linePeriod();
    qint64 intoLine = sinceFirst % linePeriod();
    if (RepeatCount > 0 && change >= qint64(RepeatCount) * count) {
        // Stopped: the last line of the last pass stays.
        change = qint64(RepeatCount) * count - 1;
        intoLine = linePeriod() - 1;
    }
    const qint64 step = qMin<qint64>(stepCount(), intoLine / qMax(1, FadeDelay) + 1);
    TFaderFrame frame;
    frame.Line = int(change % count);
    // Nothing precedes the very first line, so it fades in over an empty picture; on later passes
    // it follows the last line.
    frame.Previous = change == 0 ? -1 : int((change - 1) % count);
    frame.Progress = int(qMin<qint64>(100, step * FadeStep));
    return frame;
}

qint64 TTextFader::nextChangeAfter(qint64 elapsed) const
{
    const int count = int(Lines.size());
    const qint64 sinceFirst = elapsed - FadeDelay;
    if (count == 0)
        return -1;
    if (sinceFirst < 0)
        return -sinceFirst;
    if (RepeatCount > 0 && sinceFirst / linePeriod() >= qint64(RepeatCount) * count)
        return -1;
    const qint64 intoLine = sinceFirst % linePeriod();
    const qint64 fading = qint64(stepCount() - 1) * FadeDelay;
    // 50 ms into a line the next step is 10 ms away. A FadeDelay of 0 never enters this branch,
    // which keeps the modulo from dividing by zero.
    if (intoLine < fading)
        return FadeDelay - intoLine % FadeDelay;
    return linePeriod() - intoLine;
}

QImage TTextFader::lineImage(int line) const
{
    const qreal ratio = devicePixelRatioF();
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (line < 0 || line >= Lines.size())
        return image;
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = int(Alignment | Qt::AlignVCenter) | (WordWrap ? Qt::TextWordWrap : 0);
    painter.drawText(rect(), flags, Lines.at(line));
    return image;
}

void TTextFader::paintEvent(QPaintEvent *)
{
    const TFaderFrame shown = frame();
    QPainter painter(this);
    if (shown.Progress >= 100)
        painter.drawImage(0, 0, lineImage(shown.Line));
    else
        painter.drawImage(
            0, 0, BlendedImage(lineImage(shown.Previous), lineImage(shown.Line), shown.Progress));
}

void TTextFader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    tick();
}

void TTextFader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void TTextFader::tick()
{
    update();
    const qint64 next = nextChangeAfter(m_clock());
    if (next >= 0)
        m_timer.start(int(next));
}

QImage BlendedImage(const QImage &before, const QImage &after, int percent)
{
    QImage blended(after.size(), QImage::Format_ARGB32_Premultiplied);
    blended.setDevicePixelRatio(after.devicePixelRatio());
    // Pixels the before picture lacks count as transparent.
    const QImage from = before.copy(QRect(QPoint(), after.size()))
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage to = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int rest = 100 - percent;
    for (int y = 0; y < blended.height(); ++y) {
        const auto *old = reinterpret_cast<const uchar *>(from.constScanLine(y));
        const auto *now = reinterpret_cast<const uchar *>(to.constScanLine(y));
        auto *out = reinterpret_cast<uchar *>(blended.scanLine(y));
        // Adding 50 rounds to the nearest: 200 over 0 at 44 percent gives 8850 / 100 = 88.
        // Weighting all four premultiplied bytes alike keeps a colour from exceeding its alpha, as
        // the format requires.
        for (int byte = 0; byte < blended.width() * 4; ++byte)
            out[byte] = uchar((now[byte] * percent + old[byte] * rest + 50) / 100);
    }
    return blended;
}
