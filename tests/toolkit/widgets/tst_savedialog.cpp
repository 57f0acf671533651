#include "modalanswers.h"
#include "tapplication.h"
#include "tsavedialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

QStringList ListedNames(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

void Touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

} // namespace

class TestSaveDialog : public QObject
{
    Q_OBJECT
private slots:

    void saveDialogShowsDescriptionAsGiven();
    void saveDialogPatternIgnoresCase();
    void saveDialogTypesInFrench();
    void saveDialogInitialFolder_data();
    void saveDialogInitialFolder();
    void defaultSuffix_data();
    void defaultSuffix();
    void saveDialogAddsDefaultExtension_data();
    void saveDialogAddsDefaultExtension();
    void saveDialogAsksBeforeReplacing_data();
    void saveDialogAsksBeforeReplacing();
    void saveDialogRunsOnShowBeforeItAppears();
    void saveDialogOpensAfterAFailingShowHandler();
};

void TestSaveDialog::saveDialogShowsDescriptionAsGiven()
{
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QCOMPARE(types->count(), 1);
    QCOMPARE(types->currentText(), QStringLiteral(" Fichiers Texte (*.TXT)"));
}

void TestSaveDialog::saveDialogPatternIgnoresCase()
{
    QTemporaryDir folder;
    for (const char *name : {"liste.txt", "LISTE.TXT", "Notes.Txt", "liste.csv", "txt"})
        Touch(folder.filePath(QString::fromLatin1(name)));

    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.show();
    QTRY_COMPARE(ListedNames(dialog), QStringList({"LISTE.TXT", "Notes.Txt", "liste.txt"}));
    // A save dialog of this program has no places bar.
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("sidebar"))->isVisible());
}

void TestSaveDialog::saveDialogTypesInFrench()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Photos")));
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    Touch(folder.filePath(QStringLiteral("inconnu.qqq")));
    Touch(folder.filePath(QStringLiteral("donnees")));

    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.show();
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    const auto typeOf = [&](const QString &name) {
        return model
            ->index(model->index(folder.filePath(name)).row(), 2, model->index(folder.path()))
            .data()
            .toString();
    };
    QTRY_COMPARE(typeOf(QStringLiteral("Photos")), QStringLiteral("Dossier"));
    QCOMPARE(typeOf(QStringLiteral("liste.txt")), QStringLiteral("document texte brut"));
    // The file list's own rule: an unknown extension is named, a name without one is not.
    QCOMPARE(typeOf(QStringLiteral("inconnu.qqq")), QStringLiteral("Fichier QQQ"));
    QCOMPARE(typeOf(QStringLiteral("donnees")), QStringLiteral("Fichier"));
}

void TestSaveDialog::saveDialogInitialFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("opened");
    QTest::newRow("a folder") << QDir::tempPath() << QDir::tempPath();
    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("a virtual node's name") << "Ordinateur" << QDir::homePath();
    QTest::newRow("empty") << "" << QDir::homePath();
}

void TestSaveDialog::saveDialogInitialFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, opened);
    TSaveDialog dialog;
    dialog.setInitialDir(folder);
    dialog.setFileName(QStringLiteral("Ordinateur.txt"));
    QCOMPARE(dialog.directory().absolutePath(), opened);
    QCOMPARE(dialog.FileName(), QDir(opened).filePath(QStringLiteral("Ordinateur.txt")));
}

void TestSaveDialog::defaultSuffix_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pattern") << "*.txt"
                             << "txt";
    QTest::newRow("dotted") << ".htm"
                            << "htm";
    QTest::newRow("bare") << "htm"
                          << "htm";
    QTest::newRow("none") << ""
                          << "";
}

void TestSaveDialog::defaultSuffix()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QCOMPARE(DefaultSuffix(extension), suffix);
}

void TestSaveDialog::saveDialogAddsDefaultExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("no extension") << "liste"
                                  << "liste.txt";
    QTest::newRow("extension in capitals kept") << "liste.TXT"
                                                << "liste.TXT";
    QTest::newRow("other extension kept") << "liste.csv"
                                          << "liste.csv";
}

void TestSaveDialog::saveDialogAddsDefaultExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    TSaveDialog dialog;
    dialog.setFilterEntry(QStringLiteral(" Fichiers Texte (*.TXT)"), QStringLiteral("*.txt"));
    dialog.setDefaultExt(QStringLiteral("*.txt"));
    dialog.setInitialDir(folder.path());
    dialog.setFileName(typed);
    ModalAnswers answering({[](QWidget *shown) { qobject_cast<QDialog *>(shown)->accept(); }});
    QVERIFY(dialog.Execute());
    QCOMPARE(dialog.FileName(), folder.filePath(chosen));
}

void TestSaveDialog::saveDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("replace confirmed") << QMessageBox::Yes << true;
    QTest::newRow("replace refused") << QMessageBox::No << false;
}

void TestSaveDialog::saveDialogAsksBeforeReplacing()
{
    QFETCH(QMessageBox::StandardButton, reply);
    QFETCH(bool, accepted);
    QTemporaryDir folder;
    Touch(folder.filePath(QStringLiteral("liste.txt")));
    TSaveDialog dialog;
    dialog.setInitialDir(folder.path());
    dialog.setFileName(QStringLiteral("liste.txt"));

    QString question;
    ModalAnswers confirming({[&](QWidget *shown) {
        ModalAnswers replying({[&](QWidget *box) {
            question = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->button(reply)->click();
        }});
        qobject_cast<QDialog *>(shown)->accept(); // asks, then closes or stays open
        if (shown->isVisible())
            qobject_cast<QDialog *>(shown)->reject();
    }});
    QCOMPARE(dialog.Execute(), accepted);
    QVERIFY2(question.contains(QStringLiteral("liste.txt")), qPrintable(question));
}

void TestSaveDialog::saveDialogRunsOnShowBeforeItAppears()
{
    QWidget window;
    TSaveDialog dialog(&window);
    int calls = 0;
    bool mappedAtCall = true;
    dialog.OnShow = [&](TSaveDialog *shown) {
        ++calls;
        QCOMPARE(shown, &dialog);
        mappedAtCall = shown->windowHandle() && shown->windowHandle()->isExposed();
        shown->move(123, 45);
    };
    QPoint shownAt;
    ModalAnswers answering({[&](QWidget *shown) {
        shownAt = shown->pos();
        qobject_cast<QDialog *>(shown)->reject();
    }});
    QVERIFY(!dialog.Execute());
    QCOMPARE(calls, 1);
    QVERIFY(!mappedAtCall);
    QCOMPARE(shownAt, QPoint(123, 45));
}

void TestSaveDialog::saveDialogOpensAfterAFailingShowHandler()
{
    TSaveDialog dialog;
    dialog.OnShow = [](TSaveDialog *) { throw std::runtime_error("Placement impossible"); };
    QString error;
    std::unique_ptr<ModalAnswers> dialogAnswer;
    ModalAnswers boxAnswer({[&](QWidget *box) {
        error = qobject_cast<QMessageBox *>(box)->text();
        dialogAnswer = std::make_unique<ModalAnswers>(QList<ModalAnswers::Answer> {
            [](QWidget *shown) { qobject_cast<QDialog *>(shown)->reject(); }});
        qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
    }});
    QVERIFY(!dialog.Execute());
    QCOMPARE(error, QStringLiteral("Placement impossible."));
    QVERIFY(dialogAnswer && dialogAnswer->answered());
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestSaveDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savedialog.moc"
