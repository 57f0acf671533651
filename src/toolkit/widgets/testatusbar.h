#pragma once

#include <QWidget>

class QTimer;

// A flat status bar: a caption centred in the bar, today's date in a section at its left
// end and the running time in a section at its right end.
class TEStatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SectionWidth = 100;

    explicit TEStatusBar(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QString dateText() const { return m_date; }
    QString timeText() const { return m_time; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    QString m_caption;
    QString m_date;
    QString m_time;
    QTimer *m_clock;
};
