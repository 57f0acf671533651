#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class QTimer;

// A flat status bar: a caption centred between two sections, today's date in the section at
// its left end and the running time in the section at its right end. A caption too long for
// the room between them is shortened in its middle; the whole caption is the tooltip.
class TEStatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SectionWidth = 100;

    explicit TEStatusBar(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // The caption as drawn: whole, or shortened in its middle with "…" to fit between the
    // sections.
    QString shownCaption() const;

    // A long task's progress, drawn in the caption's room in its place until it is cleared with
    // an empty text. The caption itself, which the report prints and a screen reader reads,
    // does not change.
    QString progress() const { return m_progress; }
    void setProgress(const QString &progress);

    QString dateText() const { return m_date; }
    QString timeText() const { return m_time; }
    // The bar's whole text as a screen reader reads it: the caption, the date, then the time,
    // one blank between them, an empty one left out.
    QString wholeText() const;

    // Where the clock reads the time; the system clock unless a test stops it.
    void setClock(std::function<QDateTime()> now);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect captionRoom() const;
    void tick();

    QString m_caption;
    QString m_progress;
    QString m_date;
    QString m_time;
    QTimer *m_clock;
    std::function<QDateTime()> m_now = &QDateTime::currentDateTime;
};
