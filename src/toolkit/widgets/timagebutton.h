#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A toolbar command: a picture with its caption under it. A left click on the picture runs
// it (the caption takes no click); with the keyboard focus, the release of Space or Enter
// runs it, and a held key's repeats run nothing, so a dialog it opens never gets them. A
// screen reader sees a push button named by the caption, with a press action.
class TImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TImageButton(QWidget *parent = nullptr);

    // Places the picture's and the caption's boxes, given in the parent's coordinates; the
    // control spans both, with a margin for its focus frame.
    void setBoxes(const QRect &picture, const QRect &caption);
    // The two boxes in the control's own coordinates.
    QRect pictureRect() const { return m_picture; }
    QRect captionRect() const { return m_caption; }

    // Loads the picture (an SVG resource) rendered at the picture box's size.
    void setPicture(const QString &resource);
    QPixmap picture() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showCursorAt(const QPoint &pos);

    QRect m_picture;
    QRect m_caption;
    QPixmap m_pixmap;
    int m_heldKey = 0; // the key whose release runs the command; 0 when none is down
};
