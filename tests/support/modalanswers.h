#pragma once

#include "tsavedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

// Answers the modal windows of a command in turn, as each appears: a QTimer, which the
// command's nested event loops keep delivering, looks for the active modal window. A window that
// comes when no answer is left is closed and noted, so that a test never hangs. Of the objects
// alive at once, the newest answers: one made inside an answer takes the windows that follow.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalAnswers(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
        m_timer.start(5);
        live().append(this);
    }
    ~ModalAnswers() override { live().removeOne(this); }
    Q_DISABLE_COPY(ModalAnswers)

    // The title of each modal window that appeared, and a message box's text after it.
    QStringList seen;
    bool allGiven() const { return m_answers.isEmpty(); }
    // Whether any modal window appeared.
    bool answered() const { return !seen.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A dialog shown again is a new question; one that its own question covered for a
        // while, and that is still open once answered, is not.
        if (event->type() == QEvent::Hide)
            m_answered.remove(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static QList<ModalAnswers *> &live()
    {
        static QList<ModalAnswers *> answering;
        return answering;
    }

    void poll()
    {
        if (live().last() != this)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || m_answered.contains(modal) || !modal->isVisible())
            return;
        m_answered.insert(modal);
        modal->installEventFilter(this);
        seen << modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            seen << box->text();
        if (m_answers.isEmpty()) {
            seen << QStringLiteral("(unexpected window closed)");
            modal->close();
            return;
        }
        // Answered from a new event: an answer that opens a window of its own (a dialog's
        // overwrite question) must not hold up this timer, which Qt never runs re-entrantly.
        QTimer::singleShot(0, modal, [answer = m_answers.takeFirst(), modal] { answer(modal); });
    }

    QList<Answer> m_answers;
    QTimer m_timer;
    QSet<QWidget *> m_answered; // answered and not hidden since
};

// Clicks the button of a message box that has the role (Oui and Yes, Non and No, OK).
inline ModalAnswers::Answer Press(QMessageBox::ButtonRole role)
{
    return [role](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QVERIFY(box);
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == role) {
                button->click();
                return;
            }
        }
        QFAIL("no button of that role");
    };
}

// Types a name into a save dialog's name field and confirms it; an empty name confirms the
// proposed one.
inline ModalAnswers::Answer TypeAndSave(const QString &name)
{
    return [name](QWidget *window) {
        auto *dialog = qobject_cast<TSaveDialog *>(window);
        QVERIFY(dialog);
        if (!name.isEmpty())
            dialog->setFileName(name);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

inline ModalAnswers::Answer Cancel()
{
    return [](QWidget *window) { QMetaObject::invokeMethod(window, "reject"); };
}
