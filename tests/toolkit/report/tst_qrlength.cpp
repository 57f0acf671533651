/*
 * Checks a length kept as a whole number of hundredths of a millimetre: how it is made from
 * millimetres or a literal, rounded to tenths and turned into dots at a given resolution. The rows
 * concentrate on values where floating point or a half could tip the result to the wrong
 * neighbour.
 */
#include "tqrlength.h"

#include <QtTest>

class TestQRLength : public QObject
{
    Q_OBJECT
private slots:
    void fromMm_data();
    void fromMm();
    void literals();
    void roundedToTenths_data();
    void roundedToTenths();
    void dots_data();
    void dots();
};

void TestQRLength::fromMm_data()
{
    QTest::addColumn<double>("mm");
    QTest::addColumn<int>("hundredths");
    // Each of these times 100 falls just short of the whole number in floating point.
    QTest::newRow("9.53 mm") << 9.53 << 953;
    QTest::newRow("148.17 mm") << 148.17 << 14817;
    // In floating point 0.29 * 100 is 28.999999999999996, so cutting off the decimals would give
    // 28.
    QTest::newRow("0.29 mm") << 0.29 << 29;
    QTest::newRow("1.13 mm") << 1.13 << 113;
    QTest::newRow("just above a whole number") << 8.47 << 847;
    QTest::newRow("to the nearest hundredth") << 27.746 << 2775;
    QTest::newRow("below a half stays") << 27.744 << 2774;
    // Rounds by distance on both sides of zero; cutting off would give -28 here.
    QTest::newRow("negative") << -0.29 << -29;
    QTest::newRow("nothing") << 0.0 << 0;
}

void TestQRLength::fromMm()
{
    QFETCH(double, mm);
    QFETCH(int, hundredths);
    QCOMPARE(TQRLength::fromMm(mm).hundredths(), hundredths);
}

void TestQRLength::literals()
{
    QCOMPARE((9.53_mm).hundredths(), 953);
    QCOMPARE((0.26_mm).hundredths(), 26);
    // A literal without a decimal point is an integer literal to C++, a separate form from
    // 9.53_mm, so both are tried.
    QCOMPARE((297_mm).hundredths(), 29700);
    QCOMPARE((0_mm).hundredths(), 0);
}

void TestQRLength::roundedToTenths_data()
{
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<int>("rounded");
    // The report's bands: 13.49 mm counts 135 tenths, 8.47 mm 85, 5.29 mm 53, 14.82 mm 148.
    QTest::newRow("title band") << 1349 << 1350;
    // 847 hundredths are 84.7 tenths, which round to 85 and come back as 850.
    QTest::newRow("column-header band") << 847 << 850;
    QTest::newRow("detail band") << 529 << 530;
    QTest::newRow("page-footer band") << 1482 << 1480;
    QTest::newRow("a whole tenth stays") << 2770 << 2770;
    QTest::newRow("a half goes up") << 2775 << 2780;
    // Mirrors the row above: -277.5 tenths become -278, not -277.
    QTest::newRow("a half goes away from zero") << -2775 << -2780;
    QTest::newRow("nothing") << 0 << 0;
}

void TestQRLength::roundedToTenths()
{
    QFETCH(int, hundredths);
    QFETCH(int, rounded);
    QCOMPARE(TQRLength::fromHundredths(hundredths).roundedToTenths().hundredths(), rounded);
}

void TestQRLength::dots_data()
{
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("dots");
    QTest::newRow("an inch on a printer") << 2540 << 1200.0 << 1200.0;
    QTest::newRow("an inch on a screen") << 2540 << 96.0 << 96.0;
    // 254 dots an inch over 25.4 mm is 10 a millimetre, so 9.53 mm gives 95.3: the result keeps
    // its fraction.
    QTest::newRow("ten dots a millimetre") << 953 << 254.0 << 95.3;
}

void TestQRLength::dots()
{
    QFETCH(int, hundredths);
    QFETCH(double, dpi);
    QFETCH(double, dots);
    QCOMPARE(TQRLength::fromHundredths(hundredths).dots(dpi), dots);
}

// The lengths are plain arithmetic, so no application object is created.
QTEST_APPLESS_MAIN(TestQRLength)
#include "tst_qrlength.moc"
