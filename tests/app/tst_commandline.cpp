// The command line as the program reads it from the raw argv: the options, their values, the
// usage errors, and the folder an argument names.

#include "folderargument.h"
#include "tcommandline.h"
#include "tprogressline.h"

#include <QtTest>

#include <optional>

// Lets the mode and the optional folder be columns of the test tables below, together with the
// next declaration.
Q_DECLARE_METATYPE(TCommandMode)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Builds an argv with the program's name in front, as ParseCommandLine() gets it from main(). The
// bytes are passed on unconverted, so an argument that is not UTF-8 arrives intact. No null
// pointer ends the array: the count is the only bound. The pointers lead into the caller's list,
// which must outlive the call.
TCommandLine Parse(const QByteArrayList &arguments)
{
    QList<const char *> argv {"listorama"};
    for (const QByteArray &argument : arguments)
        argv.append(argument.constData());
    return ParseCommandLine(int(argv.size()), argv.constData());
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void subfolders_data();
    void subfolders();
    void usageErrors_data();
    void usageErrors();
    void usageTextListsEveryOption();
    void filterOption_data();
    void filterOption();
    void folderArgument_data();
    void folderArgument();
    void progressLine_data();
    void progressLine();
};

void TestCommandLine::options_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<TCommandMode>("mode");
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("printer");

    const auto window = TCommandMode::Window;
    const auto text = TCommandMode::Text;
    QTest::newRow("nothing: the window alone")
        << QByteArrayList {} << window << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("a folder: the window on it")
        << QByteArrayList {"/tmp"} << window << QByteArray("/tmp") << QByteArray() << QByteArray();
    // Both the option and its value have to be stepped over. If just "-display" were, ":3" would
    // become the folder and "/tmp" a second one, which is a usage error.
    QTest::newRow("Qt's -display is left to Qt")
        << QByteArrayList {"-display", ":3", "/tmp"} << window << QByteArray("/tmp") << QByteArray()
        << QByteArray();
    QTest::newRow("--text before the folder") << QByteArrayList {"--text", "/tmp"} << text
                                              << QByteArray("/tmp") << QByteArray() << QByteArray();
    QTest::newRow("--text after the folder") << QByteArrayList {"/tmp", "--text"} << text
                                             << QByteArray("/tmp") << QByteArray() << QByteArray();
    QTest::newRow("--html with -o FILE")
        << QByteArrayList {"--html", "-o", "page.html", "d"} << TCommandMode::Html
        << QByteArray("d") << QByteArray("page.html") << QByteArray();
    // A short option's value may follow its letter directly: what remains of "-oliste.txt" after
    // "-o" is the file name.
    QTest::newRow("-o glued to its value")
        << QByteArrayList {"--text", "-oliste.txt", "d"} << text << QByteArray("d")
        << QByteArray("liste.txt") << QByteArray();
    QTest::newRow("--output=FILE") << QByteArrayList {"--output=l.txt", "--text", "d"} << text
                                   << QByteArray("d") << QByteArray("l.txt") << QByteArray();
    // An option that needs a value takes the next argument whatever it looks like. Here "-x" is
    // the output file, although alone it would be an unknown option.
    QTest::newRow("--output FILE that starts with a dash")
        << QByteArrayList {"--text", "--output", "-x", "d"} << text << QByteArray("d")
        << QByteArray("-x") << QByteArray();
    QTest::newRow("--csv") << QByteArrayList {"--csv", "d"} << TCommandMode::Csv << QByteArray("d")
                           << QByteArray() << QByteArray();
    QTest::newRow("--json with --output")
        << QByteArrayList {"--json", "--output=l.json", "d"} << TCommandMode::Json
        << QByteArray("d") << QByteArray("l.json") << QByteArray();
    QTest::newRow("--markdown with -o")
        << QByteArrayList {"-o", "l.md", "d", "--markdown"} << TCommandMode::Markdown
        << QByteArray("d") << QByteArray("l.md") << QByteArray();
    QTest::newRow("--print on a printer named")
        << QByteArrayList {"--print", "--printer", "PDF", "d"} << TCommandMode::Print
        << QByteArray("d") << QByteArray() << QByteArray("PDF");
    // What follows "--" is a folder even if it looks like an option: the mode stays Text and
    // "--html" becomes the folder's name.
    QTest::newRow("-- ends the options") << QByteArrayList {"--text", "--", "--html"} << text
                                         << QByteArray("--html") << QByteArray() << QByteArray();
    // A single dash is too short to be an option and is taken as a name, like any other argument.
    QTest::newRow("a lone dash is a folder") << QByteArrayList {"--text", "-"} << text
                                             << QByteArray("-") << QByteArray() << QByteArray();
    // A file name on Unix is a string of bytes with no promised encoding. Passing it through
    // QString would replace the byte E9, and the folder could no longer be found.
    QTest::newRow("a folder's bytes that are not UTF-8")
        << QByteArrayList {"--text", "caf\xe9"} << text << QByteArray("caf\xe9") << QByteArray()
        << QByteArray();
    // Help wins over the rest of the line: the unknown option after it is not reported, and no
    // folder is asked for.
    QTest::newRow("--help whatever follows")
        << QByteArrayList {"--help", "--bogus"} << TCommandMode::Help << QByteArray()
        << QByteArray() << QByteArray();
    QTest::newRow("--version") << QByteArrayList {"--version"} << TCommandMode::Version
                               << QByteArray() << QByteArray() << QByteArray();
}

void TestCommandLine::options()
{
    QFETCH(QByteArrayList, arguments);
    const TCommandLine line = Parse(arguments);
    // Checked before the fields, so that a line refused by mistake shows its message instead of a
    // bare difference of modes.
    QVERIFY2(line.usageError.isEmpty(), qPrintable(line.usageError));
    QTEST(line.mode, "mode");
    QTEST(line.folder, "folder");
    QTEST(line.output, "output");
    QTEST(line.printer, "printer");
}

void TestCommandLine::subfolders_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<TCommandMode>("mode");
    QTest::addColumn<bool>("subfolders");
    QTest::newRow("-R before the format")
        << QByteArrayList {"-R", "--text", "d"} << TCommandMode::Text << true;
    QTest::newRow("--recursive after the folder")
        << QByteArrayList {"--html", "d", "--recursive"} << TCommandMode::Html << true;
    // Unlike "-o" or "--printer", this option needs no format beside it: the window can list
    // subfolders too.
    QTest::newRow("-R without a format opens the window")
        << QByteArrayList {"-R", "d"} << TCommandMode::Window << true;
    QTest::newRow("without -R") << QByteArrayList {"--text", "d"} << TCommandMode::Text << false;
    // The same two characters are a folder's name after "--", so the choice stays false.
    QTest::newRow("-R after --, a folder's name")
        << QByteArrayList {"--text", "--", "-R"} << TCommandMode::Text << false;
}

void TestCommandLine::subfolders()
{
    QFETCH(QByteArrayList, arguments);
    const TCommandLine line = Parse(arguments);
    QVERIFY2(line.usageError.isEmpty(), qPrintable(line.usageError));
    QTEST(line.mode, "mode");
    QTEST(line.choice.subfolders, "subfolders");
}

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown option")
        << QByteArrayList {"--bogus", "d"} << "option inconnue « --bogus »";
    // The escape byte is shown as "?" and the rest is kept, so "--", ESC, "[2Jx" reads "--?[2Jx".
    // Printed raw, it would start a control sequence on the user's terminal instead of showing
    // what was typed.
    QTest::newRow("unknown option with a terminal's escape")
        << QByteArrayList {"--\x1b[2Jx"} << "option inconnue « --?[2Jx »";
    QTest::newRow("unknown short option") << QByteArrayList {"-x"} << "option inconnue « -x »";
    // A folder is optional for the window alone; a format has nothing to write without one.
    QTest::newRow("a format without a folder")
        << QByteArrayList {"--text"} << "il manque le dossier à lister";
    // The message names the option in the spelling that was typed, "-o" here and not its long
    // form.
    QTest::newRow("-o without its value")
        << QByteArrayList {"--text", "d", "-o"} << "l'option « -o » demande une valeur";
    QTest::newRow("--printer without its value") << QByteArrayList {"--print", "d", "--printer"}
                                                 << "l'option « --printer » demande une valeur";
    QTest::newRow("two folders") << QByteArrayList {"--text", "a", "b"}
                                 << "un seul dossier peut être listé, pas « a » et « b »";
    // The limit of one folder does not depend on the mode, so it holds without a format as well.
    // The message gives both names in the order of the line.
    QTest::newRow("two folders for the window")
        << QByteArrayList {"a", "b"} << "un seul dossier peut être listé, pas « a » et « b »";
    QTest::newRow("two formats") << QByteArrayList {"--text", "--html", "d"}
                                 << "options incompatibles « --text » et « --html »";
    QTest::newRow("two data formats") << QByteArrayList {"--csv", "d", "--json"}
                                      << "options incompatibles « --csv » et « --json »";
    QTest::newRow("a data format and --print") << QByteArrayList {
        "--markdown", "--print", "d"} << "options incompatibles « --markdown » et « --print »";
    QTest::newRow("--printer with --csv") << QByteArrayList {"--csv", "--printer", "PDF", "d"}
                                          << "options incompatibles « --csv » et « --printer »";
    QTest::newRow("a data format without a folder")
        << QByteArrayList {"--json"} << "il manque le dossier à lister";
    // A format given twice is refused like two different ones, so the rule is one format option
    // per line, not one kind of format.
    QTest::newRow("the same format twice") << QByteArrayList {"--text", "--text", "d"}
                                           << "options incompatibles « --text » et « --text »";
    QTest::newRow("-o with --print") << QByteArrayList {"--print", "-o", "f", "d"}
                                     << "options incompatibles « --print » et « -o »";
    // The option is named without its value, "--output" and not "--output=f". It stands first
    // because it came first on the line; in the row above, "--print" does.
    QTest::newRow("--output before --print") << QByteArrayList {"--output=f", "--print", "d"}
                                             << "options incompatibles « --output » et « --print »";
    QTest::newRow("--printer with --text") << QByteArrayList {"--text", "--printer", "PDF", "d"}
                                           << "options incompatibles « --text » et « --printer »";
    // An output file makes sense for the five formats that write one. Printing is absent from the
    // list because it conflicts with "-o", as the rows above show.
    QTest::newRow("-o without a format")
        << QByteArrayList {"-o", "f", "d"}
        << "l'option « -o » demande « --text », « --html », « --csv », « --json » ou "
           "« --markdown »";
    QTest::newRow("--filter without its value")
        << QByteArrayList {"--text", "d", "--filter"} << "l'option « --filter » demande une valeur";
    // A filter alone is refused even for the window, which otherwise opens without a folder: there
    // would be nothing to apply the patterns to.
    QTest::newRow("--filter without a folder")
        << QByteArrayList {"--filter", "*.pdf"} << "il manque le dossier à lister";
    QTest::newRow("--printer without --print")
        << QByteArrayList {"--printer", "PDF", "d"} << "l'option « --printer » demande « --print »";
}

void TestCommandLine::usageErrors()
{
    QFETCH(QByteArrayList, arguments);
    const TCommandLine line = Parse(arguments);
    // The mode itself tells of the error, replacing a format already read, so a caller that looks
    // at the mode first cannot start a listing from a refused line.
    QCOMPARE(line.mode, TCommandMode::UsageError);
    QTEST(line.usageError, "error");
}

void TestCommandLine::usageTextListsEveryOption()
{
    const QString usage = UsageText();
    // The two spellings of an option are looked for as one piece, so the text must present them
    // side by side and with the name of their value.
    for (const char *option : {"--text", "--html", "--csv", "--json", "--markdown", "--print",
             "-R, --recursive", "-o, --output FICHIER", "--printer NOM", "--filter MOTIFS",
             "--help", "--version", "--"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    // Every line of it French and within a terminal's 80 columns.
    for (const QString &line : usage.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

void TestCommandLine::filterOption_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<TCommandMode>("mode");
    QTest::addColumn<QString>("patterns");

    QTest::newRow("no filter") << QByteArrayList {"--text", "d"} << TCommandMode::Text << "";
    QTest::newRow("patterns after the option")
        << QByteArrayList {"--text", "--filter", "*.pdf;*.od?", "d"} << TCommandMode::Text
        << "*.pdf;*.od?";
    QTest::newRow("patterns after \"=\"")
        << QByteArrayList {"--filter=*.pdf", "--html", "d"} << TCommandMode::Html << "*.pdf";
    // Splitting at the semicolons gives four fields, " *.pdf ", an empty one, " *.od? " and
    // another empty one. Trimming the blanks and dropping the empty fields leaves "*.pdf;*.od?".
    QTest::newRow("blanks and empty fields dropped, as the status text names them")
        << QByteArrayList {"--filter", " *.pdf ;; *.od? ;", "--text", "d"} << TCommandMode::Text
        << "*.pdf;*.od?";
    // An empty value is not a missing one: "--filter=" is accepted and filters nothing, whereas
    // "--filter" at the end of the line is a usage error.
    QTest::newRow("an empty value: every file")
        << QByteArrayList {"--text", "--filter=", "d"} << TCommandMode::Text << "";
    // As with "--output", the argument after the option is its value even when it starts with a
    // dash.
    QTest::newRow("patterns that start with a dash")
        << QByteArrayList {"--text", "--filter", "-*", "d"} << TCommandMode::Text << "-*";
    QTest::newRow("accents") << QByteArrayList {"--text", "--filter", "été*", "d"}
                             << TCommandMode::Text << "été*";
    // A name's bytes that are not UTF-8 show as U+FFFD: the pattern's read alike.
    QTest::newRow("a byte that is not UTF-8") << QByteArrayList {"--text", "--filter", "caf\xe9*",
        "d"} << TCommandMode::Text << "caf\ufffd*";
    QTest::newRow("the window listed that way")
        << QByteArrayList {"--filter", "*.pdf", "d"} << TCommandMode::Window << "*.pdf";
    // A later filter replaces the earlier one and is not added to it. This differs from the
    // formats, where a second one is an error.
    QTest::newRow("the last one given")
        << QByteArrayList {"--filter", "*.a", "--filter", "*.b", "--text", "d"}
        << TCommandMode::Text << "*.b";
}

void TestCommandLine::filterOption()
{
    QFETCH(QByteArrayList, arguments);
    const TCommandLine line = Parse(arguments);
    QVERIFY2(line.usageError.isEmpty(), qPrintable(line.usageError));
    QTEST(line.mode, "mode");
    // The folder is the same in all the rows, so this shows that a pattern was never taken for the
    // folder, nor the folder for a pattern.
    QCOMPARE(line.folder, QByteArray("d"));
    QTEST(line.choice.patterns, "patterns");
    QCOMPARE(line.choice.subfolders, false);
}

void TestCommandLine::folderArgument_data()
{
    QTest::addColumn<QByteArray>("argument");
    // An empty optional means that the argument names no folder of this machine, which is
    // different from a folder that does not exist: the paths here are worked out from their text.
    QTest::addColumn<std::optional<QByteArray>>("folder");

    const QByteArray working = "/home/jean";
    QTest::newRow("absolute path")
        << QByteArray("/srv/data") << std::optional(QByteArray("/srv/data"));
    QTest::newRow("trailing slash")
        << QByteArray("/srv/data/") << std::optional(QByteArray("/srv/data"));
    QTest::newRow("the root") << QByteArray("/") << std::optional(QByteArray("/"));
    QTest::newRow("relative path")
        << QByteArray("Documents/2011") << std::optional(working + "/Documents/2011");
    QTest::newRow("the working folder") << QByteArray(".") << std::optional(working);
    // The dot and the doubled slash vanish and ".." takes back the step before it: a, b, back to
    // a, then c, which gives "/a/c" under the working folder.
    QTest::newRow("dot steps and doubled slashes")
        << QByteArray("./a//b/../c") << std::optional(working + "/a/c");
    // The root is its own parent, so steps above it stay there instead of giving an empty path.
    QTest::newRow("above the root") << QByteArray("/../..") << std::optional(QByteArray("/"));
    QTest::newRow("a byte that is not UTF-8")
        << QByteArray("/srv/caf\xe9") << std::optional(QByteArray("/srv/caf\xe9"));
    // The colon does not make "a" a scheme: without "file:" in front or "://" inside, the argument
    // remains a relative name.
    QTest::newRow("a colon in a relative name")
        << QByteArray("a:b") << std::optional(working + "/a:b");
    // The escapes are decoded to bytes, not to characters: %20 is a blank, and %C3%A9 gives the
    // two bytes that write é in UTF-8.
    QTest::newRow("file URI with escapes")
        << QByteArray("file:///srv/mes%20photos/%C3%A9t%C3%A9")
        << std::optional(QByteArray("/srv/mes photos/\xc3\xa9t\xc3\xa9"));
    // A single E9 is not valid UTF-8, yet it must come through unchanged: the result has to be the
    // same bytes the folder has on disk.
    QTest::newRow("file URI of a byte that is not UTF-8")
        << QByteArray("file:///srv/caf%E9") << std::optional(QByteArray("/srv/caf\xe9"));
    QTest::newRow("file URI of localhost")
        << QByteArray("file://localhost/srv") << std::optional(QByteArray("/srv"));
    // The scheme and the host of a URI are compared without regard to case; the path after them
    // keeps its own.
    QTest::newRow("file URI in capitals")
        << QByteArray("FILE://LocalHost/srv") << std::optional(QByteArray("/srv"));
    QTest::newRow("file URI without authority")
        << QByteArray("file:/srv/data") << std::optional(QByteArray("/srv/data"));
    QTest::newRow("an escaped slash is a slash")
        << QByteArray("file:///srv%2Fdata") << std::optional(QByteArray("/srv/data"));
    // A folder on another host cannot be reached by a local path. Dropping the host and answering
    // "/srv" would list a different folder than the one asked for.
    QTest::newRow("file URI of another host")
        << QByteArray("file://serveur/srv") << std::optional<QByteArray>();
    QTest::newRow("another scheme")
        << QByteArray("smb://serveur/partage") << std::optional<QByteArray>();
    // Decoded, the path would hold a NUL byte, at which system calls stop reading: "/srv" would be
    // opened in place of what was written. The argument is refused instead.
    QTest::newRow("an escaped NUL ends no path")
        << QByteArray("file:///srv%00/etc") << std::optional<QByteArray>();
}

void TestCommandLine::folderArgument()
{
    QFETCH(QByteArray, argument);
    QTEST(FolderArgument(argument, "/home/jean"), "folder");
}

using Steps = QList<std::pair<qint64, int>>; // at that millisecond, that many files read
// Needed for the steps column of the progress table, as for the other types above.
Q_DECLARE_METATYPE(Steps)

void TestCommandLine::progressLine_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArray>("written"); // the erasing sequence written as "|"

    // 999 is the last millisecond before the line may appear. As nothing was shown, nothing is
    // erased at the end either, so the output stays empty.
    QTest::newRow("a listing within its first second shows nothing")
        << Steps {{0, 0}, {400, 5000}, {999, 9000}} << QByteArray();
    // The call at 500 ms is too early. Those at 1000 and 1300 ms each erase the line and write
    // their count, and the last mark is the final erasing.
    QTest::newRow("then the count, rewritten in place, and erased at the end")
        << Steps {{500, 10}, {1000, 20}, {1300, 30}}
        << QByteArray("|Lecture en cours : 20 fichier(s)…|Lecture en cours : 30 fichier(s)…|");
    // Writes are at least 250 ms apart, and exactly 250 is enough: 1000, 1250 and 1500 pass. The
    // calls at 1100 and 1200 come too soon, and so does 1499, just 249 after the last write.
    QTest::newRow("at most four times a second")
        << Steps {{1000, 1}, {1100, 2}, {1200, 3}, {1250, 4}, {1499, 5}, {1500, 6}}
        << QByteArray("|Lecture en cours : 1 fichier(s)…|Lecture en cours : 4 fichier(s)…"
                      "|Lecture en cours : 6 fichier(s)…|");
    // At 1500 ms the interval has long passed, but the count is still 7, so the line is left
    // alone; 8 is written at 2000 ms.
    QTest::newRow("a count that has not changed is not written again")
        << Steps {{1000, 7}, {1500, 7}, {2000, 8}}
        << QByteArray("|Lecture en cours : 7 fichier(s)…|Lecture en cours : 8 fichier(s)…|");
}

void TestCommandLine::progressLine()
{
    QFETCH(Steps, steps);
    // The clock is a plain variable that the line reads through a lambda, so the timing is exact
    // and the test never waits.
    qint64 now = 0;
    QByteArray written;
    {
        // The inner block decides when the line is destroyed. The loop just calls show(), so the
        // closing erasure in the expected text comes from the destructor and has to happen before
        // the comparison. Both lambdas hold references, hence the clock and the buffer are
        // declared outside and outlive the line.
        TProgressLine line(
            [&written](QByteArrayView bytes) { written += bytes; }, [&now] { return now; });
        for (const auto &[at, files] : steps) {
            // The time is set before the call, because show() reads the clock to decide whether it
            // may write.
            now = at;
            line.show(files);
        }
    }
    // A carriage return followed by the terminal's "clear to the end of the line" sequence is
    // turned into one visible mark, which keeps the table readable.
    QTEST(written.replace("\r\x1b[K", "|"), "written");
}

// No application object is created, so what is tested here has to work from its arguments alone,
// as it must when the command line is read before there is one.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
