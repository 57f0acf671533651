#include "tcommandline.h"

#include "displayname.h"
#include "tnamepatterns.h"

#include <QByteArrayView>
#include <QStringList>

namespace {

// Reads one command line: the state its options change as they come. The usage errors show
// arguments as names are shown, a control character as "?", never sent to the terminal.
class Reader
{
public:
    TCommandLine line;
    int formatAt = -1; // where the format option and -o stood, for the order of their names
    int outputAt = -1;
    int at = 0;

    bool failed() const { return line.mode == TCommandMode::UsageError; }
    void fail(const QString &text)
    {
        if (failed())
            return;
        line.mode = TCommandMode::UsageError;
        line.usageError = text;
    }
    void incompatible(QByteArrayView first, QByteArrayView second)
    {
        fail(QStringLiteral("options incompatibles « %1 » et « %2 »")
                 .arg(DisplayName(first), DisplayName(second)));
    }
};

// The formats whose bytes go to standard output or to -o's file.
bool WritesOutput(TCommandMode mode)
{
    return mode == TCommandMode::Text || mode == TCommandMode::Html || mode == TCommandMode::Csv
        || mode == TCommandMode::Json || mode == TCommandMode::Markdown;
}

bool IsFormat(TCommandMode mode)
{
    return WritesOutput(mode) || mode == TCommandMode::Print;
}

template<TCommandMode mode> void SetFormat(Reader &reader, QByteArrayView typed, const QByteArray &)
{
    if (IsFormat(reader.line.mode))
        return reader.incompatible(reader.line.formatOption, typed);
    reader.line.mode = mode;
    reader.line.formatOption = typed.toByteArray();
    reader.formatAt = reader.at;
}

void SetOutput(Reader &reader, QByteArrayView typed, const QByteArray &value)
{
    reader.line.output = value;
    reader.line.outputOption = typed.toByteArray();
    reader.outputAt = reader.at;
}

void ListSubfolders(Reader &reader, QByteArrayView, const QByteArray &)
{
    reader.line.choice.subfolders = true;
}

void SetPrinter(Reader &reader, QByteArrayView typed, const QByteArray &value)
{
    reader.line.printer = value;
    reader.line.printerOption = typed.toByteArray();
}

// The patterns are text, matched on names as the list shows them: bytes that are not UTF-8
// read as the names' own do, U+FFFD.
void SetFilter(Reader &reader, QByteArrayView typed, const QByteArray &value)
{
    reader.line.choice.patterns = TNamePatterns::normalized(QString::fromUtf8(value));
    reader.line.filterOption = typed.toByteArray();
}

template<TCommandMode mode> void Answer(Reader &reader, QByteArrayView, const QByteArray &)
{
    reader.line.mode = mode;
}

// Qt's own, for the window: left in argv, where the application object takes it.
void LeaveToQt(Reader &, QByteArrayView, const QByteArray &) { }

struct Option
{
    const char *longName;
    const char *shortName; // nullptr where there is none
    const char *valueName; // nullptr for an option without a value
    const char *help;
    void (*apply)(Reader &reader, QByteArrayView typed, const QByteArray &value);
};

// Every option, in the order --help lists them. A list format is one line here and a mode
// for its writer.
const Option Options[] = {
    {"--text", nullptr, nullptr, "écrit le texte à colonnes d'« Enregistrer »",
        SetFormat<TCommandMode::Text>},
    {"--html", nullptr, nullptr, "écrit la page HTML d'« Exporter »",
        SetFormat<TCommandMode::Html>},
    {"--csv", nullptr, nullptr, "écrit le tableau CSV d'« Exporter », pour un tableur",
        SetFormat<TCommandMode::Csv>},
    {"--json", nullptr, nullptr, "écrit les données JSON d'« Exporter »",
        SetFormat<TCommandMode::Json>},
    {"--markdown", nullptr, nullptr, "écrit le tableau Markdown d'« Exporter »",
        SetFormat<TCommandMode::Markdown>},
    {"--print", nullptr, nullptr, "imprime le rapport d'« Imprimer »",
        SetFormat<TCommandMode::Print>},
    {"--recursive", "-R", nullptr, "liste aussi les fichiers des sous-dossiers", ListSubfolders},
    {"--output", "-o", "FICHIER", "écrit dans FICHIER, pas sur la sortie standard", SetOutput},
    {"--printer", nullptr, "NOM", "imprime sur NOM, pas sur l'imprimante par défaut", SetPrinter},
    {"--filter", nullptr, "MOTIFS", "ne liste que les fichiers dont le nom répond à MOTIFS",
        SetFilter},
    {"--display", "-display", "AFFICHAGE", "ouvre la fenêtre sur l'affichage X AFFICHAGE",
        LeaveToQt},
    {"--help", nullptr, nullptr, "affiche cette aide et s'arrête", Answer<TCommandMode::Help>},
    {"--version", nullptr, nullptr, "affiche la version et s'arrête",
        Answer<TCommandMode::Version>},
};

// The options of the formats that write an output, as the usage texts name them: "« --text »,
// « --html » ou « --csv »". Read from the table, where a new format is one line.
QString OutputFormatNames(const QString &quoted)
{
    QStringList names;
    for (const Option &option : Options) {
        Reader probe;
        if (!option.valueName)
            option.apply(probe, option.longName, QByteArray());
        if (WritesOutput(probe.line.mode))
            names.append(quoted.arg(QLatin1String(option.longName)));
    }
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" ou ") + last;
}

// The option an argument names, and where its glued value starts (0 for none).
const Option *FindOption(QByteArrayView argument, qsizetype *valueAt)
{
    *valueAt = 0;
    for (const Option &option : Options) {
        const QByteArrayView name(option.longName);
        if (argument == name)
            return &option;
        if (option.valueName && argument.startsWith(name) && argument.size() > name.size()
            && argument.at(name.size()) == '=' && name.startsWith("--")) {
            *valueAt = name.size() + 1;
            return &option;
        }
        if (!option.shortName)
            continue;
        const QByteArrayView shortName(option.shortName);
        if (argument == shortName)
            return &option;
        if (option.valueName && argument.startsWith(shortName)) {
            *valueAt = shortName.size();
            return &option;
        }
    }
    return nullptr;
}

void TakeFolder(Reader &reader, QByteArrayView argument)
{
    if (!reader.line.folder.isEmpty())
        return reader.fail(QStringLiteral("un seul dossier peut être listé, pas « %1 » et « %2 »")
                               .arg(DisplayName(reader.line.folder), DisplayName(argument)));
    reader.line.folder = argument.toByteArray();
}

void TakeOption(Reader &reader, int argc, const char *const *argv)
{
    const QByteArrayView argument(argv[reader.at]);
    qsizetype valueAt = 0;
    const Option *option = FindOption(argument, &valueAt);
    if (!option)
        return reader.fail(QStringLiteral("option inconnue « %1 »").arg(DisplayName(argument)));
    const QByteArrayView typed = valueAt
        ? argument.first(valueAt).chopped(argument.at(valueAt - 1) == '=' ? 1 : 0)
        : argument;
    QByteArray value;
    if (valueAt) {
        value = argument.sliced(valueAt).toByteArray();
    } else if (option->valueName) {
        if (reader.at + 1 >= argc)
            return reader.fail(
                QStringLiteral("l'option « %1 » demande une valeur").arg(DisplayName(typed)));
        value = QByteArray(argv[++reader.at]);
    }
    option->apply(reader, typed, value);
}

// What the options say together, once all are read.
void CheckTogether(Reader &reader)
{
    TCommandLine &line = reader.line;
    if (reader.failed() || line.mode == TCommandMode::Help || line.mode == TCommandMode::Version)
        return;
    if (!line.outputOption.isEmpty() && line.mode == TCommandMode::Print) {
        if (reader.outputAt < reader.formatAt)
            return reader.incompatible(line.outputOption, line.formatOption);
        return reader.incompatible(line.formatOption, line.outputOption);
    }
    if (!line.printerOption.isEmpty() && IsFormat(line.mode) && line.mode != TCommandMode::Print)
        return reader.incompatible(line.formatOption, line.printerOption);
    if (!line.outputOption.isEmpty() && !IsFormat(line.mode))
        return reader.fail(
            QStringLiteral("l'option « %1 » demande %2")
                .arg(DisplayName(line.outputOption), OutputFormatNames(QStringLiteral("« %1 »"))));
    if (!line.printerOption.isEmpty() && !IsFormat(line.mode))
        return reader.fail(QStringLiteral("l'option « %1 » demande « --print »")
                               .arg(DisplayName(line.printerOption)));
    // A filter is for a listing: without a folder the window would list nothing by it.
    if ((IsFormat(line.mode) || !line.filterOption.isEmpty()) && line.folder.isEmpty())
        reader.fail(QStringLiteral("il manque le dossier à lister"));
}

} // namespace

TCommandLine ParseCommandLine(int argc, const char *const *argv)
{
    Reader reader;
    bool options = true;
    for (reader.at = 1; reader.at < argc && !reader.failed(); ++reader.at) {
        const QByteArrayView argument(argv[reader.at]);
        if (reader.line.mode == TCommandMode::Help || reader.line.mode == TCommandMode::Version)
            break;
        if (options && argument == "--")
            options = false;
        else if (options && argument.size() > 1 && argument.startsWith('-'))
            TakeOption(reader, argc, argv);
        else
            TakeFolder(reader, argument);
    }
    CheckTogether(reader);
    return reader.line;
}

QString UsageText()
{
    QString text = QStringLiteral(
        "Utilisation : listorama [-R] [--filter MOTIFS] [DOSSIER]\n"
        "         ou : listorama FORMAT [-R] [--filter MOTIFS] [-o FICHIER] DOSSIER\n"
        "         ou : listorama --print [-R] [--filter MOTIFS] [--printer NOM] DOSSIER\n"
        "Sans format, ouvre la fenêtre de LISTORAMA, sur DOSSIER s'il est donné.\n"
        "Avec un format, liste DOSSIER sans fenêtre ni affichage graphique.\n"
        "FORMAT est %1.\n"
        "DOSSIER est un chemin ou une adresse file://.\n"
        "MOTIFS sont des jokers du shell (*, ?, [...]) séparés par « ; »,\n"
        "majuscules et minuscules confondues : « *.pdf;*.od? ».\n\n"
        "Options :\n")
                       .arg(OutputFormatNames(QStringLiteral("%1")));
    for (const Option &option : Options) {
        QString name = QString::fromLatin1(option.longName);
        if (option.shortName)
            name = QString::fromLatin1(option.shortName) + QStringLiteral(", ") + name;
        if (option.valueName)
            name += QLatin1Char(' ') + QString::fromLatin1(option.valueName);
        // A name too long for its column has its text on the next line, in the column.
        if (name.size() > 24)
            name += QStringLiteral("\n") + QString(26, QLatin1Char(' '));
        text += QStringLiteral("  %1 %2\n").arg(name, -24).arg(QString::fromUtf8(option.help));
    }
    text += QStringLiteral(
        "  --                       termine les options : ce qui suit est le dossier\n\n"
        "État de sortie :\n"
        "  0  la liste est faite ;\n"
        "  1  la liste est faite, mais des fichiers n'ont pas pu être lus ;\n"
        "  2  rien n'est fait : erreur d'utilisation, dossier illisible, écriture\n"
        "     ou impression échouée.\n");
    return text;
}
