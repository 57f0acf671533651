// The "Exporter" command of the main window: its save dialog, its error box and what it writes.

#include "exporttesting.h"
#include "timagebutton.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QByteArray Head = "<html>\r\n"
                        "<head>\r\n"
                        "<meta charset=\"utf-8\">\r\n"
                        "<title>HTML-Ansicht: ListView1</title>\r\n"
                        "</head>\r\n"
                        "<table border=\"1\" bordercolor=\"#000000\">\r\n"
                        "<tr>\r\n"
                        "<td><b><center>Nom</center></b></td>\r\n"
                        "<td><b><center>Taille</center></b></td>\r\n"
                        "<td><b><center>Type</center></b></td>\r\n"
                        "<td><b><center>Date de modification</center></b></td>\r\n"
                        "</tr>\r\n";
const QByteArray End = "</table>\r\n"
                       "</html>\r\n";

const QStringList Notes = {"notes.txt", "1 Ko", "Document texte", "12/03/2011 09:15:02"};
const QByteArray NotesRow = "<tr>\r\n"
                            "<td>notes.txt</td>\r\n"
                            "<td>1 Ko</td><td>Document texte</td><td>12/03/2011 09:15:02</td></tr>";
const QStringList Photo = {"photo.jpg", "245 Ko", "Image JPEG", "01/12/2010 18:40:32"};
const QByteArray PhotoRow = "<tr>\r\n"
                            "<td>photo.jpg</td>\r\n"
                            "<td>245 Ko</td><td>Image JPEG</td><td>01/12/2010 18:40:32</td></tr>";
const QStringList Readme = {"README", "3 Ko", "Fichier", "02/01/2011"};
const QByteArray ReadmeRow = "<tr>\r\n"
                             "<td>README</td>\r\n"
                             "<td>3 Ko</td><td>Fichier</td><td>02/01/2011</td></tr>";

} // namespace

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
    AddRows(*m_form->ListView1, {Notes, Photo});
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
    AddRows(*m_form->ListView1, {Notes});

    // The dialog asks before it replaces the file; the error box follows.
    ModalAnswers answers(
        {TypeAndSave(""), Press(QMessageBox::YesRole), Press(QMessageBox::AcceptRole)});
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
        if (m_form->ListView1->count() == 0)
            return;
        during.stop();
        captions = Captions(*m_form->ListView1);
        ModalAnswers answers({TypeAndSave(page)});
        m_form->Image2Click();
        QVERIFY(answers.allGiven());
    });
    during.start(0);
    m_form->ShellTreeView1DblClick();
    QCOMPARE(m_form->ListView1->count(), ScanFiles);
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
