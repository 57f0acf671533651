/*
 * Drives the main window with simulated keys and reads it as a screen reader would, checking the
 * Tab order, the accessible names and roles, and where the focus goes around dialogs. Qt Test runs
 * init and cleanup around each data row, so each row works on a new form held in m_form. Where a
 * dialog is expected, a ModalAnswers is set up before the key or call that opens it, because the
 * answer has to be given while that call is still running. Links opened from the about box end up
 * in a list rather than on the desktop, through handlers that last as long as their object.
 */
#include "helpwindows.h"
#include "modalanswers.h"
#include "startup.h"
#include "t_estatusbar.h"
#include "tapplication.h"
#include "tasurllabel.h"
#include "timagebutton.h"
#include "tlistview.h"
#include "tprincipalform.h"
#include "tproposform.h"
#include "tshelltreeview.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QMessageBox>
#include <QtTest>

#include <memory>

namespace {

// The controls Tab visits from the tree, in order, back to the tree.
QList<QWidget *> TabRound(TPrincipalForm &form)
{
    // The tree stands at both ends, so a full round is 12 entries and 11 key presses, and the
    // reversed list still starts from the tree.
    return {form.ShellTreeView1, form.ListView1, form.Image17, form.Image6, form.Image1,
        form.Image8, form.Image2, form.Image3, form.Image4, form.Image10, form.Image5,
        form.ShellTreeView1};
}

QString Name(QWidget *widget)
{
    return widget->objectName();
}

} // namespace

// Receives what the desktop would open, in place of a browser or a mail program, while it
// lives.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // QDesktopServices calls the handler by its name, "open", so that method has to stay a slot
    // with this spelling and a QUrl parameter.
    OpenedUrls()
    {
        for (const QString &scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // URL handlers belong to the whole process: without this, later openings of these schemes
    // would not go back to the desktop.
    ~OpenedUrls() override
    {
        for (const QString &scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }

private:
    // One list serves both the constructor and the destructor, so a scheme added here is both
    // registered and released.
    inline static const QStringList Schemes = {QStringLiteral("https"), QStringLiteral("mailto")};
};

class TestKeyboardForm : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabGoesRound_data();
    void tabGoesRound();
    void commandsForReaders_data();
    void commandsForReaders();
    void partsForReaders();
    void focusComesBackAfterADialog();
    void f1OnACommandOpensTheHelp();
    void aboutLinksByKeyboard();

private:
    // Owned here and null between rows; the widgets the tests reach through it die with it.
    std::unique_ptr<TPrincipalForm> m_form;
};

void TestKeyboardForm::init()
{
    m_form = std::make_unique<TPrincipalForm>();
    m_form->show();
    // Active, not merely exposed: keyboard focus is given only in the active window, and the tests
    // depend on it.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestKeyboardForm::cleanup()
{
    // Destroying the form here matters: left to the assignment in init, the next form would be
    // built while the old one still existed.
    m_form.reset();
}

void TestKeyboardForm::tabGoesRound_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Tab") << false;
    QTest::newRow("Shift+Tab") << true;
}

void TestKeyboardForm::tabGoesRound()
{
    QFETCH(bool, backwards);
    // The tree has the focus at start.
    QTRY_COMPARE(QApplication::focusWidget(), m_form->ShellTreeView1);
    QList<QWidget *> expected = TabRound(*m_form);
    if (backwards)
        std::reverse(expected.begin(), expected.end());
    // The starting widget is recorded before any key, which is why the loop begins at 1.
    QStringList visited {Name(QApplication::focusWidget())};
    for (int step = 1; step < expected.size(); ++step) {
        // The key goes to whichever widget has the focus now, so the walk follows the real focus
        // and one wrong stop shows in the list. Qt reports Shift+Tab as Key_Backtab, hence the
        // separate key as well as the modifier.
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
            backwards ? Qt::ShiftModifier : Qt::NoModifier);
        visited << Name(QApplication::focusWidget());
    }
    // Comparing object names rather than pointers lets a failure say which control was reached.
    QStringList names;
    for (QWidget *widget : expected)
        names << Name(widget);
    QCOMPARE(visited, names);
}

void TestKeyboardForm::commandsForReaders_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("description");
    QTest::newRow("Effacer") << "Image17"
                             << "Effacer"
                             << "Vide la liste des fichiers";
    QTest::newRow("Rafraîchir") << "Image6"
                                << "Rafraîchir"
                                << "Redessine la liste des fichiers";
    QTest::newRow("Copier") << "Image1"
                            << "Copier"
                            << "Copie la liste dans le presse-papiers";
    QTest::newRow("Enregistrer") << "Image8"
                                 << "Enregistrer"
                                 << "Enregistre la liste dans un fichier texte";
    QTest::newRow("Exporter") << "Image2"
                              << "Exporter"
                              << "Exporte la liste en page HTML";
    QTest::newRow("Imprimer") << "Image3"
                              << "Imprimer"
                              << "Imprime la liste sur l'imprimante par défaut";
    QTest::newRow("A propos") << "Image4"
                              << "A propos"
                              << "Affiche les informations sur LISTORAMA";
    QTest::newRow("Aide") << "Image10"
                          << "Aide"
                          << "Ouvre l'aide de LISTORAMA";
    QTest::newRow("Quitter") << "Image5"
                             << "Quitter"
                             << "Quitte LISTORAMA";
}

void TestKeyboardForm::commandsForReaders()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    QFETCH(QString, description);
    // The first column is the button's object name; a command renamed in the form fails its row
    // here.
    auto *button = m_form->findChild<TImageButton *>(command);
    QVERIFY(button);
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QCOMPARE(reader->text(QAccessible::Name), caption);
    QCOMPARE(reader->text(QAccessible::Description), description);
    QVERIFY(reader->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // No key of its own: Alt with the caption's first letter runs nothing.
    QSignalSpy clicked(button, &TImageButton::clicked);
    // Sent to the form, where a shortcut would be caught whichever control has the focus. For
    // "Effacer" this is Alt+E, a letter that "Enregistrer" and "Exporter" share.
    QTest::keyClick(m_form.get(), caption.at(0).toLower().toLatin1(), Qt::AltModifier);
    QCOMPARE(clicked.count(), 0);
}

void TestKeyboardForm::partsForReaders()
{
    const QList<QPair<QWidget *, QString>> parts = {
        {m_form->ShellTreeView1, QStringLiteral("Dossiers")},
        {m_form->ListView1, QStringLiteral("Fichiers")},
        {m_form->EStatusBar1, QStringLiteral("Barre d'état")},
    };
    for (const auto &[widget, name] : parts)
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
    QCOMPARE(
        QAccessible::queryAccessibleInterface(m_form->EStatusBar1)->role(), QAccessible::StatusBar);
    // The main window reads as a window named by its title, not as a filler.
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(m_form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), m_form->windowTitle());
    QCOMPARE(
        QAccessible::queryAccessibleInterface(m_form->ShellTreeView1)->role(), QAccessible::Tree);
}

void TestKeyboardForm::focusComesBackAfterADialog()
{
    m_form->Image5->setFocus(Qt::TabFocusReason);
    // Confirmed before the box opens, so that the last check proves the focus returned.
    QTRY_VERIFY(m_form->Image5->hasFocus());
    // The box has the keyboard while it is open; Escape answers Non.
    ModalAnswers answering({[](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); }});
    QTest::keyClick(m_form->Image5, Qt::Key_Space);
    QVERIFY(answering.answered());
    // Retried, since the window may become active again only some events after the box closes.
    QTRY_VERIFY(m_form->Image5->hasFocus());
}

void TestKeyboardForm::f1OnACommandOpensTheHelp()
{
    m_form->Image5->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(m_form->Image5->hasFocus());
    QSignalSpy clicked(m_form->Image5, &TImageButton::clicked);
    QTest::keyClick(m_form->Image5, Qt::Key_F1);
    // F1 must not count as a press of the button that has the focus.
    QCOMPARE(clicked.count(), 0);
    // The form's help component closes it with the form.
    QCOMPARE(HelpWindows().size(), 1);
}

void TestKeyboardForm::aboutLinksByKeyboard()
{
    OpenedUrls opened;
    QStringList visited;
    QStringList descriptions;
    // Tab goes from the web address to the e-mail address and back; Enter opens each.
    const auto walk = [&] {
        // A failed check here leaves only the lambda, so the caller still rejects the dialog and
        // the test can end.
        QTRY_VERIFY(qobject_cast<TAsUrlLabel *>(QApplication::focusWidget()));
        // Three steps for two links: the third shows that Tab comes back to the first, giving web,
        // mail, web.
        for (int step = 0; step < 3; ++step) {
            auto *link = qobject_cast<TAsUrlLabel *>(QApplication::focusWidget());
            QVERIFY(link);
            visited << link->objectName();
            descriptions << QAccessible::queryAccessibleInterface(link)->text(
                QAccessible::Description);
            QTest::keyClick(link, Qt::Key_Return);
            QTest::keyClick(link, Qt::Key_Tab);
        }
    };
    // The captured lists are locals that outlive the dialog, as Image4Click returns before they
    // are read.
    ModalAnswers answering({[&](QWidget *dialog) {
        walk();
        qobject_cast<QDialog *>(dialog)->reject(); // whatever the walk found
    }});
    m_form->Image4Click();
    QCOMPARE(visited, QStringList({"AsUrlLabel3", "AsUrlLabel2", "AsUrlLabel3"}));
    const QString web = QStringLiteral("https://www.example.org");
    const QString mail = QStringLiteral("mailto:listorama@example.org");
    QCOMPARE(descriptions, QStringList({web, mail, web}));
    QCOMPARE(opened.urls, QList<QUrl>({QUrl(web), QUrl(mail), QUrl(web)}));
}

// Written out in place of QTEST_MAIN because the forms need a TApplication, prepared before the
// first of them is created. The exit code is the one qExec returns, zero when all tests pass.
int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    PrepareApplication(application);
    TestKeyboardForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboardform.moc"
