#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <bitset>
#include <mutex>
#include <optional>
#include <vector>

// What a file's name says of it: the type name shown in the list and the small icon.
struct TFileType
{
    QString Name;
    QIcon Icon;
};

// The file types that names give under the freedesktop MIME rules (extensions, literal names
// such as "Makefile", a few other patterns), read once from the MIME database's glob lists
// into hash tables, so that the type of a name costs a few look-ups. No file is ever read.
// QMimeDatabase tries every pattern in turn: through mimeTypeForFile(MatchExtension), typing
// the names of bench_scan's "mixte" folder takes longer than `ls -l` takes to list it, through
// these tables a small share of that, their building included (docs/performance.md).
class TFileTypes
{
public:
    // Reads the glob lists of every MIME folder of the system, the user's first.
    TFileTypes();

    // The type of a file of that name (nul-terminated bytes, as the file system spells it).
    const TFileType &typeOf(const char *name, int length);
    // The type name alone, made without icons, so that any thread may ask for it.
    QString typeName(const char *name, int length) const;
    // The type name of a name that matchingType matched to that type (-1: none). A type's
    // comment is asked of the MIME database once, whichever thread asks.
    QString typeName(int type, const char *name, int length) const;
    // The extension of a name, without its dot; empty where it has none.
    static QByteArrayView Extension(const char *name, int length);
    // The first half of typeOf, which reads the tables only, so that several threads may ask
    // at once: the index of the MIME type the name gives, or -1 when it gives none.
    int matchingType(const char *name, int length) const;
    // The second half, on the interface thread (it makes icons): the type of that match.
    const TFileType &matchedType(int type, const char *name, int length);
    // The MIME type that the name gives; empty when it gives none.
    QString mimeTypeOf(const char *name, int length) const;

private:
    struct Rule
    {
        int weight = 0;
        int type = -1; // index into m_mimeTypes
    };
    struct Glob
    {
        QByteArray pattern;
        QByteArray literal; // the pattern's longest run of plain characters
        QByteArray head; // its plain characters before the first wildcard
        bool caseSensitive = false;
        Rule rule;
    };
    struct Entry
    {
        int weight;
        QString mimeType;
        QByteArray pattern;
        bool caseSensitive;
    };
    struct Match
    {
        Rule rule;
        int length = 0;
        void consider(const Rule &candidate, int patternLength, const QStringList &types);
    };

    static void readGlobList(
        const QString &file, QStringList &closedTypes, std::vector<Entry> &entries);
    void addRule(
        int weight, const QString &mimeType, const QByteArray &pattern, bool caseSensitive);
    int typeIndex(const QString &mimeType);
    void matchLiterals(const QByteArray &name, const QByteArray &lower, Match &match) const;
    void matchSuffixes(
        const QHash<QByteArray, Rule> &suffixes, const QByteArray &name, Match &match) const;
    void matchGlobs(const char *name, const char *lower, int length, Match &match) const;
    const TFileType &namedType(int type);
    const TFileType &unnamedType(const char *name, int length);
    bool mayBeLiteral(const char *name, const char *lower, int length) const;
    static std::size_t LiteralMark(const char *name, int length);

    QStringList m_mimeTypes;
    QHash<QString, int> m_indexOfType; // into m_mimeTypes
    QHash<QByteArray, Rule> m_literals; // names matched exactly
    QHash<QByteArray, Rule> m_lowerLiterals; // names matched in any letter case
    QHash<QByteArray, Rule> m_suffixes; // "*.C": matched exactly
    QHash<QByteArray, Rule> m_lowerSuffixes; // "*.txt": matched in any letter case
    std::vector<int> m_suffixLengths; // of the suffixes not starting with "."
    // The last bytes of the suffixes not starting with ".", and AnyEnd for "*" alone; no name
    // ends with a nul.
    static constexpr std::size_t AnyEnd = 0;
    std::bitset<256> m_suffixEnds;
    // A literal name's length, first and last bytes, each name marking one bit, so that most
    // names are known to be none without hashing them twice (perf over bench_scan --list).
    std::bitset<4096> m_literalMarks;
    std::vector<Glob> m_globs; // the few other patterns
    std::vector<std::optional<TFileType>> m_types; // by type index, made when first met
    QHash<QByteArray, TFileType> m_unknownExtensions; // "Fichier XYZ", by extension bytes
    // The comments by type index, null until asked: the database's lock and the comment's
    // look-up took each worker of every listing a few milliseconds for a folder of twenty types.
    mutable std::mutex m_commentsLock;
    mutable std::vector<QString> m_comments;
    std::optional<TFileType> m_plainFile; // "Fichier"
};
