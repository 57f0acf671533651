#include "tfiletypes.h"

#include "displayname.h"

#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fnmatch.h>
#include <string_view>

namespace {

const QString PlainFileName = QStringLiteral("Fichier");
const QString FallbackIcon = QStringLiteral(":/toolkit/fichier.svg");
const QByteArray NoGlobs = QByteArrayLiteral("__NOGLOBS__");

// The dot that starts a name's extension, or null where it has none: a leading dot marks a
// hidden file, not an extension, and a trailing one gives none either.
const char *ExtensionDot(const char *name, int length)
{
    const char *dot = static_cast<const char *>(memrchr(name, '.', std::size_t(length)));
    return dot && dot != name && dot != name + length - 1 ? dot : nullptr;
}

// A name that gives no type but has an extension reads "Fichier XYZ", as the file lists of the
// original platform read.
QString UnknownTypeName(const char *dot, const char *end)
{
    const QByteArray extension(dot + 1, int(end - dot - 1));
    return PlainFileName + QLatin1Char(' ') + DisplayName(extension).toUpper();
}

// The type's comment in the locale's language; the glob list's name where the database gives
// none.
QString TypeComment(const QString &mimeType)
{
    const QString comment = QMimeDatabase().mimeTypeForName(mimeType).comment();
    return comment.isEmpty() ? mimeType : comment;
}

bool IsWildcard(char c)
{
    return c == '*' || c == '?' || c == '[';
}

bool HasWildcard(const QByteArray &text)
{
    return std::any_of(text.begin(), text.end(), IsWildcard);
}

// Glob lists hold ASCII patterns; a name is folded the same way, byte by byte.
void FoldCase(const char *name, int length, char *lower)
{
    for (int i = 0; i < length; ++i)
        lower[i] = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
    lower[length] = '\0';
}

// The longest run of the pattern's characters that stand for themselves.
QByteArray LongestLiteral(const QByteArray &pattern)
{
    QByteArray longest;
    QByteArray run;
    for (int i = 0; i < pattern.size(); ++i) {
        if (IsWildcard(pattern.at(i))) {
            if (pattern.at(i) == '[')
                i = std::max(i, int(pattern.indexOf(']', i + 1)));
            run.clear();
            continue;
        }
        run += pattern.at(i);
        if (run.size() > longest.size())
            longest = run;
    }
    return longest;
}

// The characters that start every name the pattern matches: its plain characters before the
// first wildcard or escape.
QByteArray LeadingLiteral(const QByteArray &pattern)
{
    const auto plain = std::find_if(
        pattern.begin(), pattern.end(), [](char c) { return IsWildcard(c) || c == '\\'; });
    return QByteArray(pattern.constData(), int(plain - pattern.begin()));
}

std::string_view Text(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

QByteArray View(const char *text, int length)
{
    return QByteArray::fromRawData(text, length);
}

QIcon TypeIcon(const QMimeType &type)
{
    for (const QString &name : {type.iconName(), type.genericIconName()}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return QIcon(FallbackIcon);
}

} // namespace

void TFileTypes::Match::consider(const Rule &candidate, int patternLength, const QStringList &types)
{
    // The heavier rule wins, then the longer pattern, then the first type by name, as the
    // MIME database itself decides.
    const bool better = rule.type < 0 || candidate.weight > rule.weight
        || (candidate.weight == rule.weight
            && (patternLength > length
                || (patternLength == length && types.at(candidate.type) < types.at(rule.type))));
    if (better) {
        rule = candidate;
        length = patternLength;
    }
}

TFileTypes::TFileTypes()
{
    QStringList closedTypes;
    std::vector<Entry> entries;
    const QStringList files = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"));
    for (const QString &file : files)
        readGlobList(file, closedTypes, entries);
    // A pattern listed for a type both with and without the case flag keeps the flag, as the
    // database's compiled cache does.
    QSet<QByteArray> flagged;
    for (const Entry &entry : entries) {
        if (entry.caseSensitive)
            flagged.insert(entry.mimeType.toLatin1() + ':' + entry.pattern);
    }
    for (const Entry &entry : entries) {
        if (entry.caseSensitive
            || !flagged.contains(entry.mimeType.toLatin1() + ':' + entry.pattern))
            addRule(entry.weight, entry.mimeType, entry.pattern, entry.caseSensitive);
    }
    std::sort(m_suffixLengths.begin(), m_suffixLengths.end());
    m_suffixLengths.erase(
        std::unique(m_suffixLengths.begin(), m_suffixLengths.end()), m_suffixLengths.end());
    m_types.resize(std::size_t(m_mimeTypes.size()));
}

void TFileTypes::readGlobList(
    const QString &path, QStringList &closedTypes, std::vector<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QStringList closedHere;
    while (!file.atEnd()) {
        // weight:type:pattern[:flags], the heavier first.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() < 3)
            continue;
        const QString type = QString::fromLatin1(fields.at(1));
        if (closedTypes.contains(type))
            continue;
        if (fields.at(2) == NoGlobs) {
            // A folder read earlier (the user's) replaces the patterns of later ones.
            closedHere.append(type);
            continue;
        }
        const bool caseSensitive = fields.size() > 3 && fields.at(3).split(',').contains("cs");
        entries.push_back({fields.at(0).toInt(), type, fields.at(2), caseSensitive});
    }
    closedTypes += closedHere;
}

int TFileTypes::typeIndex(const QString &mimeType)
{
    const auto known = m_indexOfType.constFind(mimeType);
    if (known != m_indexOfType.constEnd())
        return *known;
    m_mimeTypes.append(mimeType);
    m_indexOfType.insert(mimeType, int(m_mimeTypes.size()) - 1);
    return int(m_mimeTypes.size()) - 1;
}

void TFileTypes::addRule(
    int weight, const QString &mimeType, const QByteArray &pattern, bool caseSensitive)
{
    const Rule rule {weight, typeIndex(mimeType)};
    const auto keep = [this, &rule](QHash<QByteArray, Rule> &table, const QByteArray &key) {
        Match match {table.value(key), 0};
        match.consider(rule, 0, m_mimeTypes);
        table.insert(key, match.rule);
    };
    const QByteArray rest = pattern.mid(1);
    if (!HasWildcard(pattern)) {
        const QByteArray literal = caseSensitive ? pattern : pattern.toLower();
        keep(caseSensitive ? m_literals : m_lowerLiterals, literal);
        m_literalMarks.set(LiteralMark(literal.constData(), int(literal.size())));
    } else if (pattern.startsWith('*') && !HasWildcard(rest)) {
        const QByteArray suffix = caseSensitive ? rest : rest.toLower();
        keep(caseSensitive ? m_suffixes : m_lowerSuffixes, suffix);
        if (!rest.startsWith('.')) {
            m_suffixLengths.push_back(int(rest.size()));
            m_suffixEnds.set(suffix.isEmpty() ? AnyEnd : uchar(suffix.back()));
        }
    } else {
        const QByteArray folded = caseSensitive ? pattern : pattern.toLower();
        m_globs.push_back(
            {folded, LongestLiteral(folded), LeadingLiteral(folded), caseSensitive, rule});
    }
}

void TFileTypes::matchLiterals(const QByteArray &name, const QByteArray &lower, Match &match) const
{
    const auto exact = m_literals.constFind(name);
    if (exact != m_literals.constEnd())
        match.consider(*exact, int(name.size()), m_mimeTypes);
    const auto folded = m_lowerLiterals.constFind(lower);
    if (folded != m_lowerLiterals.constEnd())
        match.consider(*folded, int(name.size()), m_mimeTypes);
}

void TFileTypes::matchSuffixes(
    const QHash<QByteArray, Rule> &suffixes, const QByteArray &name, Match &match) const
{
    const auto consider = [&](int from) {
        const auto found
            = suffixes.constFind(View(name.constData() + from, int(name.size()) - from));
        if (found != suffixes.constEnd())
            match.consider(*found, int(name.size()) - from + 1, m_mimeTypes);
    };
    for (int at = 0; at < name.size(); ++at) {
        if (name.at(at) == '.')
            consider(at);
    }
    // The suffixes that start with a dot were all met above.
    if (!m_suffixEnds.test(AnyEnd) && (name.isEmpty() || !m_suffixEnds.test(uchar(name.back()))))
        return;
    for (int length : m_suffixLengths) {
        if (length <= name.size())
            consider(int(name.size()) - length);
    }
}

std::size_t TFileTypes::LiteralMark(const char *name, int length)
{
    if (length <= 0)
        return 0;
    const auto first = std::size_t(uchar(name[0]));
    const auto last = std::size_t(uchar(name[length - 1]));
    return (std::size_t(length) * 131 + first * 31 + last) % 4096;
}

// False where the name, as given or folded, can be no literal name of the tables.
bool TFileTypes::mayBeLiteral(const char *name, const char *lower, int length) const
{
    return length > 0
        && (m_literalMarks.test(LiteralMark(name, length))
            || m_literalMarks.test(LiteralMark(lower, length)));
}

void TFileTypes::matchGlobs(const char *name, const char *lower, int length, Match &match) const
{
    for (const Glob &glob : m_globs) {
        const std::string_view text(glob.caseSensitive ? name : lower, std::size_t(length));
        // A name starts with a pattern's leading plain characters and holds every plain run of
        // it: most names fail that first. Looked for by their first character, as short runs
        // are found fastest (memmem took a listing of names without extension 4 % of its
        // processor time, perf over bench_scan --list).
        if (text.substr(0, std::size_t(glob.head.size())) == Text(glob.head)
            && text.find(Text(glob.literal)) != std::string_view::npos
            && fnmatch(glob.pattern.constData(), text.data(), 0) == 0)
            match.consider(glob.rule, int(glob.pattern.size()), m_mimeTypes);
    }
}

int TFileTypes::matchingType(const char *name, int length) const
{
    char lower[NAME_MAX + 1];
    if (length > NAME_MAX)
        return -1;
    FoldCase(name, length, lower);
    const QByteArray exact = View(name, length);
    const QByteArray folded = View(lower, length);
    // Literal names first; then the suffixes, those of any case before the exact ones; then
    // the other patterns: each step only when the ones before it found nothing.
    Match match;
    if (mayBeLiteral(name, lower, length))
        matchLiterals(exact, folded, match);
    if (match.rule.type < 0)
        matchSuffixes(m_lowerSuffixes, folded, match);
    if (match.rule.type < 0)
        matchSuffixes(m_suffixes, exact, match);
    if (match.rule.type < 0)
        matchGlobs(name, lower, length, match);
    return match.rule.type;
}

QString TFileTypes::mimeTypeOf(const char *name, int length) const
{
    const int type = matchingType(name, length);
    return type < 0 ? QString() : m_mimeTypes.at(type);
}

const TFileType &TFileTypes::typeOf(const char *name, int length)
{
    return matchedType(matchingType(name, length), name, length);
}

const TFileType &TFileTypes::matchedType(int type, const char *name, int length)
{
    return type < 0 ? unnamedType(name, length) : namedType(type);
}

const TFileType &TFileTypes::namedType(int type)
{
    std::optional<TFileType> &known = m_types[std::size_t(type)];
    if (!known) {
        const QMimeType mime = QMimeDatabase().mimeTypeForName(m_mimeTypes.at(type));
        known = TFileType {TypeComment(m_mimeTypes.at(type)), TypeIcon(mime)};
    }
    return *known;
}

const TFileType &TFileTypes::unnamedType(const char *name, int length)
{
    const char *dot = ExtensionDot(name, length);
    if (!m_plainFile) {
        const QMimeType unknown
            = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
        m_plainFile = TFileType {PlainFileName, TypeIcon(unknown)};
    }
    if (!dot)
        return *m_plainFile;
    const QByteArray extension(dot + 1, int(name + length - dot - 1));
    auto known = m_unknownExtensions.find(extension);
    if (known == m_unknownExtensions.end())
        known = m_unknownExtensions.insert(
            extension, TFileType {UnknownTypeName(dot, name + length), m_plainFile->Icon});
    return *known;
}

QString TFileTypes::typeName(const char *name, int length) const
{
    return typeName(matchingType(name, length), name, length);
}

QString TFileTypes::typeName(int type, const char *name, int length) const
{
    if (type >= 0) {
        const std::lock_guard<std::mutex> lock(m_commentsLock);
        m_comments.resize(std::size_t(m_mimeTypes.size()));
        QString &comment = m_comments[std::size_t(type)];
        if (comment.isNull())
            comment = TypeComment(m_mimeTypes.at(type));
        return comment;
    }
    const char *dot = ExtensionDot(name, length);
    return dot ? UnknownTypeName(dot, name + length) : PlainFileName;
}

QByteArrayView TFileTypes::Extension(const char *name, int length)
{
    const char *dot = ExtensionDot(name, length);
    return dot ? QByteArrayView(dot + 1, name + length - dot - 1) : QByteArrayView();
}
