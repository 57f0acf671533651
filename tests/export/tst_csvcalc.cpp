// The CSV read by a real spreadsheet: LibreOffice Calc, headless, imports it as a French user's
// Calc does (";", UTF-8, French dates, special numbers detected, formulas evaluated) and saves it
// as OpenDocument, read back cell by cell. Sizes are numbers, dates are dates, and every name,
// those a spreadsheet would compute included, is one text cell, never a formula. One run of Calc
// for every case: it takes seconds to start.

#include "exporttesting.h"
#include "listingtexts.h"
#include "listviewtocsv.h"
#include "savecontent.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

struct File
{
    QString name;
    quint64 size;
    QString date;
};

// The names a spreadsheet would take for something else than a name: formulas (OWASP's
// examples), the separator, quotes, line ends, a tab, and scripts beyond Latin-1.
const QList<File> Files = {
    {QStringLiteral("=cmd|' /C calc'!A0"), 1234, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("=1+1"), 1, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("+33 6 12 34"), 2, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("-2+3"), 3, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("@SOMME(A1:A2)"), 4, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("\t=1+1"), 5, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("\r=1+1"), 6, QStringLiteral("15/03/2011 14:22:08")},
    {QStringLiteral("a;b.txt"), 7, QStringLiteral("01/12/2010 18:40:32")},
    {QStringLiteral("dit \"oui\".txt"), 8, QStringLiteral("01/12/2010 18:40:32")},
    {QStringLiteral("deux\nlignes.txt"), 9, QStringLiteral("01/12/2010 18:40:32")},
    {QString::fromUtf8("été 日本語 Ελληνικά.txt"), 5000000000, QStringLiteral("01/12/2010")},
};

// What Calc keeps of a text's line ends: each ends a paragraph.
QString ParagraphsOf(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

bool StartsAFormula(const QString &name)
{
    return !name.isEmpty() && QStringLiteral("=+-@\t\r").contains(name.front());
}

// The ISO text of a date as the list shows it, which Calc gives as the cell's date value.
QString IsoDate(const QString &shown)
{
    if (shown.size() == 10)
        return QDate::fromString(shown, QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate);
    return QDateTime::fromString(shown, QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        .toString(Qt::ISODate);
}

} // namespace

class TestCsvCalc : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void captionsAreTexts();
    void namesStayTextCells();
    void sizesAreNumbers();
    void datesAreDates();
    void calcComputesAFormulaLeftBare();

private:
    QJsonArray rowsOf(const QString &base) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileList> m_files;
    QJsonArray m_rows; // the list's CSV as Calc read it, caption row first
};

void TestCsvCalc::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_files = std::make_unique<FileList>();
    for (const File &file : Files) {
        TListItem item {file.name, {SizeText(file.size), QStringLiteral("Fichier"), file.date}};
        item.Size = file.size;
        m_files->list.addItem(item);
    }
    SaveContent(m_dir->filePath(QStringLiteral("liste.csv")), CSVProducer(m_files->list));
    // What a name left bare would be: the proof that this Calc computes what it is given.
    QVERIFY(WriteAll(m_dir->filePath(QStringLiteral("nue.csv")),
        "\xef\xbb\xbfNom;Taille (octets);Type;Date de modification\r\n=1+1;1;Fichier;\r\n"));

    // Its own profile, which the user's settings never reach; the CSV filter pinned: ";" (59),
    // '"' (34), UTF-8 (76), from line 1, column types guessed, French (1036), quoted fields not
    // forced to text, special numbers (dates) detected.
    QProcess calc;
    calc.setWorkingDirectory(m_dir->path());
    calc.start(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://")
                + m_dir->filePath(QStringLiteral("profil")),
            QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("--infilter=CSV:59,34,76,1,,1036,false,true"),
            QStringLiteral("--convert-to"), QStringLiteral("ods"), QStringLiteral("--outdir"),
            m_dir->path(), m_dir->filePath(QStringLiteral("liste.csv")),
            m_dir->filePath(QStringLiteral("nue.csv"))});
    QVERIFY2(calc.waitForFinished(300000), "LibreOffice Calc did not end");
    QVERIFY2(calc.exitCode() == 0, calc.readAllStandardError().constData());
    m_rows = rowsOf(QStringLiteral("liste"));
    QCOMPARE(m_rows.size() >= 1 + Files.size(), true);
}

void TestCsvCalc::cleanupTestCase()
{
    m_files.reset();
    m_dir.reset();
}

QJsonArray TestCsvCalc::rowsOf(const QString &base) const
{
    QProcess reader;
    reader.start(QStringLiteral("python3"),
        {QStringLiteral(ODS_CELLS_SCRIPT), m_dir->filePath(base + QStringLiteral(".ods"))});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        qWarning("%s", reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
}

void TestCsvCalc::captionsAreTexts()
{
    QStringList captions;
    for (const QJsonValue cell : m_rows.first().toArray())
        captions.append(cell.toObject().value("text").toString());
    QCOMPARE(captions.mid(0, 4),
        (QStringList {"Nom", "Taille (octets)", "Type", "Date de modification"}));
}

// In the list's order; a name a spreadsheet would compute reads with the "'" put before it.
void TestCsvCalc::namesStayTextCells()
{
    for (int row = 0; row < m_files->list.count(); ++row) {
        const QString name = m_files->list.item(row).Caption;
        const QJsonObject cell = m_rows.at(1 + row).toArray().first().toObject();
        const QString shown = ParagraphsOf(StartsAFormula(name) ? QLatin1Char('\'') + name : name);
        QVERIFY2(cell.value("type").toString() == QLatin1String("string"), qPrintable(name));
        QVERIFY2(cell.value("formula").isNull(), qPrintable(name));
        QCOMPARE(cell.value("text").toString(), shown);
    }
}

void TestCsvCalc::sizesAreNumbers()
{
    for (int row = 0; row < m_files->list.count(); ++row) {
        const QJsonObject cell = m_rows.at(1 + row).toArray().at(1).toObject();
        QCOMPARE(cell.value("type").toString(), QStringLiteral("float"));
        QCOMPARE(cell.value("value").toDouble(), double(m_files->list.item(row).Size));
    }
}

void TestCsvCalc::datesAreDates()
{
    for (int row = 0; row < m_files->list.count(); ++row) {
        const QJsonObject cell = m_rows.at(1 + row).toArray().at(3).toObject();
        QCOMPARE(cell.value("type").toString(), QStringLiteral("date"));
        QCOMPARE(cell.value("value").toString(), IsoDate(m_files->list.item(row).SubItems.at(2)));
    }
}

void TestCsvCalc::calcComputesAFormulaLeftBare()
{
    const QJsonObject cell = rowsOf(QStringLiteral("nue")).at(1).toArray().first().toObject();
    QCOMPARE(cell.value("formula").toString(), QStringLiteral("of:=1+1"));
    QCOMPARE(cell.value("value").toDouble(), 2.0);
}

QTEST_APPLESS_MAIN(TestCsvCalc)
#include "tst_csvcalc.moc"
