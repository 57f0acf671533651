// The shell's wildcards over names as the list shows them: letter case, accents in either
// spelling, sets and ranges, an unclosed "[", several patterns parted by ";" with blanks around
// them, and patterns made to take a backtracking matcher forever.

#include "tnamepatterns.h"

#include <QTest>

// Runs name patterns through tables of cases and checks which names they take. Qt Test calls each
// function ending in _data first, then runs the slot of the same name once for each row it added,
// and the slot reads the row back by column name. A new matcher is built for every row, so rows
// share no state and may stand in any order. The table of hostile patterns checks that matching
// ends as well as its answer, and the last test builds its patterns from a list instead of one
// string.
class TestNamePatterns : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void hostilePatternsEnd_data();
    void hostilePatternsEnd();
    void normalized_data();
    void normalized();
    void listOfPatterns();
};

// Rows often come in pairs that differ in one detail, one taken and one refused, so that a matcher
// taking too much fails as surely as one taking too little.
void TestNamePatterns::matches_data()
{
    // Each row must stream its values in this order and with these types. A plain literal becomes
    // a QString read as UTF-8, which the accented rows rely on.
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matched");
    QTest::newRow("no pattern takes every name") << ""
                                                 << "a.txt" << true;
    // Every field is empty once its blanks are gone, so no pattern is left and the result is that
    // of the empty string above.
    QTest::newRow("blanks alone take every name") << " ; \t;"
                                                  << "a.txt" << true;
    QTest::newRow("a suffix") << "*.pdf"
                              << "rapport.pdf" << true;
    // The pattern must reach the end of the name: after ".pdf" the text ".txt" is left over, and
    // nothing in the pattern takes it.
    QTest::newRow("another suffix") << "*.pdf"
                                    << "rapport.pdf.txt" << false;
    QTest::newRow("the whole name, not a part") << "pdf"
                                                << "rapport.pdf" << false;
    QTest::newRow("a star takes nothing too") << "a*b"
                                              << "ab" << true;
    QTest::newRow("stars in a row") << "a**b"
                                    << "axyb" << true;
    QTest::newRow("a question mark takes one") << "*.od?"
                                               << "calcul.ods" << true;
    QTest::newRow("a question mark takes no fewer") << "*.od?"
                                                    << "calcul.od" << false;
    // After ".od" the name still has two characters, "sx", and the question mark takes exactly
    // one.
    QTest::newRow("a question mark takes no more") << "*.od?"
                                                   << "calcul.odsx" << false;
    // As `find -iname`: the shell's rule for a leading dot is for paths typed, not a filter.
    QTest::newRow("a hidden name") << "*.pdf"
                                   << ".brouillon.pdf" << true;
    QTest::newRow("upper-case pattern") << "*.PDF"
                                        << "rapport.pdf" << true;
    QTest::newRow("upper-case name") << "*.pdf"
                                     << "RAPPORT.PDF" << true;
    QTest::newRow("an accented capital") << "été*"
                                         << "ÉTÉ 2020.jpg" << true;
    // Letter case is ignored but accents are not: "é" never counts as "e", though "É" counts as
    // "é" in the row above.
    QTest::newRow("an accent is no case") << "ete*"
                                          << "été.jpg" << false;
    // This name has nine code points and the pattern eight characters with its star counted out as
    // seven plain ones, so they agree only if both are brought to one spelling before they are
    // compared.
    QTest::newRow("a name spelt with combining accents")
        << "été.txt" << QString::fromUtf8("e\u0301te\u0301.txt") << true;
    QTest::newRow("a pattern spelt with combining accents")
        << QString::fromUtf8("E\u0301TE\u0301.txt") << "été.txt" << true;
    // Each "e" and its combining accent must count as one character. Taken apart, the first "?"
    // would take the "e" alone and the "t" would then meet the accent.
    QTest::newRow("a composed letter is one character")
        << "?t?.txt" << QString::fromUtf8("e\u0301te\u0301.txt") << true;
    // This character fills two UTF-16 units, so a "?" that took a single QChar would leave half of
    // it before the dot.
    QTest::newRow("a character beyond the BMP")
        << "?.png" << QString::fromUtf8("\U0001F600.png") << true;
    QTest::newRow("a Greek capital") << "σ*"
                                     << "ΣΟΦΙΑ" << true;
    QTest::newRow("a set") << "photo[123].jpg"
                           << "photo2.jpg" << true;
    QTest::newRow("a set, a character outside") << "photo[123].jpg"
                                                << "photo4.jpg" << false;
    QTest::newRow("a set in either case") << "[ab]*"
                                          << "Bilan" << true;
    QTest::newRow("a range") << "[0-9]*"
                             << "2021 bilan" << true;
    QTest::newRow("a range, a character outside") << "[0-9]*"
                                                  << "bilan 2021" << false;
    // Ranges ignore case as plain letters do: "B" lies outside a to c by its code, but its small
    // form lies inside.
    QTest::newRow("a lower-case range takes a capital") << "[a-c]*"
                                                        << "Bilan" << true;
    QTest::newRow("an upper-case range takes a small letter") << "[A-C]*"
                                                              << "bilan" << true;
    // "é" is U+00E9, past "z" at U+007A. A range ordered as a dictionary orders letters would take
    // it.
    QTest::newRow("a range by code points") << "[a-z]"
                                            << "é" << false;
    // The ends are not swapped: no character is both at or after "z" and at or before "a".
    QTest::newRow("a reversed range takes nothing") << "[z-a]"
                                                    << "m" << false;
    QTest::newRow("a negated set") << "[!a]*"
                                   << "bilan" << true;
    QTest::newRow("a negated set, its character") << "[!a]*"
                                                  << "avril" << false;
    // Case is ignored before the set is negated. "A" counts as "a", which is in the set, so the
    // negated set refuses it.
    QTest::newRow("a negated set, its character in the other case") << "[!a]*"
                                                                    << "Avril" << false;
    QTest::newRow("a negated set with a caret") << "[^a]*"
                                                << "bilan" << true;
    QTest::newRow("a negated range") << "[!0-9]*"
                                     << "7 nains" << false;
    // A "]" right after "[" is a member and does not close the set, so the set here is "]" and
    // "x". The same holds after "!" in the next row.
    QTest::newRow("a closing bracket first in a set") << "[]x]"
                                                      << "]" << true;
    QTest::newRow("a closing bracket first in a negated set") << "[!]x]"
                                                              << "]" << false;
    // A dash with no character on one side of it makes no range and stands for itself.
    QTest::newRow("a dash first in a set") << "[-a]"
                                           << "-" << true;
    QTest::newRow("a dash last in a set") << "[a-]"
                                          << "-" << true;
    QTest::newRow("wildcards in a set are plain") << "[*?]"
                                                  << "*" << true;
    QTest::newRow("wildcards in a set are plain, another character") << "[*?]"
                                                                     << "x" << false;
    QTest::newRow("a class") << "[[:digit:]]*"
                             << "7 nains" << true;
    QTest::newRow("a class, a character outside") << "[[:digit:]]*"
                                                  << "sept nains" << false;
    // The "]" of ":]" ends only the class. The set runs on to the last "]" and holds "_" as well
    // as the digits.
    QTest::newRow("a class beside characters") << "x[_[:digit:]]"
                                               << "x_" << true;
    QTest::newRow("a negated class") << "[![:alpha:]]*"
                                     << "2021" << true;
    // "é" counts as a letter, so the classes are not limited to ASCII.
    QTest::newRow("a negated class, a letter") << "[![:alpha:]]*"
                                               << "été" << false;
    QTest::newRow("upper takes either case") << "[[:upper:]]*"
                                             << "bilan" << true;
    QTest::newRow("lower takes either case") << "[[:lower:]]*"
                                             << "Bilan" << true;
    QTest::newRow("a blank") << "*[[:space:]]*"
                             << "mon fichier" << true;
    QTest::newRow("punctuation") << "*[[:punct:]]*"
                                 << "a-b" << true;
    QTest::newRow("hexadecimal digits") << "[[:xdigit:]][[:xdigit:]]"
                                        << "Af" << true;
    QTest::newRow("an unknown class takes nothing") << "[[:couleur:]]"
                                                    << "c" << false;
    // "[[:digit]" is the set of "[", ":", "d", "i", "g", "t".
    QTest::newRow("a class left open is characters") << "[[:digit]"
                                                     << "d" << true;
    QTest::newRow("an unclosed bracket is plain") << "a[b"
                                                  << "a[b" << true;
    QTest::newRow("an unclosed bracket does not take another character") << "a[b"
                                                                         << "ab" << false;
    // Only the bracket becomes plain: the star after it is still a wildcard and takes "abc".
    QTest::newRow("an unclosed bracket, then a star") << "[*"
                                                      << "[abc" << true;
    QTest::newRow("a bracket and its dash unclosed") << "[a-"
                                                     << "[a-" << true;
    // The "]" comes first and so is a member, which leaves the set unclosed, and an unclosed "["
    // is plain.
    QTest::newRow("an empty pair of brackets is plain") << "[]"
                                                        << "[]" << true;
    QTest::newRow("a backslash is a character") << "a\\b"
                                                << "a\\b" << true;
    QTest::newRow("several patterns, the first") << "*.pdf;*.od?"
                                                 << "a.pdf" << true;
    QTest::newRow("several patterns, the second") << "*.pdf;*.od?"
                                                  << "a.odt" << true;
    QTest::newRow("several patterns, none") << "*.pdf;*.od?"
                                            << "a.txt" << false;
    QTest::newRow("blanks around the patterns") << "  *.pdf ;\t*.odt  "
                                                << "a.odt" << true;
    QTest::newRow("a blank inside a pattern") << "mon *"
                                              << "mon fichier" << true;
    QTest::newRow("a blank inside a pattern is kept") << "mon *"
                                                      << "monfichier" << false;
    QTest::newRow("an empty field between two") << "*.pdf;;*.odt"
                                                << "a.odt" << true;
    // The list shows a control character as "?", which the pattern then takes as typed.
    QTest::newRow("a name as the list shows it") << "a?b"
                                                 << "a?b" << true;
}

void TestNamePatterns::matches()
{
    QFETCH(QString, patterns);
    QFETCH(QString, name);
    QFETCH(bool, matched);
    QCOMPARE(TNamePatterns(patterns).matches(name), matched);
}

// A matcher that tries every way a star could split the name takes longer than the universe has
// left on these; the matcher's work is bounded by the name's length times the pattern's.
void TestNamePatterns::hostilePatternsEnd_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matched");
    // The name holds nothing but "a", so a pattern that needs a "b" or a digit can only fail, and
    // it fails after its stars have had every chance to split the name.
    const QString longName = QString(255, QLatin1Char('a'));
    QTest::newRow("stars between the same letters")
        << "*a*a*a*a*a*a*a*a*a*a*a*a*b" << longName << false;
    QTest::newRow("a hundred stars") << QString("*a").repeated(100) + "*b" << longName << false;
    // The hundred letters use 100 of the 255 characters and the last star takes the other 155.
    QTest::newRow("a hundred stars that match")
        << QString("*a").repeated(100) + "*" << longName << true;
    // Three hundred question marks need at least 300 characters and the name has 255.
    QTest::newRow("question marks and stars") << QString("?*").repeated(300) << longName << false;
    QTest::newRow("a long pattern of sets")
        << QString("*[a-z]").repeated(200) + "[0-9]" << longName << false;
    // The text ends with ";", so an empty field follows the last pattern. It must be dropped: were
    // it to take every name, this row would match.
    QTest::newRow("a thousand patterns")
        << QString("*a*a*a*b;").repeated(1000) << longName << false;
    // No bracket closes, so each is plain. Looking for a "]" from each one to the end would read
    // about 50 million characters.
    QTest::newRow("unclosed brackets") << QString("[").repeated(10000) << longName << false;
    // A "]" does end this text, but no ":]" does. Looking for one afresh from each of the 50000
    // "[:" would read about 2.5 billion characters.
    QTest::newRow("classes never closed")
        << QString("[").repeated(10000) + QString("[:").repeated(50000) + "x]" << longName << false;
    QTest::newRow("sets of classes never closed")
        << QString("[[:a").repeated(30000) + "*" << longName << false;
}

// No time is measured: a matcher that is too slow shows as a test that does not end. Building the
// patterns is part of the work under test, since the bracket rows weigh on their reading.
void TestNamePatterns::hostilePatternsEnd()
{
    QFETCH(QString, patterns);
    QFETCH(QString, name);
    QFETCH(bool, matched);
    QCOMPARE(TNamePatterns(patterns).matches(name), matched);
}

void TestNamePatterns::normalized_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("as typed") << "*.pdf;*.od?"
                              << "*.pdf;*.od?";
    QTest::newRow("blanks around") << "  *.pdf ;  *.od? "
                                   << "*.pdf;*.od?";
    // Empty fields go wherever they stand, at the start, in a row or at the end, and one ";" is
    // left between patterns.
    QTest::newRow("empty fields") << ";*.pdf;;;*.od?;"
                                  << "*.pdf;*.od?";
    QTest::newRow("blanks inside kept") << " mon fichier*"
                                        << "mon fichier*";
    // This is the row where the text is empty, and so the one where the test expects isEmpty() to
    // be true.
    QTest::newRow("nothing") << " ; ;"
                             << "";
}

void TestNamePatterns::normalized()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QCOMPARE(TNamePatterns::normalized(typed), text);
    // Its patterns are the text's.
    QCOMPARE(TNamePatterns(text).isEmpty(), text.isEmpty());
}

// As a save dialog's type gives them.
void TestNamePatterns::listOfPatterns()
{
    // The blanks around the second entry are there to be trimmed, as they are in a typed string.
    const TNamePatterns patterns(QStringList {"*.htm", " *.html "});
    // Only the second pattern can take this name, so it checks the trimming and the letter case at
    // once.
    QVERIFY(patterns.matches(QStringLiteral("page.HTML")));
    QVERIFY(patterns.matches(QStringLiteral("page.htm")));
    QVERIFY(!patterns.matches(QStringLiteral("page.txt")));
    // An empty list takes every name, as an empty string does.
    QVERIFY(TNamePatterns(QStringList {}).matches(QStringLiteral("page.txt")));
}

// No application object is created, so nothing tested here may depend on one.
QTEST_APPLESS_MAIN(TestNamePatterns)
#include "tst_namepatterns.moc"
