#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal dialog from the event loop that runs it: the action gets the dialog
// once it is the visible active modal widget. Polls on a timer, since the dialog only appears
// inside a nested event loop; the answer is dropped with this object.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget *)> act)
        : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool answered() const { return m_answered; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        m_timer.stop();
        m_answered = true;
        m_act(modal);
    }

    std::function<void(QWidget *)> m_act;
    QTimer m_timer;
    bool m_answered = false;
};
