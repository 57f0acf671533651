// "Imprimer" in the main window: its question and its answers, and a print the window meets
// while it runs (a second "Imprimer", the window closed, Annuler in its progress box), before
// any listing and after.

#include "modalanswers.h"
#include "pdffile.h"
#include "reporttesting.h"
#include "silentscheduler.h"
#include "t_estatusbar.h"
#include "timagebutton.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tprintprogressbox.h"
#include "tquickreportredure.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestPrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void printConfirmedDuringAPrint();
    void windowClosedDuringThePrint();
    void imprimer_data();
    void imprimer();
    void nothingBeforeTheFirstListing();
    void annulerWhileTheSchedulerIsSilent();
    void windowClosedWhileTheSchedulerIsSilent();

private:
    QString pdfPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

void TestPrintCommand::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // No print server: "Imprimer" finds no printer, whatever this machine has.
    qputenv("CUPS_SERVER", m_dir.filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
}

void TestPrintCommand::printConfirmedDuringAPrint()
{
    TPrincipalForm form;
    TQuickReportRedure &report = *form.QuickReportRedure;
    form.EditREPERTOIRE->setText(QStringLiteral("/tmp/Docs"));
    form.EStatusBar1->setCaption(Status);
    Fill(*form.ListView1->Items(), 1, 46);

    QString question;
    std::unique_ptr<ModalAnswers> answering;
    QTimer::singleShot(0, [&] {
        answering
            = std::make_unique<ModalAnswers>(QList<ModalAnswers::Answer> {[&](QWidget *dialog) {
                  auto *box = qobject_cast<QMessageBox *>(dialog);
                  question = box->text();
                  ButtonOf(box, QStringLiteral("&Oui"))->click();
              }});
        // No printer is installed, yet no error: the running report is left alone.
        form.Image3Click();
    });
    const QString path = pdfPath("during.pdf");
    PrintTo(report, path);

    QVERIFY(!question.isEmpty());
    const PdfFile pdf(path);
    QCOMPARE(pdf.pages(), 2);
    QStringList expected;
    for (int i = 1; i <= 46; ++i)
        expected << Row(i).Caption;
    QCOMPARE(Names(pdf.words(1)) + Names(pdf.words(2)), expected);
}

void TestPrintCommand::windowClosedDuringThePrint()
{
    TPrincipalForm form;
    TQuickReportRedure &report = *form.QuickReportRedure;
    form.EStatusBar1->setCaption(Status);
    Fill(*form.ListView1->Items(), 1, 60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The print runs from the event loop, as a command does; the window is closed between
    // two of its rows.
    int pages = 0;
    const QString path = pdfPath("closed.pdf");
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { form.close(); });
        PrintTo(report, path);
        pages = PdfFile(path).pages();
    });
    // The program ends once the print is done.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(pages, 2);
}

void TestPrintCommand::imprimer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("error");
    // With no print server, a print that starts tells the user so.
    QTest::newRow("Oui prints") << "&Oui"
                                << "Le service d'impression (CUPS) ne répond pas.";
    QTest::newRow("Non prints nothing") << "&Non"
                                        << "";
    QTest::newRow("Escape prints nothing") << "Escape"
                                           << "";
    QTest::newRow("closing the box prints nothing") << "close"
                                                    << "";
}

void TestPrintCommand::imprimer()
{
    QFETCH(QString, answer);
    QFETCH(QString, error);
    TPrincipalForm form;
    form.EditREPERTOIRE->setText(QStringLiteral("/tmp/Docs"));
    Fill(*form.ListView1->Items(), 1, 3);

    QString question, caption, shown;
    // The error box, if any, comes after the question.
    ModalAnswers answers({[&](QWidget *dialog) {
                              auto *box = qobject_cast<QMessageBox *>(dialog);
                              question = box->text();
                              caption = box->windowTitle();
                              if (answer == QLatin1String("Escape"))
                                  QTest::keyClick(box, Qt::Key_Escape);
                              else if (answer == QLatin1String("close"))
                                  box->close();
                              else
                                  ButtonOf(box, answer)->click();
                          },
        [&](QWidget *errorDialog) {
            auto *errorBox = qobject_cast<QMessageBox *>(errorDialog);
            shown = errorBox->windowTitle() + QLatin1Char('|') + errorBox->text();
            errorBox->accept();
        }});
    QTest::mouseClick(form.Image3, Qt::LeftButton);

    QCOMPARE(caption, QStringLiteral("Confirmation"));
    QCOMPARE(question, QStringLiteral("Voulez-vous imprimer la liste de fichiers ?              "));
    QCOMPARE(question.size(), 57);
    QCOMPARE(shown, error.isEmpty() ? QString() : QStringLiteral("LISTORAMA 1.5|") + error);
}

void TestPrintCommand::nothingBeforeTheFirstListing()
{
    TPrincipalForm form;
    ModalAnswers answering({[](QWidget *dialog) { dialog->close(); }});
    form.Image3Click();
    QCoreApplication::processEvents();
    QVERIFY(!answering.answered());
}

// Clicks Annuler in the print's progress box as soon as it is shown (or runs another action
// then), noting what it said.
class AnswerProgressBox : public QObject
{
public:
    explicit AnswerProgressBox(std::function<void(TPrintProgressBox *)> answer = ClickAnnuler)
        : m_answer(std::move(answer))
    {
        qApp->installEventFilter(this);
    }

    QString shownWith;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<TPrintProgressBox *>(watched);
        if (box && event->type() == QEvent::Show && shownWith.isEmpty()) {
            shownWith = box->windowTitle() + QLatin1Char('|') + box->text();
            QTimer::singleShot(0, box->cancelButton(), [this, box] { m_answer(box); });
        }
        return false;
    }

private:
    static void ClickAnnuler(TPrintProgressBox *box)
    {
        QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
    }

    std::function<void(TPrintProgressBox *)> m_answer;
};

// A window listing three rows, shown, whose print's box shows at the first word: its clock
// is past a second at each reading.
struct SilentPrintFixture
{
    QTemporaryDir server;
    SilentScheduler silent {server.filePath(QStringLiteral("cups.sock"))};
    TPrincipalForm form;
    qint64 now = 0;

    SilentPrintFixture()
    {
        qputenv("CUPS_SERVER", QFile::encodeName(server.filePath(QStringLiteral("cups.sock"))));
        form.EditREPERTOIRE->setText(QStringLiteral("/tmp/Docs"));
        Fill(*form.ListView1->Items(), 1, 3);
        form.PrintClock = [this] { return now += 1001; };
    }
    ~SilentPrintFixture() { qputenv("CUPS_SERVER", QByteArray("/nonexistent/no-cups.sock")); }
};

void TestPrintCommand::annulerWhileTheSchedulerIsSilent()
{
    SilentPrintFixture print;
    QVERIFY(print.silent.listening());
    print.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&print.form));

    // The scheduler takes the connection and keeps silent for the whole of the program's
    // patience: only Annuler ends the print before it, and with no error box.
    const AnswerProgressBox progress;
    ModalAnswers answers({Press(QMessageBox::YesRole)});
    print.form.Image3Click();

    QCOMPARE(progress.shownWith, QStringLiteral("Impression en cours|Recherche de l'imprimante…"));
    QCOMPARE(answers.seen.size(), 2); // the question and its text, then nothing
    QVERIFY(!print.form.QuickReportRedure->isPrinting());
    QVERIFY(!print.form.findChild<TPrintProgressBox *>());
}

void TestPrintCommand::windowClosedWhileTheSchedulerIsSilent()
{
    SilentPrintFixture print;
    QVERIFY(print.silent.listening());
    print.form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&print.form));

    // The program ends at once: the talk with the silent scheduler is left to its thread.
    const AnswerProgressBox progress([&](TPrintProgressBox *) { print.form.close(); });
    ModalAnswers answers({Press(QMessageBox::YesRole)});
    QTimer::singleShot(0, &print.form, [&] { print.form.Image3Click(); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!print.form.isVisible());
    QCOMPARE(answers.seen.size(), 2);
    QVERIFY(!print.form.QuickReportRedure->isPrinting());
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
