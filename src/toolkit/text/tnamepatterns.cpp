#include "tnamepatterns.h"

#include "characters.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>
#include <string_view>

namespace {

// Characters below the first combining accent are never changed by composition: most names
// are compared without being copied.
constexpr char16_t FirstComposing = 0x0300;

// The text's code points in composed form, appended to out.
template<typename Container> void AppendCodePoints(QStringView text, Container &out)
{
    const bool composable = std::any_of(
        text.begin(), text.end(), [](QChar c) { return c.unicode() >= FirstComposing; });
    QString composed;
    if (composable) {
        composed = text.toString().normalized(QString::NormalizationForm_C);
        text = composed;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
}

char32_t Folded(char32_t c)
{
    return QChar::toCaseFolded(c);
}

using ClassTest = bool (*)(char32_t c);

bool IsDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t';
}

bool HasCase(char32_t c)
{
    return QChar::isLower(c) || QChar::isUpper(c) || QChar::isTitleCase(c);
}

// The POSIX classes of a set ("[[:digit:]]"), as the shell has them in a UTF-8 locale; letter
// case being ignored, "upper" and "lower" take a letter of either case. An unknown name takes
// nothing.
ClassTest ClassNamed(std::u32string_view name)
{
    static const std::pair<std::u32string_view, ClassTest> classes[] = {
        {U"alnum", [](char32_t c) { return QChar::isLetter(c) || IsDigit(c); }},
        {U"alpha", [](char32_t c) { return QChar::isLetter(c); }},
        {U"blank", IsBlank},
        {U"cntrl", IsControl},
        {U"digit", IsDigit},
        {U"graph", [](char32_t c) { return QChar::isPrint(c) && !QChar::isSpace(c); }},
        {U"lower", HasCase},
        {U"print", [](char32_t c) { return QChar::isPrint(c); }},
        {U"punct", [](char32_t c) { return QChar::isPunct(c) || QChar::isSymbol(c); }},
        {U"space", [](char32_t c) { return QChar::isSpace(c); }},
        {U"upper", HasCase},
        {U"xdigit",
            [](char32_t c) { return IsDigit(c) || (Folded(c) >= U'a' && Folded(c) <= U'f'); }},
    };
    for (const auto &[known, test] : classes) {
        if (known == name)
            return test;
    }
    return [](char32_t) { return false; };
}

// Class names are short: a ":]" further on closes no class, and a pattern of many "[:" is read in
// steps bounded by its length.
constexpr std::size_t LongestClassName = 16;

// Where the class that starts at a set's "[:" ends: just past its ":]"; 0 where it is no class.
std::size_t ClassEnd(const std::vector<char32_t> &pattern, std::size_t at)
{
    if (at + 1 >= pattern.size() || pattern[at] != U'[' || pattern[at + 1] != U':')
        return 0;
    const std::size_t last = std::min(pattern.size() - 1, at + 2 + LongestClassName);
    for (std::size_t i = at + 2; i < last; ++i) {
        if (pattern[i] == U':' && pattern[i + 1] == U']')
            return i + 2;
        if (pattern[i] == U']')
            return 0;
    }
    return 0;
}

QList<QStringView> Fields(QStringView patterns)
{
    QList<QStringView> fields;
    for (QStringView field : patterns.split(QLatin1Char(';'))) {
        field = field.trimmed();
        if (!field.isEmpty())
            fields.append(field);
    }
    return fields;
}

} // namespace

bool TNamePatterns::Set::contains(char32_t c) const
{
    const char32_t folded = Folded(c);
    // A range in either letter case takes the name's character in either: "[A-Z]" takes "a".
    const char32_t cases[] = {c, folded, QChar::toLower(c), QChar::toUpper(c)};
    const bool in = std::find(characters.begin(), characters.end(), folded) != characters.end()
        || std::any_of(ranges.begin(), ranges.end(),
            [&cases](const Range &range) {
                return std::any_of(std::begin(cases), std::end(cases),
                    [&range](char32_t one) { return range.first <= one && one <= range.last; });
            })
        || std::any_of(classes.begin(), classes.end(), [c](Class test) { return test(c); });
    return in != negated;
}

TNamePatterns::TNamePatterns(QStringView patterns)
{
    for (QStringView field : Fields(patterns))
        add(field);
}

TNamePatterns::TNamePatterns(const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        const QStringView field = QStringView(pattern).trimmed();
        if (!field.isEmpty())
            add(field);
    }
}

QString TNamePatterns::normalized(QStringView patterns)
{
    QString text;
    for (QStringView field : Fields(patterns)) {
        if (!text.isEmpty())
            text += QLatin1Char(';');
        text += field;
    }
    return text;
}

void TNamePatterns::add(QStringView text)
{
    std::vector<char32_t> typed;
    AppendCodePoints(text, typed);
    Pattern pattern;
    // A "[" left open leaves every later one open too: the rest of a pattern of many is not
    // read again for each.
    bool leftOpen = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char32_t c = typed[i];
        if (c == U'*') {
            // Stars in a row match what one matches.
            if (pattern.empty() || pattern.back().kind != Token::AnyRun)
                pattern.push_back({Token::AnyRun});
            continue;
        }
        if (c == U'?') {
            pattern.push_back({Token::AnyCharacter});
            continue;
        }
        if (c == U'[' && !leftOpen) {
            // A "]" first in the set, after its "!" or "^", is one of its characters.
            std::size_t close = i + 1;
            if (close < typed.size() && (typed[close] == U'!' || typed[close] == U'^'))
                ++close;
            if (close < typed.size() && typed[close] == U']')
                ++close;
            while (close < typed.size() && typed[close] != U']') {
                const std::size_t classEnd = ClassEnd(typed, close);
                close = classEnd ? classEnd : close + 1;
            }
            if (close < typed.size()) {
                pattern.push_back({Token::OneOf, 0, addSet(typed, i, close)});
                i = close;
                continue;
            }
            leftOpen = true;
        }
        pattern.push_back({Token::Character, Folded(c)});
    }
    m_patterns.push_back(std::move(pattern));
}

// The set between "[" at open and its "]" at close.
int TNamePatterns::addSet(const std::vector<char32_t> &pattern, std::size_t open, std::size_t close)
{
    Set set;
    std::size_t i = open + 1;
    if (pattern[i] == U'!' || pattern[i] == U'^') {
        set.negated = true;
        ++i;
    }
    for (; i < close; ++i) {
        if (const std::size_t classEnd = ClassEnd(pattern, i)) {
            set.classes.push_back(
                ClassNamed(std::u32string_view(pattern.data() + i + 2, classEnd - i - 4)));
            i = classEnd - 1;
            continue;
        }
        // A "-" first or last in the set is one of its characters; between two, a range.
        if (i + 2 < close && pattern[i + 1] == U'-' && !ClassEnd(pattern, i + 2)) {
            set.ranges.push_back({pattern[i], pattern[i + 2]});
            i += 2;
        } else {
            set.characters.push_back(Folded(pattern[i]));
        }
    }
    m_sets.push_back(std::move(set));
    return int(m_sets.size()) - 1;
}

bool TNamePatterns::matches(QStringView name) const
{
    if (m_patterns.empty())
        return true;
    // A file name holds at most 255 bytes: its code points stay on the stack.
    QVarLengthArray<char32_t, 256> shown;
    AppendCodePoints(name, shown);
    return std::any_of(m_patterns.begin(), m_patterns.end(), [this, &shown](const Pattern &p) {
        return matches(p, shown.constData(), std::size_t(shown.size()));
    });
}

// Each character is matched against the pattern from the last "*" met, which takes one more
// character at each failure; the stars before it need no second try, since the last one can
// take whatever they would have given up.
bool TNamePatterns::matches(const Pattern &pattern, const char32_t *name, std::size_t length) const
{
    std::size_t at = 0;
    std::size_t next = 0;
    std::size_t afterStar = 0;
    std::size_t starTook = 0;
    bool star = false;
    while (next < length) {
        if (at < pattern.size() && pattern[at].kind == Token::AnyRun) {
            star = true;
            afterStar = ++at;
            starTook = next;
        } else if (at < pattern.size() && matchesOne(pattern[at], name[next])) {
            ++at;
            ++next;
        } else if (star) {
            at = afterStar;
            next = ++starTook;
        } else {
            return false;
        }
    }
    while (at < pattern.size() && pattern[at].kind == Token::AnyRun)
        ++at;
    return at == pattern.size();
}

bool TNamePatterns::matchesOne(const Token &token, char32_t c) const
{
    switch (token.kind) {
    case Token::Character:
        return token.character == Folded(c);
    case Token::AnyCharacter:
        return true;
    case Token::OneOf:
        return m_sets[std::size_t(token.set)].contains(c);
    case Token::AnyRun:
        break;
    }
    return false;
}
