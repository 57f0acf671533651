// The tree's "Lister en filtrant…": the dialog "Filtrer la liste" driven by keys and by the
// mouse on the real window, the rows and status text of the listing it chooses, and its
// settings file, written only by its OK and read as the user's own file.

#include "modalanswers.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tfiltreform.h"
#include "tlistview.h"
#include "tnamepatterns.h"
#include "tprincipalform.h"
#include "tshelltreeview.h"
#include "twindowplace.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

QStringList Captions(const TPrincipalForm &form)
{
    QStringList captions;
    for (int i = 0; i < form.ListView1->Items()->count(); ++i)
        captions.append(form.ListView1->Items()->item(i).Caption);
    return captions;
}

bool MakeFile(const QByteArray &path)
{
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// The names of the folder listed, as the file system spells them.
const QByteArrayList FixtureFiles = {
    "Rapport.PDF",
    "notes.odt",
    "calcul.ods",
    "image.png",
    ".brouillon.pdf",
    "\xc3\xa9t\xc3\xa9 2020.txt", // "été 2020.txt", composed
    "e\xcc\x81te\xcc\x81.md", // "été.md", with combining accents
    "a\nb.pdf", // shown as "a?b.pdf"
    QByteArray(200, 'a') + ".txt",
};

// Every file under the folder, relative to it: what the dialog's settings left there.
QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

TFiltreForm *Dialog(QWidget *window)
{
    auto *dialog = qobject_cast<TFiltreForm *>(window);
    if (!dialog)
        qWarning("the modal window is no TFiltreForm: %s", qPrintable(window->windowTitle()));
    return dialog;
}

// The dialog answered by the steps given; a check that fails among them leaves it open, and it
// is then cancelled, so that the test goes on to say what failed.
ModalAnswers::Answer Answer(std::function<void(TFiltreForm *)> steps)
{
    return [steps = std::move(steps)](QWidget *window) {
        if (TFiltreForm *dialog = Dialog(window))
            steps(dialog);
        if (window->isVisible())
            Cancel()(window);
    };
}

// A click on the box's square, at its left end: the box is as wide as the field.
void ClickBox(TFiltreForm *dialog)
{
    QCheckBox *box = dialog->CheckBoxSOUSDOSSIERS;
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// Types the patterns over the field's text, selected as the dialog opens, and presses Return.
ModalAnswers::Answer TypeAndConfirm(const QString &patterns)
{
    return Answer([patterns](TFiltreForm *dialog) {
        QCOMPARE(QApplication::focusWidget(), dialog->EditNOMS);
        if (patterns.isEmpty())
            QTest::keyClick(dialog->EditNOMS, Qt::Key_Delete);
        else
            QTest::keyClicks(dialog->EditNOMS, patterns);
        QTest::keyClick(dialog->EditNOMS, Qt::Key_Return);
    });
}

} // namespace

class TestFilter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void filteredListing_data();
    void filteredListing();
    void keyboardPath();
    void mouse();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void lastChoiceOffered();
    void hostileSettings_data();
    void hostileSettings();
    void centredOnTheWindow();

private:
    QString folder() const { return m_work->filePath(QStringLiteral("Docs")); }
    QString configuration() const { return m_work->filePath(QStringLiteral("config")); }
    // The tree's menu entry on the folder, its dialog answered as given.
    void listFiltered(const QList<ModalAnswers::Answer> &answers);

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestFilter::initTestCase()
{
    PrepareApplication(*qApp);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestFilter::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    // The dialog's settings go where the test looks, never into the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration()));
    QVERIFY(QDir().mkpath(folder()));
    const QByteArray at = QFile::encodeName(folder()) + '/';
    for (const QByteArray &name : FixtureFiles)
        QVERIFY2(MakeFile(at + name), name.constData());
    // A folder whose name matches is never a row; a link to a file is one.
    QVERIFY(mkdir((at + "archives.pdf").constData(), 0755) == 0);
    QVERIFY(symlink("image.png", (at + "lien.pdf").constData()) == 0);
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QVERIFY(m_form->ShellTreeView1->selectPath(folder()));
}

void TestFilter::cleanup()
{
    m_form.reset();
    m_work.reset();
}

void TestFilter::listFiltered(const QList<ModalAnswers::Answer> &answers)
{
    ModalAnswers answering(answers);
    emit m_form->ShellTreeView1->filteredListingAsked();
    QVERIFY2(answering.allGiven(), qPrintable(answering.seen.join(QLatin1String(" / "))));
    QCOMPARE(answering.seen.value(0), QStringLiteral("Filtrer la liste"));
}

void TestFilter::filteredListing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names"); // those listed, in any order
    const QString longName = QString(200, QLatin1Char('a')) + QStringLiteral(".txt");
    QTest::newRow("nothing typed: every file")
        << QString()
        << QStringList {"Rapport.PDF", "notes.odt", "calcul.ods", "image.png", ".brouillon.pdf",
               "été 2020.txt", "e\u0301te\u0301.md", "a?b.pdf", longName, "lien.pdf"};
    QTest::newRow("blanks and a lone separator: every file")
        << " ; "
        << QStringList {"Rapport.PDF", "notes.odt", "calcul.ods", "image.png", ".brouillon.pdf",
               "été 2020.txt", "e\u0301te\u0301.md", "a?b.pdf", longName, "lien.pdf"};
    QTest::newRow("a suffix in either case, a hidden name and a link")
        << "*.pdf" << QStringList {"Rapport.PDF", ".brouillon.pdf", "a?b.pdf", "lien.pdf"};
    QTest::newRow("two patterns with blanks around")
        << "  *.od? ;*.PNG " << QStringList {"notes.odt", "calcul.ods", "image.png"};
    QTest::newRow("accents in either case and spelling")
        << "ÉTÉ*" << QStringList {"été 2020.txt", "e\u0301te\u0301.md"};
    QTest::newRow("a negated set")
        << "[!.]*.pdf" << QStringList {"Rapport.PDF", "a?b.pdf", "lien.pdf"};
    QTest::newRow("a name as the list shows it") << "a?b.*" << QStringList {"a?b.pdf"};
    QTest::newRow("an unclosed bracket") << "[*" << QStringList {};
    QTest::newRow("stars a backtracking matcher would never finish")
        << "*a*a*a*a*a*a*a*a*a*a*a*a*b*" << QStringList {};
    QTest::newRow("the long name by its stars")
        << "*a*a*a*a*a*a*a*a*a*a*a*a*.txt" << QStringList {longName};
}

void TestFilter::filteredListing()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    // The whole folder first: the filtered list keeps its order.
    emit m_form->ShellTreeView1->dblClick();
    const QStringList whole = Captions(*m_form);
    QCOMPARE(whole.size(), FixtureFiles.size() + 1);

    listFiltered({TypeAndConfirm(typed)});
    const QStringList listed = Captions(*m_form);
    QStringList inOrder;
    for (const QString &caption : whole) {
        if (names.contains(caption))
            inOrder.append(caption);
    }
    QCOMPARE(listed, inOrder);
    QCOMPARE(listed.size(), names.size());
    const QString patterns = TNamePatterns::normalized(typed);
    const QString named = patterns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(patterns);
    QCOMPARE(m_form->EStatusBar1->Caption(),
        QStringLiteral("%1%2 %3 fichier(s)").arg(folder(), named).arg(names.size()));
    QCOMPARE(m_form->EditREPERTOIRE->text(), folder());
    // OK remembered the patterns as the status text names them, and the box.
    const QSettings settings(TFiltreForm::SettingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Filtre/Noms")).toString(), patterns);
    QCOMPARE(settings.value(QStringLiteral("Filtre/AvecLesSousDossiers")).toBool(), false);
}

// Every control by the keyboard alone, in reading order, with the names a screen reader says.
// (The mnemonics go through the window manager's keyboard: the desktop scenario presses them.)
void TestFilter::keyboardPath()
{
    QStringList path;
    listFiltered({Answer([&path](TFiltreForm *dialog) {
        QCOMPARE(dialog->EditNOMS->accessibleName(), QStringLiteral("Noms à lister"));
        QCOMPARE(dialog->Label1->text(), QStringLiteral("&Noms à lister :"));
        QCOMPARE(dialog->Label1->buddy(), dialog->EditNOMS);
        QCOMPARE(dialog->CheckBoxSOUSDOSSIERS->text(), QStringLiteral("&Avec les sous-dossiers"));
        QCOMPARE(dialog->ButtonOK->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->ButtonANNULER->text(), QStringLiteral("Annuler"));
        // Placed by hand: each text fits its place in the program's font.
        QVERIFY(dialog->Label1->fontMetrics().horizontalAdvance(QStringLiteral("Noms à lister :"))
            <= dialog->Label1->width());
        QVERIFY(dialog->CheckBoxSOUSDOSSIERS->sizeHint().width()
            <= dialog->CheckBoxSOUSDOSSIERS->width());
        for (const QPushButton *button : {dialog->ButtonOK, dialog->ButtonANNULER})
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
        QTest::keyClicks(dialog->EditNOMS, QStringLiteral("*.pdf"));
        for (int i = 0; i < 4; ++i) {
            path.append(QApplication::focusWidget()->objectName());
            // The box is ticked by Space as it is met.
            if (QApplication::focusWidget() == dialog->CheckBoxSOUSDOSSIERS)
                QTest::keyClick(dialog->CheckBoxSOUSDOSSIERS, Qt::Key_Space);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        path.append(QApplication::focusWidget()->objectName());
        QVERIFY(dialog->CheckBoxSOUSDOSSIERS->isChecked());
        // Return in the field is OK's: the default button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    })});
    QCOMPARE(path,
        (QStringList {
            "EditNOMS", "CheckBoxSOUSDOSSIERS", "ButtonOK", "ButtonANNULER", "EditNOMS"}));
    QStringList listed = Captions(*m_form);
    listed.sort();
    QCOMPARE(listed, (QStringList {".brouillon.pdf", "Rapport.PDF", "a?b.pdf", "lien.pdf"}));
    QCOMPARE(m_form->EStatusBar1->Caption(),
        folder() + QStringLiteral(" (avec les sous-dossiers ; *.pdf) 4 fichier(s)"));
    // The dialog's file alone is written, nothing else of the program's.
    QCOMPARE(FilesUnder(configuration()),
        QStringList {QDir(configuration()).relativeFilePath(TFiltreForm::SettingsFile())});
    const QSettings settings(TFiltreForm::SettingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Filtre/AvecLesSousDossiers")).toBool(), true);
}

void TestFilter::mouse()
{
    listFiltered({Answer([](TFiltreForm *dialog) {
        QTest::mouseClick(dialog->EditNOMS, Qt::LeftButton);
        dialog->EditNOMS->setText(QStringLiteral("*.png"));
        ClickBox(dialog);
        QVERIFY(dialog->CheckBoxSOUSDOSSIERS->isChecked());
        QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
    })});
    QCOMPARE(Captions(*m_form), QStringList {"image.png"});
    QCOMPARE(m_form->EStatusBar1->Caption(),
        folder() + QStringLiteral(" (avec les sous-dossiers ; *.png) 1 fichier(s)"));
}

void TestFilter::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("a click on Annuler") << "Annuler";
    QTest::newRow("the window closed") << "close";
}

void TestFilter::cancelWritesNothing()
{
    QFETCH(QString, how);
    emit m_form->ShellTreeView1->dblClick();
    const QStringList before = Captions(*m_form);
    const QString status = m_form->EStatusBar1->Caption();
    listFiltered({Answer([how](TFiltreForm *dialog) {
        QTest::keyClicks(dialog->EditNOMS, QStringLiteral("*.pdf"));
        ClickBox(dialog);
        if (how == QLatin1String("Escape"))
            QTest::keyClick(dialog->EditNOMS, Qt::Key_Escape);
        else if (how == QLatin1String("Annuler"))
            QTest::mouseClick(dialog->ButtonANNULER, Qt::LeftButton);
        else
            dialog->close();
    })});
    QCOMPARE(Captions(*m_form), before);
    QCOMPARE(m_form->EStatusBar1->Caption(), status);
    QVERIFY(!QFileInfo::exists(configuration()));
}

// The last OK's patterns and box come back, selected: typing replaces them.
void TestFilter::lastChoiceOffered()
{
    listFiltered({Answer([](TFiltreForm *dialog) {
        QTest::keyClicks(dialog->EditNOMS, QStringLiteral(" *.od? ; *.png"));
        ClickBox(dialog);
        QTest::mouseClick(dialog->ButtonOK, Qt::LeftButton);
    })});
    listFiltered({Answer([](TFiltreForm *dialog) {
        QCOMPARE(dialog->EditNOMS->text(), QStringLiteral("*.od?;*.png"));
        QCOMPARE(dialog->EditNOMS->selectedText(), QStringLiteral("*.od?;*.png"));
        QVERIFY(dialog->CheckBoxSOUSDOSSIERS->isChecked());
        QTest::keyClick(dialog->EditNOMS, Qt::Key_Return);
    })});
    QStringList listed = Captions(*m_form);
    listed.sort();
    QCOMPARE(listed, (QStringList {"calcul.ods", "image.png", "notes.odt"}));
    QCOMPARE(m_form->EStatusBar1->Caption(),
        folder() + QStringLiteral(" (avec les sous-dossiers ; *.od?;*.png) 3 fichier(s)"));
}

// What stands at the settings file's place is the user's: a value of another type is no value,
// and what is no plain file of a sane size is neither read (a FIFO would hold the window) nor
// replaced. The listing goes on as typed in every case.
void TestFilter::hostileSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content"); // for a plain file
    QTest::addColumn<bool>("written");
    QTest::newRow("a list where the patterns go")
        << "file" << QByteArray("[Filtre]\nNoms=*.a, *.b\nAvecLesSousDossiers=oui\n") << true;
    QTest::newRow("a serialized value of another type")
        << "file" << QByteArray("[Filtre]\nNoms=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x3)\n") << true;
    QTest::newRow("a stray section and binary bytes")
        << "file" << QByteArray("\x01\xff[[[\n=\n[Filtre\nNoms\n") << true;
    QTest::newRow("a file too large to be the dialog's")
        << "file" << QByteArray("[Filtre]\nNoms=*.pdf\n") + QByteArray(2 * 1024 * 1024, '#')
        << false;
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << false;
    QTest::newRow("a folder") << "folder" << QByteArray() << false;
}

void TestFilter::hostileSettings()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, written);
    const QString path = TFiltreForm::SettingsFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (kind == QLatin1String("fifo")) {
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    listFiltered({Answer([](TFiltreForm *dialog) {
        QCOMPARE(dialog->EditNOMS->text(), QString());
        QTest::keyClicks(dialog->EditNOMS, QStringLiteral("*.png"));
        QTest::keyClick(dialog->EditNOMS, Qt::Key_Return);
    })});
    QCOMPARE(Captions(*m_form), QStringList {"image.png"});
    const QFileInfo after(path);
    if (kind == QLatin1String("fifo"))
        QVERIFY(!after.isFile() && after.exists());
    if (kind == QLatin1String("folder"))
        QVERIFY(after.isDir());
    if (written) {
        const QSettings settings(path, QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("Filtre/Noms")).toString(), QStringLiteral("*.png"));
    } else if (kind == QLatin1String("file")) {
        QCOMPARE(after.size(), content.size());
    }
}

// As the confirmations stand: centred on the main window, wherever it was moved.
void TestFilter::centredOnTheWindow()
{
    m_form->move(m_form->pos() + QPoint(37, 21));
    QRect dialogRect;
    listFiltered({[&dialogRect](QWidget *window) {
        dialogRect = TWindowPlace::OuterRect(window).toRect();
        Cancel()(window);
    }});
    const QRect windowRect = TWindowPlace::OuterRect(m_form.get()).toRect();
    QCOMPARE(dialogRect.topLeft(), TWindowPlace::CentredPlace(windowRect, dialogRect.size()));
}

QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
