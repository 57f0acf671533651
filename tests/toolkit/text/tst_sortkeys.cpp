// The order of collation keys where captions collate equal: the names' bytes decide, whichever
// of the names keeps its bytes in its key; and digits by their value where asked.

#include "tsortkeys.h"

#include <QTest>

class TestSortKeys : public QObject
{
    Q_OBJECT
private slots:
    void equalCaptionsOrderedByBytes_data();
    void equalCaptionsOrderedByBytes();
};

void TestSortKeys::equalCaptionsOrderedByBytes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("numbersByValue");
    QTest::addColumn<QStringList>("names"); // in the order expected, each caption its own name
    // A soft hyphen and a zero-width space weigh nothing: the plain name comes first.
    QTest::newRow("ignorable characters, French")
        << "fr_FR" << false << QStringList {"ab", "a\u00adb", "a\u200bb"};
    QTest::newRow("ignorable characters at the end")
        << "fr_FR" << false << QStringList {"a", "a\u200b"};
    // Thai collation ignores blanks and punctuation: "a b", "a-b" and "ab" collate alike.
    QTest::newRow("ignorable punctuation, Thai")
        << "th_TH" << false << QStringList {"a b", "a-b", "ab"};
    QTest::newRow("C locale") << "C" << false << QStringList {"B", "a", "a\u00e9"};
    // As Qt's file dialog orders names; where numbers are equal, the bytes decide.
    QTest::newRow("numbers by value")
        << "fr_FR" << true << QStringList {"9.txt", "10.txt", "a2", "A10"};
    QTest::newRow("equal numbers") << "fr_FR" << true << QStringList {"a01", "a1"};
}

void TestSortKeys::equalCaptionsOrderedByBytes()
{
    QFETCH(QString, locale);
    QFETCH(bool, numbersByValue);
    QFETCH(QStringList, names);
    TSortKeys keys(QLocale(locale), numbersByValue);
    // Made in the reverse order, so that an order by the keys' numbers would show.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        keys.append(names.at(i), names.at(i).toUtf8());
    for (int i = 0; i + 1 < keys.count(); ++i) {
        // keys.key(i) is the name at size - 1 - i: it comes after the next key's name.
        QVERIFY2(TSortKeys::compare(keys.key(i + 1), keys.key(i)) < 0,
            qPrintable(names.at(names.size() - 2 - i) + QStringLiteral(" before ")
                + names.at(names.size() - 1 - i)));
    }
}

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
