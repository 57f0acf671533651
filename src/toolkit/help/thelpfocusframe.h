#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus of a window drawn over whatever control holds it: a band in the highlight
// colour around the control (around the current tab, for a tab bar), 3:1 at least against the
// window's and the views' backgrounds, where Qt's own styles show a faint ring or only darken a
// row. It lets the mouse through and follows the control as it moves or is resized.
class THelpFocusFrame : public QWidget
{
    Q_OBJECT
public:
    explicit THelpFocusFrame(QWidget *window);

    // The control framed now, or none.
    QWidget *framed() const { return m_framed; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_framed;
};
