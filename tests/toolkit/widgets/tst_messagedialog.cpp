/*
 * Checks the confirmation box from the outside: where it is placed, what each way of answering it
 * returns, and how its buttons look under different desktop button orders. Qt Test runs a slot
 * once for each row its _data partner adds. Because run() blocks until the box is answered, each
 * test builds a ModalAnswers with a callback first, then calls run(). The callback works on the
 * open box, and the verdicts are reached after run() returns.
 */
#include "modalanswers.h"
#include "tapplication.h"
#include "timage.h"
#include "tmessagedialog.h"
#include "twindowplace.h"

#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QtTest>

#include <stdexcept>

// addColumn and QFETCH carry values through the meta-type system, so this type must be declared
// before a test table can hold functions.
Q_DECLARE_METATYPE(std::function<void(QMessageBox *)>)

namespace {

// The application's style as a desktop with the given button order would make it.
class DesktopStyle
{
public:
    // The application takes ownership of the style passed to setStyle, so nothing here deletes it.
    // Build this object before the dialog under test, so that the dialog is laid out with the
    // chosen order from the start.
    explicit DesktopStyle(int buttonLayout)
    {
        QApplication::setStyle(new LayoutStyle(buttonLayout));
    }
    // Puts plain Fusion back, so the next row or test does not inherit this button order.
    ~DesktopStyle() { QApplication::setStyle(QStringLiteral("Fusion")); }

private:
    class LayoutStyle : public QProxyStyle
    {
    public:
        explicit LayoutStyle(int layout)
            : QProxyStyle(QStringLiteral("Fusion"))
            , m_layout(layout)
        {
        }
        int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
            QStyleHintReturn *returnData) const override
        {
            // Just this hint is replaced; other hints come from Fusion, which keeps the rows alike
            // except for button order.
            if (hint == SH_DialogButtonLayout)
                return m_layout;
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }

    private:
        int m_layout;
    };
};

} // namespace

class TestMessageDialog : public QObject
{
    Q_OBJECT
private slots:

    void centredPlace_data();
    void centredPlace();
    void messageDialogAnswers_data();
    void messageDialogAnswers();
    void messageDialogLooks_data();
    void messageDialogLooks();
    void messageDialogCentredOverParent_data();
    void messageDialogCentredOverParent();
};

void TestMessageDialog::centredPlace_data()
{
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    // Left is 100 + (800 - 300) / 2 = 350, top is 50 + (600 - 120) / 2 = 290.
    QTest::newRow("centred") << QRect(100, 50, 800, 600) << QSize(300, 120) << QPoint(350, 290);
    QTest::newRow("odd differences halved toward zero")
        << QRect(100, 50, 800, 600) << QSize(301, 121) << QPoint(349, 289);
    // (200 - 401) / 2 is -100 when halved toward zero, giving 300 - 100 = 200. Halving toward
    // minus infinity would give 199, so this row tells the two roundings apart.
    QTest::newRow("wider than the window")
        << QRect(300, 200, 200, 100) << QSize(401, 120) << QPoint(200, 190);
    // Unclamped, the left edge would be -700 + 250 = -450.
    QTest::newRow("left clamped") << QRect(-700, 50, 800, 600) << QSize(300, 120) << QPoint(0, 290);
    QTest::newRow("top clamped") << QRect(100, -500, 800, 600) << QSize(300, 120) << QPoint(350, 0);
    // (-1 - 300) / 2 is -150 halved toward zero, and 0 once clamped; halved toward minus
    // infinity it would be -151, clamped to 0 too, so this row shows the clamp only.
    QTest::newRow("both clamped") << QRect(-1, -1, 0, 0) << QSize(300, 120) << QPoint(0, 0);
}

void TestMessageDialog::centredPlace()
{
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QCOMPARE(TWindowPlace::CentredPlace(over, size), place);
}

void TestMessageDialog::messageDialogAnswers_data()
{
    QTest::addColumn<std::function<void(QMessageBox *)>>("answer");
    QTest::addColumn<int>("result");
    // The text is matched with its ampersand, as the button stores it. The returned lambda keeps
    // the bare pointer, which is fine for string literals because they outlive the rows.
    auto button = [](const char *text) {
        return [text](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons())
                if (b->text() == QLatin1String(text))
                    b->click();
        };
    };
    // The explicit std::function is needed: a lambda has its own type, and a row value must have
    // exactly the type declared for its column.
    QTest::newRow("Oui clicked") << std::function<void(QMessageBox *)>(button("&Oui")) << 6;
    QTest::newRow("Non clicked") << std::function<void(QMessageBox *)>(button("&Non")) << 7;
    QTest::newRow("Enter takes the default Oui") << std::function<void(QMessageBox *)>(
        [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); })
                                                 << 6;
    QTest::newRow("Escape takes Non") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_Escape);
    }) << 7;
    QTest::newRow("access letter O") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
    }) << 6;
    // Closing the box gives 2, not the 7 of Escape, so the two ways out stay distinct for the
    // caller.
    QTest::newRow("box closed") << std::function<void(QMessageBox *)>([](QMessageBox *box) {
        box->close();
    }) << 2;
}

void TestMessageDialog::messageDialogAnswers()
{
    QFETCH(std::function<void(QMessageBox *)>, answer);
    QFETCH(int, result);
    TMessageDialog dialog(QStringLiteral("Continuer ?"));
    ModalAnswers answering({[&](QWidget *box) { answer(qobject_cast<QMessageBox *>(box)); }});
    QCOMPARE(int(dialog.run()), result);
}

void TestMessageDialog::messageDialogLooks_data()
{
    QTest::addColumn<int>("desktopLayout");
    QTest::newRow("Windows order") << int(QDialogButtonBox::WinLayout);
    QTest::newRow("KDE order") << int(QDialogButtonBox::KdeLayout);
    QTest::newRow("GNOME order, affirmative last") << int(QDialogButtonBox::GnomeLayout);
    QTest::newRow("macOS order") << int(QDialogButtonBox::MacLayout);
}

void TestMessageDialog::messageDialogLooks()
{
    QFETCH(int, desktopLayout);
    // Declared ahead of the dialog, so it is also destroyed after it, and the dialog never
    // outlives the style it was tested with.
    DesktopStyle desktop(desktopLayout);
    const QString message = QStringLiteral("Voulez-vous vraiment continuer ?        ");
    TMessageDialog dialog(message);
    QStringList buttons;
    int gapLeft = -1;
    int gapRight = -1;
    // Positions are read while the box is open and laid out. Results are copied out instead of
    // compared here, since a failing QCOMPARE would leave the lambda but not the test.
    ModalAnswers answering({[&](QWidget *box) {
        auto *buttonBox = box->findChild<QDialogButtonBox *>();
        QList<QAbstractButton *> shown = buttonBox->buttons();
        // The order of buttons() need not be the order on screen, so sorting by x gives what the
        // user sees from left to right.
        std::sort(shown.begin(), shown.end(),
            [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
        for (QAbstractButton *button : shown)
            buttons << button->text();
        gapLeft = shown.first()->mapTo(box, QPoint(0, 0)).x();
        // Right margin: the box width less the right edge of the last button, in box coordinates.
        // For a box 300 wide and an edge at 220, it is 80.
        gapRight = box->width() - shown.last()->mapTo(box, QPoint(shown.last()->width(), 0)).x();
        box->close();
    }});
    dialog.run();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Confirmation"));
    QCOMPARE(dialog.icon(), QMessageBox::Question);
    QCOMPARE(dialog.text(), message);
    QCOMPARE(dialog.textFormat(), Qt::PlainText);
    // The same order is expected in every row, whatever the desktop asks for. This also catches a
    // callback that never ran: the list would be empty, while both gaps, still -1, would pass the
    // margin check.
    QCOMPARE(buttons, QStringList({"&Oui", "&Non"}));
    // Centred under the text: the same margin on each side, give or take a rounding pixel.
    QVERIFY2(qAbs(gapLeft - gapRight) <= 1,
        qPrintable(QStringLiteral("left %1, right %2").arg(gapLeft).arg(gapRight)));
}

void TestMessageDialog::messageDialogCentredOverParent_data()
{
    QTest::addColumn<QPoint>("windowPlace");
    QTest::newRow("inside the screen") << QPoint(40, 30);
    QTest::newRow("near the bottom right corner") << QPoint(700, 520);
    // With the window at this place, centring gives negative coordinates on both axes, so the
    // clamp to 0 decides the result.
    QTest::newRow("far up and left") << QPoint(-600, -500);
}

void TestMessageDialog::messageDialogCentredOverParent()
{
    QFETCH(QPoint, windowPlace);
    QWidget window;
    window.resize(794, 574);
    window.move(windowPlace);
    window.show();
    // The window must be on screen before the dialog opens, because its frame geometry is the
    // reference for the expected place.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TMessageDialog dialog(QStringLiteral("Continuer ?"), &window);
    QRect shownAt;
    ModalAnswers answering({[&](QWidget *box) {
        // Taken before close(), with the frame included, to match the frame geometry used for the
        // parent.
        shownAt = box->frameGeometry();
        box->close();
    }});
    dialog.run();
    // The expected place is computed from the measured sizes, so the test does not depend on fonts
    // or window decoration. The arithmetic itself is covered by centredPlace.
    QCOMPARE(shownAt.topLeft(), TWindowPlace::CentredPlace(window.frameGeometry(), shownAt.size()));
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    // Must come before the tests run, as QLocale objects built by default take the locale set at
    // that moment.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TestMessageDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagedialog.moc"
