/*
 * Checks that a failure in the program's own code ends in an error box and leaves the program
 * running. Two ways in are covered: a handler tied to a signal by ConnectHandler, and an object
 * whose event function throws under TApplication. ErrorBoxAnswer has to be set up before the
 * failure is set off, because the box is modal and the failing call returns after it is closed. It
 * notes what the box showed and presses OK, and the test compares the notes afterwards.
 */
#include "modalanswers.h"
#include "runhandler.h"
#include "tapplication.h"

#include <QtTest>

#include <stdexcept>

// Lets a function be a column of a test table, so each row can bring its own way of failing.
Q_DECLARE_METATYPE(std::function<void()>)

// A control with one event, as a toolbar picture has its click.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void fired();
};

namespace {

// What an error box showed, read while it was open.
struct BoxSeen
{
    // The fields are filled by position from a braced list in ErrorBoxAnswer, so their order must
    // match that list.
    QString title;
    QString text;
    // Starts at a value the tests do not expect, as does the format below, so a box that was never
    // read cannot pass for a correct one.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next message box with OK, keeping what it showed.
struct ErrorBoxAnswer
{
    BoxSeen seen;
    // The function keeps a pointer to this object, so an ErrorBoxAnswer must stay where it was
    // created while a box may still open.
    ModalAnswers answer {{[this](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        // Another kind of dialog is closed unread, so the test fails on its comparisons and does
        // not hang.
        if (!box) {
            dialog->close();
            return;
        }
        // Read before the click, which closes the box.
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
            box->textFormat()};
        box->button(QMessageBox::Ok)->click();
    }}};
};

// An object whose event handling fails, as a paint or key override might.
class FailingObject : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // Other events take the normal path, so the object works as any QObject until a user event
        // comes.
        if (event->type() == QEvent::User)
            throw std::runtime_error("Événement refusé");
        return QObject::event(event);
    }
};

} // namespace

class TestErrorBox : public QObject
{
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void failingHandlerShowsErrorBox_data();
    void failingHandlerShowsErrorBox();
    void failingHandlerStopsWhereItFailed();
    void failingEventShowsErrorBox();
};

// The rule is a comparison of codes: a full stop is added if the last character lies above it
// (46). A slash (47), a digit (48 to 57) and a question mark (63) get one; a blank (32) does not.
// An empty message has no last character and stays empty.
void TestErrorBox::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Accès refusé"
                                      << "Accès refusé.";
    QTest::newRow("ends in an accented letter") << "Opération annulée"
                                                << "Opération annulée.";
    QTest::newRow("ends in a digit") << "Erreur 5"
                                     << "Erreur 5.";
    QTest::newRow("ends in a question mark") << "Quoi ?"
                                             << "Quoi ?.";
    QTest::newRow("ends in a slash") << "/tmp/"
                                     << "/tmp/.";
    QTest::newRow("ends in a full stop") << "Fini."
                                         << "Fini.";
    // "!" (33), ")" (41), "," (44) and "-" (45) lie below the full stop (46).
    QTest::newRow("ends in an exclamation mark") << "Stop !"
                                                 << "Stop !";
    QTest::newRow("ends in a closing parenthesis") << "Erreur (5)"
                                                   << "Erreur (5)";
    QTest::newRow("ends in a hyphen") << "a-"
                                      << "a-";
    QTest::newRow("ends in a blank") << "Texte "
                                     << "Texte ";
    QTest::newRow("empty") << ""
                           << "";
}

void TestErrorBox::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestErrorBox::failingHandlerShowsErrorBox_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("shown");
    QTest::newRow("French message")
        << std::function<void()>([] { throw std::runtime_error("Accès refusé"); })
        << QStringLiteral("Accès refusé.");
    // A file name may hold markup characters; they are shown, not interpreted.
    QTest::newRow("message with markup")
        << std::function<void()>([] { throw std::runtime_error("<b>a&b</b>"); })
        << QStringLiteral("<b>a&b</b>.");
    // A thrown number carries no message, so a fixed text stands in for it.
    QTest::newRow("not a standard exception")
        << std::function<void()>([] { throw 42; }) << QStringLiteral("Erreur inconnue.");
}

void TestErrorBox::failingHandlerShowsErrorBox()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, shown);
    Sender sender;
    // The sender passed to the handler is ignored; what matters is that the throw happens inside
    // the call made by the signal.
    ConnectHandler(&sender, &Sender::fired, &sender, [handler](Sender *) { handler(); });

    ErrorBoxAnswer box;
    emit sender.fired();
    QVERIFY(box.answer.answered());
    QCOMPARE(box.seen.title, QStringLiteral("LISTORAMA 1.5"));
    QCOMPARE(box.seen.icon, QMessageBox::Critical);
    QCOMPARE(box.seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // With automatic format detection, the markup row could be shown as bold text.
    QCOMPARE(box.seen.format, Qt::PlainText);
    QCOMPARE(box.seen.text, shown);
}

void TestErrorBox::failingHandlerStopsWhereItFailed()
{
    QStringList done;
    Sender sender;
    // The line after the throw is there to prove that it is not reached.
    ConnectHandler(&sender, &Sender::fired, &sender, [&done](Sender *) {
        done << "before";
        throw std::runtime_error("Échec");
        done << "after";
    });
    ErrorBoxAnswer box;
    emit sender.fired();
    QCOMPARE(done, QStringList {"before"});

    // The program goes on: the same command runs again and fails the same way.
    ErrorBoxAnswer again;
    emit sender.fired();
    // A second "before" shows that the failure did not undo the connection.
    QCOMPARE(done, QStringList({"before", "before"}));
    QCOMPARE(again.seen.text, QStringLiteral("Échec."));
}

void TestErrorBox::failingEventShowsErrorBox()
{
    FailingObject failing;
    ErrorBoxAnswer box;
    QEvent event(QEvent::User);
    // A failed event counts as not handled, so sendEvent returns false. The throw passes through
    // no ConnectHandler here, so catching it falls to the application.
    QVERIFY(!QCoreApplication::sendEvent(&failing, &event));
    QCOMPARE(box.seen.title, QStringLiteral("LISTORAMA 1.5"));
    QCOMPARE(box.seen.icon, QMessageBox::Critical);
    QCOMPARE(box.seen.text, QStringLiteral("Événement refusé."));

    // Events posted afterwards still reach their receivers through the event loop.
    ErrorBoxAnswer second;
    // postEvent takes ownership and deletes the event later, hence the heap; the one sent above
    // could live on the stack.
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_VERIFY(second.answer.answered());
    QCOMPARE(second.seen.text, QStringLiteral("Événement refusé."));
}

// Written out because the tests need a TApplication, where QTEST_MAIN would create a QApplication.
// The result of qExec is the exit code, 0 when all passed.
int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorbox.moc"
