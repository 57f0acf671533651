#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

// A link label: a text in a fixed box with a second look while the mouse is over it; a
// click, or Enter once it has the keyboard focus, opens its target on the desktop. Text
// longer than the box is cut at the box.
class TAsUrlLabel : public QWidget
{
    Q_OBJECT
public:
    explicit TAsUrlLabel(QWidget *parent = nullptr);

    QString Caption;
    QString HoverCaption;
    QString Url;
    QColor FontColor = Qt::black; // the plain look's font is the widget's font()
    QFont HoverFont;
    QColor HoverFontColor = Qt::black;
    Qt::Alignment Layout = Qt::AlignVCenter; // vertical placement in the box
    Qt::Alignment HoverLayout = Qt::AlignVCenter;

    bool hovered() const { return m_hovered; }

    // Opens the target, its surrounding blanks removed; the desktop's answer is ignored.
    void open();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
};
