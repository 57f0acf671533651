// The type names that file names give, by the tables built from the MIME database.

#include "tfiletypes.h"

#include <QFile>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString PlainText = QStringLiteral("document texte brut");

} // namespace

class TestFileTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typeName_data();
    void typeName();
    void nameRulesAgreeWithMimeDatabase();
};

void TestFileTypes::initTestCase()
{
    // The type names are the MIME comments in the locale's language.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}

void TestFileTypes::typeName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("extension") << QByteArray("lettre.txt") << PlainText;
    QTest::newRow("extension in capitals") << QByteArray("LETTRE.TXT") << PlainText;
    QTest::newRow("two extensions, the longer wins")
        << QByteArray("sauvegarde.tar.gz") << "archive tar (compressée gzip)";
    QTest::newRow("literal name") << QByteArray("Makefile") << "fichier de construction Makefile";
    QTest::newRow("pattern") << QByteArray("README") << "document LISEZ-MOI";
    QTest::newRow("case-sensitive extension") << QByteArray("module.C") << "code source C++";
    QTest::newRow("its lower-case twin") << QByteArray("module.c") << "code source C";
    QTest::newRow("no extension") << QByteArray("donnees") << "Fichier";
    QTest::newRow("unknown extension in capitals") << QByteArray("photo.xyz9") << "Fichier XYZ9";
    QTest::newRow("accented unknown extension") << QByteArray("carte.été") << "Fichier ÉTÉ";
    QTest::newRow("a leading dot marks a hidden file") << QByteArray(".inconnu") << "Fichier";
    QTest::newRow("a trailing dot gives no extension") << QByteArray("fin.") << "Fichier";
    QTest::newRow("name not in UTF-8") << QByteArray("caf\xe9.txt") << PlainText;
}

void TestFileTypes::typeName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, type);
    TFileTypes types;
    QCOMPARE(types.typeOf(name.constData(), int(name.size())).Name, type);
    // The name alone, as the save dialogs ask for it, follows the same rule.
    QCOMPARE(types.typeName(name.constData(), int(name.size())), type);
}

namespace {

// A name that the pattern matches: each wildcard replaced by a character it accepts.
QByteArray Instance(const QByteArray &pattern)
{
    QByteArray name;
    for (int i = 0; i < pattern.size(); ++i) {
        const char c = pattern.at(i);
        if (c == '*') {
            name += 'x';
        } else if (c == '?') {
            name += 'a';
        } else if (c == '[') {
            name += pattern.at(i + 1);
            i = int(pattern.indexOf(']', i));
        } else {
            name += c;
        }
    }
    return name;
}

QList<QByteArray> GlobPatterns()
{
    QList<QByteArray> patterns;
    QFile file(
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2")));
    if (!file.open(QIODevice::ReadOnly))
        return patterns;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (!line.startsWith('#') && fields.size() >= 3)
            patterns.append(fields.at(2));
    }
    return patterns;
}

} // namespace

void TestFileTypes::nameRulesAgreeWithMimeDatabase()
{
    // Every pattern of the database, in its own case and in capitals, with text before it,
    // after it and a second extension: the tables decide as the database does.
    const QList<QByteArray> patterns = GlobPatterns();
    QVERIFY(!patterns.isEmpty());
    QList<QByteArray> names;
    for (const QByteArray &pattern : patterns) {
        const QByteArray name = Instance(pattern);
        names << name << name.toUpper() << "nom" + name << name + ".bak";
        if (pattern.startsWith("*."))
            names << "archive.tar" + name.mid(1);
    }
    TFileTypes types;
    const QMimeDatabase database;
    QStringList disagreements;
    for (const QByteArray &name : names) {
        const QString expected
            = database.mimeTypeForFile(QString::fromUtf8(name), QMimeDatabase::MatchExtension)
                  .name();
        const QString ours = types.mimeTypeOf(name.constData(), int(name.size()));
        if ((ours.isEmpty() ? QStringLiteral("application/octet-stream") : ours) != expected)
            disagreements.append(QString::fromUtf8(name) + QLatin1String(": ") + ours
                + QLatin1String(" / ") + expected);
    }
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFileTypes)
#include "tst_filetypes.moc"
