#include "tapplication.h"
#include "tmessagedialog.h"

#include <QtTest>

class TestApp : public QObject
{
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void centredPlace_data();
    void centredPlace();
};

void TestApp::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends in a letter") << "Accès refusé" << "Accès refusé.";
    QTest::newRow("ends in a digit") << "Erreur 5" << "Erreur 5.";
    QTest::newRow("ends in a question mark") << "Quoi ?" << "Quoi ?.";
    QTest::newRow("ends in a full stop") << "Fini." << "Fini.";
    // "!" (33), "," (44) and "-" (45) lie below the full stop (46).
    QTest::newRow("ends in an exclamation mark") << "Stop !" << "Stop !";
    QTest::newRow("ends in a blank") << "Texte " << "Texte ";
    QTest::newRow("ends in a closing parenthesis") << "Erreur (5)" << "Erreur (5)";
    QTest::newRow("ends in a slash") << "/tmp/" << "/tmp/.";
    QTest::newRow("empty") << "" << "";
}

void TestApp::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

void TestApp::centredPlace_data()
{
    QTest::addColumn<QRect>("over");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");
    QTest::newRow("centred") << QRect(100, 50, 800, 600) << QSize(301, 120) << QPoint(349, 290);
    QTest::newRow("left clamped") << QRect(-700, 50, 800, 600) << QSize(300, 120)
                                  << QPoint(0, 290);
    QTest::newRow("top clamped") << QRect(100, -500, 800, 600) << QSize(300, 120)
                                 << QPoint(350, 0);
    // (−1 − 300) / 2 is −150 when halved toward zero; the dialog lands at 0 all the same.
    QTest::newRow("odd difference") << QRect(0, 0, 301, 121) << QSize(300, 120) << QPoint(0, 0);
}

void TestApp::centredPlace()
{
    QFETCH(QRect, over);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QCOMPARE(CentredPlace(over, size), place);
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
