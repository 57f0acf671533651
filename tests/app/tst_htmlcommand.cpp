// The "Exporter" command of the main window: its save dialog and its types, its error box and
// what it writes.

#include "expectedoutputs.h"
#include "exporttesting.h"
#include "texportformat.h"
#include "timagebutton.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Chooses the dialog's type by the keyboard, as many rows down from the first as given, then
// types the name (none keeps the name the dialog shows) and confirms.
ModalAnswers::Answer ChooseTypeAndSave(int down, const QString &name)
{
    return [down, name](QWidget *window) {
        auto *dialog = qobject_cast<TSaveDialog *>(window);
        QVERIFY(dialog);
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        types->setFocus();
        for (int step = 0; step < down; ++step)
            QTest::keyClick(types, Qt::Key_Down);
        if (!name.isEmpty())
            dialog->setFileName(name);
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

} // namespace

Q_DECLARE_METATYPE(TExportFormat)

class TestHtmlCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportCommand();
    void dialogTypes();
    void typeChosenSetsTheFormat_data();
    void typeChosenSetsTheFormat();
    void otherFileOfTheTypeIsAskedAbout_data();
    void otherFileOfTheTypeIsAskedAbout();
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

// The page's type first and chosen, then the data formats'.
void TestHtmlCommand::dialogTypes()
{
    m_form->EditREPERTOIRE->setText(path(""));
    QStringList types;
    int chosen = -1;
    ModalAnswers answers({[&](QWidget *window) {
        auto *dialog = qobject_cast<TSaveDialog *>(window);
        QVERIFY(dialog);
        types = dialog->filters();
        chosen = dialog->filterIndex();
        dialog->reject();
    }});
    m_form->Image2Click();
    QCOMPARE(types,
        (QStringList {" Fichiers HyperText Markup Language (*.HTML)", " Tableur CSV (*.csv)",
            " Données JSON (*.json)", " Tableau Markdown (*.md)"}));
    QCOMPARE(chosen, 0);
}

void TestHtmlCommand::typeChosenSetsTheFormat_data()
{
    QTest::addColumn<int>("down"); // rows below the page's in the type list
    QTest::addColumn<QString>("typed"); // empty: the name the dialog shows
    QTest::addColumn<QString>("written");
    QTest::addColumn<TExportFormat>("format");
    QTest::newRow("CSV: the proposed name takes its extension")
        << 1 << ""
        << "Photos.csv" << TExportFormat::Csv;
    QTest::newRow("JSON: another extension typed is replaced")
        << 2 << "liste.txt"
        << "liste.json" << TExportFormat::Json;
    QTest::newRow("Markdown: a name typed without one gets it")
        << 3 << "liste"
        << "liste.md" << TExportFormat::Markdown;
    QTest::newRow("Markdown: its extension in capitals is kept")
        << 3 << "liste.MD"
        << "liste.MD" << TExportFormat::Markdown;
    QTest::newRow("the page: the name as typed") << 0 << "liste.txt"
                                                 << "liste.txt" << TExportFormat::Html;
}

void TestHtmlCommand::typeChosenSetsTheFormat()
{
    QFETCH(int, down);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(TExportFormat, format);
    const QString folder = path("Photos");
    QVERIFY(QDir().mkpath(folder));
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), {Notes, Photo});
    ModalAnswers answers({ChooseTypeAndSave(down, typed)});
    m_form->Image2Click();
    QCOMPARE(answers.seen, QStringList {" Exporter la liste de fichiers "});
    QCOMPARE(Entries(folder), QStringList {written});
    QByteArray expected;
    ExportProducer(format, *m_form->ListView1->Items(), ListName, folder)(
        [&expected](QByteArrayView chunk, int) {
            expected += chunk;
            return true;
        });
    QCOMPARE(ReadAll(folder + '/' + written), expected);
}

void TestHtmlCommand::otherFileOfTheTypeIsAskedAbout_data()
{
    QTest::addColumn<QMessageBox::ButtonRole>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Oui replaces it") << QMessageBox::YesRole << true;
    QTest::newRow("Non keeps it") << QMessageBox::NoRole << false;
}

// The dialog asks about "liste.txt", which does not exist; "liste.csv" does: the question is the
// program's, as Enregistrer's about its ".TXT".
void TestHtmlCommand::otherFileOfTheTypeIsAskedAbout()
{
    QFETCH(QMessageBox::ButtonRole, answer);
    QFETCH(bool, replaced);
    const QString folder = path("Photos");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteAll(folder + "/liste.csv", "ancien"));
    m_form->EditREPERTOIRE->setText(folder);
    AddRows(*m_form->ListView1->Items(), {Notes});
    ModalAnswers answers({ChooseTypeAndSave(1, "liste.txt"), Press(answer)});
    m_form->Image2Click();
    QVERIFY(answers.allGiven());
    QCOMPARE(answers.seen,
        (QStringList {" Exporter la liste de fichiers ", "Confirmation",
            "Le fichier « liste.csv » existe déjà. Voulez-vous le remplacer ?"}));
    QCOMPARE(Entries(folder), QStringList {"liste.csv"});
    QCOMPARE(ReadAll(folder + "/liste.csv").startsWith("\xef\xbb\xbfNom;"), replaced);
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

    // The scan lets waiting events run as it goes: the command is asked from one of them, and
    // waits for its end, when its dialog opens.
    int rowsWhenAsked = 0;
    QWidget *modalMeanwhile = nullptr;
    ModalAnswers answers({TypeAndSave(page)});
    QTimer during;
    connect(&during, &QTimer::timeout, this, [&] {
        if (m_form->ListView1->Items()->count() == 0)
            return;
        during.stop();
        rowsWhenAsked = int(Captions(m_form->ListView1).size());
        m_form->Image2Click();
        modalMeanwhile = QApplication::activeModalWidget();
    });
    during.start(0);
    m_form->ShellTreeView1DblClick();
    QCOMPARE(m_form->ListView1->Items()->count(), ScanFiles);
    QVERIFY2(rowsWhenAsked > 0 && rowsWhenAsked < ScanFiles,
        "the command was not asked in the middle of the scan");
    QCOMPARE(modalMeanwhile, nullptr);
    QVERIFY(answers.allGiven());

    // The whole list, in its order: each name line follows its row's "<tr>" line.
    QStringList names;
    for (const QByteArray &line : ReadAll(page).split('\n')) {
        if (line.startsWith("<td>") && !line.startsWith("<td><b>") && line.endsWith("</td>\r"))
            names << QString::fromUtf8(line.mid(4, line.size() - 10));
    }
    QCOMPARE(names, Captions(m_form->ListView1));
    QVERIFY(InCollationOrder(names));
}

QTEST_MAIN(TestHtmlCommand)
#include "tst_htmlcommand.moc"
