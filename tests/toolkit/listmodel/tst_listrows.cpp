// A list's rows as it keeps them: every text given back exactly, whatever its characters and
// length, from rows added one by one and from blocks made elsewhere.

#include "tlistrows.h"

#include <QTest>

#include <stdexcept>

namespace {

QStringList Texts(const TListRows &rows, int index)
{
    const TListRow &row = rows.at(index);
    QStringList texts;
    QString joined;
    for (int column = 0; column < TListRows::textCount(row); ++column)
        texts.append(rows.text(row, column, joined).toString());
    return texts;
}

} // namespace

class TestListRows : public QObject
{
    Q_OBJECT
private slots:
    void textsComeBack_data();
    void textsComeBack();
    void sharedTextsShownByEveryRow();
    void moreTextsThanColumnsRefused();
    void factsComeBack();
    void widestTextsKnownAsRowsCome();
    void clearedRowsGone();
};

void TestListRows::textsComeBack_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("ASCII") << QStringList {"notes.txt", "1 Ko", "Document texte", "15/03/2011"};
    QTest::newRow("Latin-1") << QStringList {"Été à la mer.jpg", "12 Ko", "Image JPEG", ""};
    // One character beyond Latin-1 puts the whole row in UTF-16, after a Latin-1 row of an
    // odd length.
    QTest::newRow("beyond Latin-1") << QStringList {"\u65e5\u672c.txt", "é", "\u20ac"};
    QTest::newRow("beyond Latin-1 at the row's last character")
        << QStringList {"notes.txt", "1 Ko", "Document texte", "15/03/2011 \u0100"};
    QTest::newRow("the last character of Latin-1") << QStringList {"\u00ff.txt", "\u00a0"};
    QTest::newRow("surrogate pair") << QStringList {"\U0001F600.png"};
    QTest::newRow("caption alone") << QStringList {"seul"};
    QTest::newRow("empty texts") << QStringList {"", "", "", ""};
    QTest::newRow("longer than a cell holds")
        << QStringList {QString(40000, QLatin1Char('a')), "b", QString(33000, QChar(0x65e5)), "c"};
}

void TestListRows::textsComeBack()
{
    QFETCH(QStringList, texts);
    TListRows rows;
    // Each way in, between rows of other kinds, so that a row's place in its block shows.
    rows.append(TListItem {QStringLiteral("x"), {QStringLiteral("y")}, 3});
    rows.append(TListItem {texts.first(), texts.mid(1), 7});
    TListRowBlock block;
    block.addRow().image = 5;
    block.addText(QStringLiteral("odd"));
    block.addRow().image = 9;
    for (const QString &text : texts)
        block.writeText([&text](QString &out) { out += text; });
    rows.adopt(block);

    QCOMPARE(rows.count(), 4);
    QCOMPARE(Texts(rows, 1), texts);
    QCOMPARE(Texts(rows, 3), texts);
    QCOMPARE(Texts(rows, 2), QStringList {"odd"});
    QCOMPARE(rows.at(1).image, 7);
    QCOMPARE(rows.at(3).image, 9);
    const TListItem copy = rows.item(3);
    QCOMPARE(QStringList(copy.Caption) + copy.SubItems.toList(), texts);
    QCOMPARE(copy.ImageIndex, 9);
}

void TestListRows::sharedTextsShownByEveryRow()
{
    TListRows rows;
    TListRowBlock block;
    const QString type = QStringLiteral("Document texte");
    // More distinct texts than a cell can number: the last ones are kept aside, not lost.
    const int texts = TListRow::MostSharedTexts + 2;
    for (int i = 0; i < texts; ++i) {
        block.addRow();
        block.addText(QStringLiteral("fichier%1").arg(i));
        block.addSharedText(i % 2 == 0 ? type : QString::number(i));
        block.addText(QStringLiteral("daté"));
    }
    rows.adopt(block);
    // A second block's texts, one of them the first's under another string: kept once.
    TListRowBlock second;
    second.addRow();
    second.addText(QStringLiteral("encore"));
    second.addSharedText(QString(type.constData(), type.size()));
    rows.adopt(second);
    for (int i = 0; i < texts; ++i) {
        const QStringList expected {QStringLiteral("fichier%1").arg(i),
            i % 2 == 0 ? type : QString::number(i), QStringLiteral("daté")};
        QCOMPARE(Texts(rows, i), expected);
    }
    QCOMPARE(Texts(rows, texts), (QStringList {"encore", type}));
    QCOMPARE(rows.at(texts).cells[1], rows.at(0).cells[1]);
}

// A row holds its caption and three texts; an item with more is refused before it is made,
// never cut short.
void TestListRows::moreTextsThanColumnsRefused()
{
    QVERIFY_THROWS_EXCEPTION(std::length_error,
        TSubItems(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    TListRows rows;
    rows.append(TListItem {
        QStringLiteral("t"), {QStringLiteral("t"), QStringLiteral("t"), QStringLiteral("t")}});
    QCOMPARE(Texts(rows, 0), QStringList(TListRow::Cells, QStringLiteral("t")));
}

// What the texts show rounded or in the locale's forms comes back exact.
void TestListRows::factsComeBack()
{
    TListRows rows;
    TListItem item {QStringLiteral("gros.iso"), {QStringLiteral("4194304 Ko")}, 2};
    item.Size = (quint64(1) << 32) + 1;
    item.Modified = -86400 * 365; // before 1970
    item.Folder = 70000;
    rows.append(item);
    TListRowBlock block;
    TListRow &row = block.addRow();
    row.size = 0;
    row.modified = qint64(1) << 40; // beyond 2038
    row.folder = 3;
    block.addText(QStringLiteral("vide"));
    rows.adopt(block);
    const TListItem first = rows.item(0);
    QCOMPARE(first.Size, item.Size);
    QCOMPARE(first.Modified, item.Modified);
    QCOMPARE(first.Folder, item.Folder);
    QCOMPARE(first.ImageIndex, 2);
    const TListItem second = rows.item(1);
    QCOMPARE(second.Modified, qint64(1) << 40);
    QCOMPARE(second.Folder, 3u);
    QCOMPARE(second.ImageIndex, -1);
}

// Each cell's widest text, in the columns of a monospace font, over rows of every way in; a
// block's shared texts count once it is taken, and a clear forgets them all.
void TestListRows::widestTextsKnownAsRowsCome()
{
    TListRows rows;
    rows.append(TListItem {QStringLiteral("abc"), {QStringLiteral("12 Ko")}, -1});
    TListRowBlock block;
    block.addRow();
    block.addText(QStringLiteral("Cafe\u0301 au lait")); // 12 columns in 13 characters
    block.addSharedText(QStringLiteral("Document texte"));
    block.addText(QStringLiteral("\u65e5\u672c")); // two wide characters
    block.addText(QString(40000, QLatin1Char('a'))); // kept aside
    TListRowBlock dropped;
    dropped.addRow();
    dropped.addSharedText(QString(60, QLatin1Char('x')));
    QCOMPARE(rows.widestText(0), 3);
    rows.adopt(block);
    const QList<int> widest {rows.widestText(0), rows.widestText(1), rows.widestText(2),
        rows.widestText(3), rows.widestText(TListRow::Cells)};
    QCOMPARE(widest, (QList<int> {12, 14, 4, 40000, 0}));
    rows.clear();
    QCOMPARE(rows.widestText(0), 0);
    rows.append(TListItem {QStringLiteral("b"), {}, -1});
    QCOMPARE(rows.widestText(0), 1);
}

void TestListRows::clearedRowsGone()
{
    TListRows rows;
    rows.append(TListItem {QString(40000, QLatin1Char('a')), {}, -1});
    std::vector<std::shared_ptr<void>> parts;
    rows.releaseInto(parts);
    QCOMPARE(rows.count(), 0);
    QVERIFY(!parts.empty());
    rows.append(TListItem {QStringLiteral("b"), {}, -1});
    QCOMPARE(Texts(rows, 0), QStringList {"b"});
}

QTEST_GUILESS_MAIN(TestListRows)
#include "tst_listrows.moc"
