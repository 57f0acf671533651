#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// What the fader shows at one moment: the line fading in, the line it fades in over, and
// the progress in percent (100: the line alone). A line of -1 is an empty text.
struct TFaderFrame
{
    int Line = -1;
    int Previous = -1;
    int Progress = 100;

    bool operator==(const TFaderFrame &other) const
    {
        return Line == other.Line && Previous == other.Previous && Progress == other.Progress;
    }
};

// Shows its lines one after the other, each cross-fading in over the one before, drawn over
// whatever lies beneath it. Its cycle is a function of the time since it was created, so
// nothing needs to tick while it is hidden; while shown it repaints at each change.
class TTextFader : public QWidget
{
    Q_OBJECT
public:
    explicit TTextFader(QWidget *parent = nullptr);

    QStringList Lines;
    int LineDelay = 1250; // milliseconds a fully shown line stands
    int FadeDelay = 30; // milliseconds between two fading steps
    int FadeStep = 4; // percent of the new line added per step
    int RepeatCount = 0; // passes over the lines before the fader stops; 0: endless
    Qt::Alignment Alignment = Qt::AlignHCenter;
    bool WordWrap = true;

    // The clock of the cycle: milliseconds since the fader started. Tests set their own.
    void setClock(std::function<qint64()> elapsed);

    // What the fader shows that many milliseconds after it started.
    TFaderFrame frameAt(qint64 elapsed) const;

    // Milliseconds from that moment to the next change of what is shown; -1 once it stopped.
    qint64 nextChangeAfter(qint64 elapsed) const;

    // The frame at the clock's time.
    TFaderFrame frame() const { return frameAt(m_clock()); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int stepCount() const;
    qint64 linePeriod() const;
    QImage lineImage(int line) const;
    void tick();

    QElapsedTimer m_started;
    std::function<qint64()> m_clock;
    QTimer m_timer;
};

// Each pixel of the two pictures mixed by the progress, in premultiplied ARGB at the after
// picture's size: the after picture weighted by percent, the before picture by the rest.
QImage BlendedImage(const QImage &before, const QImage &after, int percent);
