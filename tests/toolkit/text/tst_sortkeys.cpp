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
    void walkOrder_data();
    void walkOrder();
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

void TestSortKeys::walkOrder_data()
{
    // Files as folder places from the listed folder down, then a name; in the order expected.
    QTest::addColumn<QList<QList<quint32>>>("folders");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("own files first, then each subfolder's whole tree") << QList<QList<quint32>> {{},
        {}, {0}, {0, 0}, {0, 0, 3}, {0, 1}, {1}} << QStringList {"a", "z", "a", "a", "a", "a", "a"};
    QTest::newRow("a folder's files before its subfolders', whatever their names")
        << QList<QList<quint32>> {{2}, {2, 0}} << QStringList {"zzz", "aaa"};
    // Where a place's digits grow in base 255.
    QTest::newRow("places of one digit, then two, then three")
        << QList<QList<quint32>> {{253}, {254}, {255}, {65023}, {65024}, {65025}, {70000, 0}}
        << QStringList {"a", "a", "a", "a", "a", "a", "a"};
    QTest::newRow("deep below a small place, before a larger one")
        << QList<QList<quint32>> {{1, 300, 300, 300}, {2}} << QStringList {"b", "a"};
}

void TestSortKeys::walkOrder()
{
    QFETCH(QList<QList<quint32>>, folders);
    QFETCH(QStringList, names);
    TSortKeys keys(QLocale(QStringLiteral("fr_FR")));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        QByteArray folder = TSortKeys::ListedFolderKey();
        for (quint32 place : folders.at(i))
            folder = TSortKeys::SubfolderKey(folder, place);
        QVERIFY(!folder.contains('\0'));
        keys.append(names.at(i), names.at(i).toUtf8(), QByteArrayView(folder));
    }
    for (int i = 1; i < keys.count(); ++i)
        QVERIFY2(
            TSortKeys::compare(keys.key(i - 1), keys.key(i)) < 0, qPrintable(QString::number(i)));
    // A rank is a place one step down from the listed folder.
    QCOMPARE(TSortKeys::FolderKey(0), TSortKeys::ListedFolderKey());
    QCOMPARE(TSortKeys::FolderKey(7), TSortKeys::SubfolderKey(TSortKeys::ListedFolderKey(), 6));
}

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
