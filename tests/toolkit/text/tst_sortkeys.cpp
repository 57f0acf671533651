// The order of collation keys where captions collate equal: the names' bytes decide, whichever
// of the names keeps its bytes in its key; and digits by their value where asked. The keys are
// ICU's own, byte for byte, those of ASCII captions written without ICU included.

#include "tsortkeys.h"

#include <QRandomGenerator>
#include <QTest>

#include <unicode/ucol.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// ICU's key of a caption, as QCollator's collator for the locale makes it.
QByteArray IcuKey(const QString &locale, const QString &caption)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, void (*)(UCollator *)> collator(
        ucol_open(locale.toLatin1().constData(), &status), ucol_close);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    const auto *text = reinterpret_cast<const UChar *>(caption.utf16());
    QByteArray key(ucol_getSortKey(collator.get(), text, int(caption.size()), nullptr, 0), '\0');
    ucol_getSortKey(collator.get(), text, int(caption.size()),
        reinterpret_cast<uint8_t *>(key.data()), int(key.size()));
    return key;
}

// The collation part of a key made for a lone folder: after the folder's byte, up to its nul.
QByteArray CollationPart(const char *key)
{
    return QByteArray(key + 1, qsizetype(std::strlen(key + 1)) + 1);
}

QString Printable(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex(' '));
}

// The order of two keys as their bytes give it: the collation part up to its nul, then the
// name's bytes after it.
int BytesOrder(const char *a, const char *b)
{
    const int order = std::strcmp(a, b);
    if (order != 0)
        return order;
    return std::strcmp(a + std::strlen(a) + 1, b + std::strlen(b) + 1);
}

int Sign(int order)
{
    return (order > 0) - (order < 0);
}

} // namespace

class TestSortKeys : public QObject
{
    Q_OBJECT
private slots:
    void equalCaptionsOrderedByBytes_data();
    void equalCaptionsOrderedByBytes();
    void keysAreIcus_data();
    void keysAreIcus();
    void randomAsciiKeysAreIcus_data();
    void randomAsciiKeysAreIcus();
    void walkOrder_data();
    void walkOrder();
    void keysCompareAsTheirBytes_data();
    void keysCompareAsTheirBytes();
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

void TestSortKeys::keysAreIcus_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("asciiWritten"); // whether ASCII keys are written without ICU
    QTest::addColumn<QStringList>("captions");
    QString everyPrintable;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        everyPrintable += QChar(c);
    const QStringList names {"Document 12.txt", "README", "a", "Z", "W", "ww", "a-b", "a b",
        "~tmp#", "?", "??", "fichier_0000042.txt", "IMG_20260101_120000.JPG", "Makefile",
        "archive.tar.gz", ".cache", "{|}~", "@#$%^&*()", "0123456789", "007", "9.txt", "10.txt",
        "aA", "Aa", "AAAA", "aaaA", "mIxEd CaSe", everyPrintable, QString(33, 'a') + "A",
        QString(97, 'a') + "A", QString(98, 'a') + "A", QString(255, 'a'), QString(255, 'W'),
        QString(255, '-'), QString(128, 'a') + QString(127, 'B'), "Été", "été", "Ça va", "naïve",
        "cœur", "e\u0301t\u00e9", "Ångström", "straße", "日本語.txt", "\u00a0", "a\u00adb", "Ω"};
    QTest::newRow("French") << "fr_FR" << true << names;
    QTest::newRow("English") << "en_US" << true << names;
    QTest::newRow("German") << "de_DE" << true << names;
    // Contractions of ASCII letters ("aa" as "å", "ch" after "h"): ICU writes them all.
    QTest::newRow("Danish") << "da_DK" << false << names;
    QTest::newRow("Czech") << "cs_CZ" << false << names;
    // Accents read from the end of the word.
    QTest::newRow("Canadian French") << "fr_CA" << false << names;
    // Blanks and punctuation ignorable.
    QTest::newRow("Thai") << "th_TH" << false << names;
}

void TestSortKeys::keysAreIcus()
{
    QFETCH(QString, locale);
    QFETCH(bool, asciiWritten);
    QFETCH(QStringList, captions);
    TSortKeys keys {QLocale(locale)};
    QCOMPARE(keys.writesAsciiKeys(), asciiWritten);
    for (const QString &caption : captions)
        keys.append(caption, caption.toUtf8());
    for (int i = 0; i < keys.count(); ++i) {
        const QByteArray expected = IcuKey(locale, captions.at(i));
        const QByteArray made = CollationPart(keys.key(i));
        QVERIFY2(made == expected,
            qPrintable(captions.at(i) + ": " + Printable(made) + ", ICU: " + Printable(expected)));
    }
}

void TestSortKeys::randomAsciiKeysAreIcus_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("alphabet");
    QString everyPrintable;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        everyPrintable += QChar(c);
    QTest::newRow("French, every printable character") << "fr_FR" << everyPrintable;
    // Long runs of lower case and of the common weights among capitals and punctuation.
    QTest::newRow("French, mostly lower case") << "fr_FR"
                                               << "aaaaaaaaaaaaaaaaeeeeeeeeeeB-. 1W";
    QTest::newRow("English, every printable character") << "en_US" << everyPrintable;
    QTest::newRow("Danish, every printable character") << "da_DK" << everyPrintable;
}

// Names of 1 to 255 characters drawn at random, the same ones at every run.
void TestSortKeys::randomAsciiKeysAreIcus()
{
    QFETCH(QString, locale);
    QFETCH(QString, alphabet);
    QRandomGenerator random(20261221);
    TSortKeys keys {QLocale(locale)};
    QStringList captions;
    for (int i = 0; i < 5000; ++i) {
        const int length = 1 + int(random.bounded(i % 10 == 0 ? 255 : 24));
        QString caption;
        for (int c = 0; c < length; ++c)
            caption += alphabet.at(int(random.bounded(int(alphabet.size()))));
        captions.append(caption);
        keys.append(caption, caption.toLatin1());
    }
    for (int i = 0; i < keys.count(); ++i) {
        const QByteArray expected = IcuKey(locale, captions.at(i));
        const QByteArray made = CollationPart(keys.key(i));
        QVERIFY2(made == expected,
            qPrintable(captions.at(i) + ": " + Printable(made) + ", ICU: " + Printable(expected)));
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
    // Where a place stops fitting in one byte, and the largest place there is.
    QTest::newRow("places of one byte, then of a count and digits")
        << QList<QList<quint32>> {{0}, {247}, {248}, {249}, {250}, {503}, {504}, {4294967295u}}
        << QStringList {"a", "a", "a", "a", "a", "a", "a", "a"};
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

void TestSortKeys::keysCompareAsTheirBytes_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("longest");
    QTest::addColumn<int>("count");
    // Few characters, so that keys share long beginnings, end at every place of a word and
    // begin one another.
    QTest::newRow("C locale, two letters") << "C"
                                           << "ab" << 20 << 400;
    // Equal captions of other names (NFC and NFD), whose names' bytes decide.
    QTest::newRow("French, accents composed and not") << "fr_FR"
                                                      << "aAe\u00e9\u0301- " << 10 << 400;
    // Enough keys to fill several blocks, each key's end anywhere in its block.
    QTest::newRow("French, names of a folder") << "fr_FR"
                                               << "Document 0123456789.txt" << 40 << 20000;
}

// Every pair of keys (or each key with the next, for many) compares as their bytes do.
void TestSortKeys::keysCompareAsTheirBytes()
{
    QFETCH(QString, locale);
    QFETCH(QString, alphabet);
    QFETCH(int, longest);
    QFETCH(int, count);
    QRandomGenerator random(20261222);
    TSortKeys keys {QLocale(locale)};
    for (int i = 0; i < count; ++i) {
        QString caption;
        for (int c = int(random.bounded(longest + 1)); c > 0; --c)
            caption += alphabet.at(int(random.bounded(int(alphabet.size()))));
        keys.append(caption, caption.toUtf8());
    }
    const bool everyPair = count <= 1000;
    for (int i = 0; i < count; ++i) {
        const int last = everyPair ? count - 1 : std::min(i + 1, count - 1);
        for (int j = everyPair ? 0 : i; j <= last; ++j) {
            const char *a = keys.key(i);
            const char *b = keys.key(j);
            QVERIFY2(Sign(TSortKeys::compare(a, b)) == Sign(BytesOrder(a, b)),
                qPrintable(QStringLiteral("keys %1 and %2").arg(i).arg(j)));
        }
    }
}

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
