#pragma once

// What the export tests share: filling a list, answering modal windows as a user would,
// and making a file or a folder that cannot be written although the tests run as root.

#include "tlistview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <unistd.h>

using Rows = QList<QStringList>;

// Adds rows made of a caption and its sub-items, as the scan makes them.
inline void AddRows(TListView &list, const Rows &rows)
{
    for (const QStringList &row : rows)
        list.addItem(TListItem {row.first(), row.mid(1)});
}

// Files enough for a scan to let waiting events run many times before its end.
constexpr int ScanFiles = 20000;

// Empty files "f00000.txt" ... in the folder.
inline void MakeFiles(const QString &folder, int files)
{
    for (int file = 0; file < files; ++file)
        QFile(QStringLiteral("%1/f%2.txt").arg(folder).arg(file, 5, 10, QLatin1Char('0')))
            .open(QIODevice::WriteOnly);
}

inline QStringList Captions(const TListView &list)
{
    QStringList captions;
    for (int row = 0; row < list.count(); ++row)
        captions << list.item(row).Caption;
    return captions;
}

inline bool InCollationOrder(const QStringList &names)
{
    const QCollator collator {QLocale()};
    for (qsizetype i = 1; i < names.size(); ++i) {
        if (collator.compare(names.at(i - 1), names.at(i)) > 0)
            return false;
    }
    return true;
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

inline bool WriteAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

inline QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

inline bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Answers the modal windows of a command in turn, as each appears: a QTimer, which the
// command's nested event loops keep delivering, looks for the active modal window. A window that
// comes when no answer is left is closed and noted, so that a test never hangs.
class ModalAnswers : public QObject
{
public:
    using Answer = std::function<void(QWidget *)>;

    explicit ModalAnswers(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
        m_timer.start(5);
    }

    // The title of each modal window that appeared, and a message box's text after it.
    QStringList seen;
    bool allGiven() const { return m_answers.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A dialog shown again is a new question.
        if (watched == m_current && event->type() == QEvent::Hide)
            m_current = nullptr;
        return false;
    }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_current || !modal->isVisible())
            return;
        m_current = modal;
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
    QWidget *m_current = nullptr;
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

// Types a name into a file dialog's name field and confirms it; an empty name confirms the
// proposed one.
inline ModalAnswers::Answer TypeAndSave(const QString &name)
{
    return [name](QWidget *window) {
        auto *dialog = qobject_cast<QFileDialog *>(window);
        QVERIFY(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        if (!name.isEmpty())
            field->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

inline ModalAnswers::Answer Cancel()
{
    return [](QWidget *window) { QMetaObject::invokeMethod(window, "reject"); };
}

// Root ignores permission bits: the failures that root meets too are made by mounting a small
// file system or marking a file immutable. Each undoes itself when it goes.
inline bool IsRoot()
{
    return geteuid() == 0;
}

class Mount
{
public:
    // A tmpfs of that many kilobytes at the folder, which must exist.
    Mount(const QString &folder, int kilobytes)
        : m_folder(folder)
    {
        m_mounted = Run(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=%1k").arg(kilobytes), QStringLiteral("tmpfs"), folder});
    }
    ~Mount()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_folder});
    }
    Q_DISABLE_COPY(Mount)

    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return Run(QStringLiteral("mount"),
            {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_folder});
    }

private:
    QString m_folder;
    bool m_mounted = false;
};

class Immutable
{
public:
    explicit Immutable(const QString &path)
        : m_path(path)
        , m_set(Run(QStringLiteral("chattr"), {QStringLiteral("+i"), path}))
    {
    }
    ~Immutable()
    {
        if (m_set)
            Run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    }
    Q_DISABLE_COPY(Immutable)

    bool set() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
