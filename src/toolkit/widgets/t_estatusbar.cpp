#include "t_estatusbar.h"

#include "localedatetime.h"

#include <QAccessible>
#include <QDateTime>
#include <QPainter>
#include <QTimer>

TEStatusBar::TEStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_clock(new QTimer(this))
{
    // Aimed at the next change of second each time, so the clock reads as running without
    // keeping a core busy.
    m_clock->setSingleShot(true);
    m_clock->setTimerType(Qt::PreciseTimer);
    connect(m_clock, &QTimer::timeout, this, &TEStatusBar::tick);
    m_clock->start(0);
}

void TEStatusBar::setCaption(const QString &caption)
{
    m_caption = caption;
    setToolTip(caption);
    update();
    // The clock's ticks are not announced: a reader would speak every second. One insertion
    // of the whole text: Qt's bridge turns a replacement into a removal and an insertion, two
    // events for one change. A reader reads the text anew either way.
    QAccessibleTextInsertEvent event(this, 0, wholeText());
    QAccessible::updateAccessibility(&event);
}

void TEStatusBar::setProgress(const QString &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update(captionRoom());
}

QString TEStatusBar::wholeText() const
{
    QStringList parts {m_caption, m_date, m_time};
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

QString TEStatusBar::shownCaption() const
{
    return fontMetrics().elidedText(m_caption, Qt::ElideMiddle, captionRoom().width());
}

void TEStatusBar::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    tick();
}

// Between the date and time sections, which a long caption must never cover.
QRect TEStatusBar::captionRoom() const
{
    return rect().adjusted(SectionWidth, 0, -SectionWidth, 0);
}

void TEStatusBar::tick()
{
    const QDateTime now = m_now();
    m_date = ShortDateText(now.date());
    m_time = LongTimeText(now.time());
    update();
    m_clock->start(1000 - now.time().msec());
}

void TEStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bar = rect();
    const QRect dateSection(bar.left(), bar.top(), SectionWidth, bar.height());
    const QRect timeSection(bar.right() - SectionWidth + 1, bar.top(), SectionWidth, bar.height());
    painter.drawText(captionRoom(), Qt::AlignCenter,
        m_progress.isEmpty()
            ? shownCaption()
            : fontMetrics().elidedText(m_progress, Qt::ElideRight, captionRoom().width()));
    painter.drawText(dateSection, Qt::AlignCenter, m_date);
    painter.drawText(timeSection, Qt::AlignCenter, m_time);
}
