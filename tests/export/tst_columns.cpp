#include "exporttesting.h"
#include "textwidth.h"
#include "tmxlistviewexport.h"

#include <QJsonArray>
#include <QJsonDocument>

// The fixed-width text counts the columns a monospace font shows, checked against Python's
// own Unicode database: wide scripts take two columns a character, zero-width characters none.

namespace {

struct Name
{
    const char *what;
    QString text;
    int columns; // counted by hand, cluster by cluster
};

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

const QList<Name> Names = {
    {"Japanese, kanji and katakana", U("日本語ファイル名.txt"), 8 * 2 + 4},
    {"fullwidth Latin letters and digits", U("ＡＢＣ１２３.txt"), 6 * 2 + 4},
    {"halfwidth katakana", U("ｶﾀｶﾅ.txt"), 4 + 4},
    {"Hangul syllables", U("한국어 파일.txt"), 3 * 2 + 1 + 2 * 2 + 4},
    {"Hangul spelled in conjoining jamo", U("\u1112\u1161\u11ab\u1100\u1173\u11af.txt"), 2 * 2 + 4},
    {"Chinese with fullwidth punctuation", U("报告（最终）.doc"), 6 * 2 + 4},
    {"CJK extension B, beyond the first plane", U("\U00020000\U00020001.txt"), 2 * 2 + 4},
    {"emoji", U("\U0001F600 sourire.png"), 2 + 1 + 7 + 4},
    {"emoji family joined by zero-width joiners",
        U("\U0001F468\u200d\U0001F469\u200d\U0001F467.jpg"), 2 + 4},
    {"emoji with a skin tone", U("\U0001F44D\U0001F3FD ok.txt"), 2 + 1 + 2 + 4},
    // Regional indicators are neither wide nor fullwidth.
    {"flag", U("\U0001F1EB\U0001F1F7.png"), 1 + 4},
    {"heart as an emoji, not wide by its base", U("\u2764\ufe0f.txt"), 1 + 4},
    {"combining accents on Latin letters", U("cafe\u0301 e\u0301te\u0301.txt"), 4 + 1 + 3 + 4},
    {"combining accent on a wide character", U("日\u0301本.txt"), 2 * 2 + 4},
    {"Thai vowel and tone marks", U("ที่นี่.txt"), 2 + 4},
    {"Greek and Cyrillic, of ambiguous width", U("Ωмега.txt"), 5 + 4},
    {"zero-width space", U("a\u200bb.txt"), 2 + 4},
    {"joiners inside a word", U("a\u200db\u200cc.txt"), 3 + 4},
    {"lone zero-width joiner", U("\u200d.txt"), 4},
    {"byte-order mark and word joiner", U("\ufeffdébut\u2060fin.txt"), 5 + 3 + 4},
    {"soft hyphen shows", U("日\u00ad本.txt"), 2 + 1 + 2 + 4},
    {"mixed scripts", U("Rapport 報告 2024 ✓.pdf"), 8 + 2 * 2 + 6 + 1 + 4},
};

// What the reference script prints, given the arguments and the input.
QJsonArray Reference(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    QProcess script;
    script.start(
        QStringLiteral("python3"), QStringList {QStringLiteral(TEXT_COLUMNS_SCRIPT)} + arguments);
    if (!script.waitForStarted())
        return {};
    script.write(input);
    script.closeWriteChannel();
    if (!script.waitForFinished(60000) || script.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(script.readAllStandardOutput()).array();
}

// The widths that the reference script gives the texts, in their order.
QList<int> ReferenceWidths(const QStringList &texts)
{
    QList<int> widths;
    for (const QJsonValue &value :
        Reference({}, QJsonDocument(QJsonArray::fromStringList(texts)).toJson()))
        widths << value.toInt();
    return widths;
}

} // namespace

class TestColumns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void widths_data();
    void widths();
    void everyCharacterAlone();
    void wideAndZeroWidthNamesKeepTheColumns();

private:
    QHash<QString, int> m_reference;
};

void TestColumns::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QStringList texts;
    for (const Name &name : Names)
        texts << name.text;
    const QList<int> widths = ReferenceWidths(texts);
    QCOMPARE(widths.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_reference.insert(texts.at(i), widths.at(i));
}

void TestColumns::widths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    for (const Name &name : Names)
        QTest::newRow(name.what) << name.text << name.columns;
}

void TestColumns::widths()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(m_reference.value(text), columns);
    QCOMPARE(TextWidth(text), columns);
}

// Each character alone is one cluster: its columns, from the character properties, and the
// finder's cluster, which must never cut a surrogate pair, meet the reference's.
void TestColumns::everyCharacterAlone()
{
    const QJsonArray characters = Reference({QStringLiteral("--every-character")});
    QVERIFY(characters.size() > 100000);
    QStringList wrong;
    for (const QJsonValue &entry : characters) {
        const auto c = char32_t(entry[0].toInt());
        const int columns = TextWidth(QString::fromUcs4(&c, 1));
        if (columns != entry[1].toInt())
            wrong << QStringLiteral("U+%1 counts %2")
                         .arg(quint32(c), 4, 16, QLatin1Char('0'))
                         .arg(columns);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QStringLiteral(", "))));
}

// In a monospace font each cell below starts in the same column on every line.
void TestColumns::wideAndZeroWidthNamesKeepTheColumns()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    FileList files;
    const QString date = QStringLiteral("01/01/2011 10:00:00");
    const QString text = QStringLiteral("Texte");
    AddRows(files.list,
        {{U("日本語ファイル名.txt"), "1 Ko", text, date},
            {U("ＡＢＣ１２３.txt"), "12 Ko", text, date},
            {U("한국어 파일.txt"), "3 Ko", text, date},
            {U("\U0001F468\u200d\U0001F469\u200d\U0001F467.jpg"), "245 Ko", "Image JPEG", date},
            {U("a\u200bb.txt"), "1 Ko", text, date}, {U("cafe\u0301.txt"), "1 Ko", text, date},
            {U("\U00020000\U00020001.txt"), "2 Ko", text, date},
            {U("ｶﾀｶﾅ.txt"), "1 Ko", text, date}});
    TmxListViewExport &engine = files.engine;
    engine.FileName = folder.filePath(QStringLiteral("liste.txt"));
    engine.ExportType = xtTXT;
    engine.Execute();
    const QByteArray written = ReadAll(engine.TargetPath());

    // The name column is 20 columns wide, as the Japanese name; L is 20 + 6 + 10 + 19 + 3. The
    // zero-width space after "a" and the two characters of CJK extension B are spelled in bytes.
    const QByteArray dashes(58, '-');
    // clang-format off
    const QList<QByteArray> lines = {
        "Nom                  Taille Type       Date de modification",
        dashes,
        "👨‍👩‍👧.jpg               245 Ko Image JPEG 01/01/2011 10:00:00",
        "a\xe2\x80\x8b" "b.txt               1 Ko   Texte      01/01/2011 10:00:00",
        "ＡＢＣ１２３.txt     12 Ko  Texte      01/01/2011 10:00:00",
        "cafe\xcc\x81.txt             1 Ko   Texte      01/01/2011 10:00:00",
        "한국어 파일.txt      3 Ko   Texte      01/01/2011 10:00:00",
        "ｶﾀｶﾅ.txt             1 Ko   Texte      01/01/2011 10:00:00",
        "\xf0\xa0\x80\x80\xf0\xa0\x80\x81.txt             2 Ko   Texte      01/01/2011 10:00:00",
        "日本語ファイル名.txt 1 Ko   Texte      01/01/2011 10:00:00",
        dashes,
    };
    // clang-format on
    const QByteArray expected = lines.join("\r\n") + "\r\n";
    QCOMPARE(written, expected);

    // Every line but the caption row fills L columns by the reference's count too.
    QStringList shown = QString::fromUtf8(written).split(QStringLiteral("\r\n"));
    QCOMPARE(shown.takeLast(), QString());
    shown.removeFirst();
    QCOMPARE(ReferenceWidths(shown), QList<int>(shown.size(), 58));
}

QTEST_MAIN(TestColumns)
#include "tst_columns.moc"
