// The "Exporter" command of the main window: its save dialog, its error box and what it writes.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "timagebutton.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

class TestHtmlCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportCommand();
    void failedExportShowsTheErrorBox();
    void exportDuringAScan();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<TPrincipalForm> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestHtmlCommand::initTestCase()
{
    // The program's own locale, which orders the rows as a French reader expects.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestHtmlCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestHtmlCommand::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void TestHtmlCommand::exportCommand()
{
    const QString folder = path("Photos");
    QVERIFY(QDir().mkpath(folder));
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), {Notes, Photo});
    ModalAnswers answers({TypeAndSave("")});
    emit m_form->Image2->clicked();
    // The dialog, and nothing after it.
    QCOMPARE(answers.seen, QStringList {" Exporter la liste de fichiers "});
    QCOMPARE(Entries(folder), QStringList {"Photos.html"});
    QCOMPARE(ReadAll(folder + "/Photos.html"), Head + NotesRow + PhotoRow + End);
}

void TestHtmlCommand::failedExportShowsTheErrorBox()
{
    const QString folder = path("Photos");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/Photos.html";
    QVERIFY(WriteAll(target, "ancien"));
    Immutable immutable(target);
    if (!immutable.set())
        QSKIP("chattr +i needs root on a file system that has the attribute");
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), {Notes});

    // The dialog asks nothing about a file that cannot be written; the error box follows.
    ModalAnswers answers({TypeAndSave(""), Press(QMessageBox::AcceptRole)});
    emit m_form->Image2->clicked();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen.mid(answers.seen.size() - 2),
        (QStringList {"LISTORAMA 1.5",
            QStringLiteral("Le fichier « %1 » n'a pas pu être enregistré : "
                           "permission refusée.")
                .arg(target)}));
    QCOMPARE(ReadAll(target), QByteArray("ancien"));
}

void TestHtmlCommand::exportDuringAScan()
{
    const QString folder = path("Grand");
    QVERIFY(QDir().mkpath(folder));
    MakeFiles(folder, ScanFiles);
    QVERIFY(m_form->ShellTreeView1->selectPath(folder));
    const QString page = path("pendant.html");

    // The scan lets waiting events run as it goes: the command runs from one of them.
    QStringList captions;
    QTimer during;
    connect(&during, &QTimer::timeout, this, [&] {
        if (m_form->ListView1->Items()->count() == 0)
            return;
        during.stop();
        captions = Captions(m_form->ListView1);
        ModalAnswers answers({TypeAndSave(page)});
        m_form->Image2Click();
        QVERIFY(answers.allGiven());
    });
    during.start(0);
    m_form->ShellTreeView1DblClick();
    QCOMPARE(m_form->ListView1->Items()->count(), ScanFiles);
    QVERIFY2(!captions.isEmpty() && captions.size() < ScanFiles,
        "the command did not run in the middle of the scan");

    // The rows so far, in the list's order: each name line follows its row's "<tr>" line.
    QStringList names;
    for (const QByteArray &line : ReadAll(page).split('\n')) {
        if (line.startsWith("<td>") && !line.startsWith("<td><b>") && line.endsWith("</td>\r"))
            names << QString::fromUtf8(line.mid(4, line.size() - 10));
    }
    QCOMPARE(names, captions);
    QVERIFY(InCollationOrder(names));
}

QTEST_MAIN(TestHtmlCommand)
#include "tst_htmlcommand.moc"
