#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// File names matched by the shell's wildcards, letter case ignored, as a file list filter and a
// save dialog's type take them: "*" any run of characters, "?" one character, "[...]" one of a
// set ("[!...]" or "[^...]" one not in it, "a-z" a range by code points, as bash has ranges
// since 5.0; "[:digit:]" and the other POSIX classes within), an unclosed "[" a plain character,
// any other character itself. A name matches
// when one of the patterns matches the whole of it, as `find -iname` matches: a leading dot is
// a character like any other. Names and patterns are compared in their composed form (NFC), so
// that an "é" typed matches the "é" of a name written as "e" and an accent. The work is at most
// the name's length times the pattern's, whatever the pattern: a "*" never retries the stars
// before it.
class TNamePatterns
{
public:
    // The patterns of a text parted by ";", blanks around each trimmed; none matches every name.
    explicit TNamePatterns(QStringView patterns = {});
    explicit TNamePatterns(const QStringList &patterns);

    // The text of those patterns as the list names them: each trimmed, the empty ones left out,
    // ";" between them.
    static QString normalized(QStringView patterns);

    // True where there is no pattern: every name matches.
    bool isEmpty() const { return m_patterns.empty(); }
    // Whether one of the patterns matches the whole name (as the list shows it).
    bool matches(QStringView name) const;

private:
    struct Range
    {
        char32_t first;
        char32_t last;
    };
    using Class = bool (*)(char32_t c);
    struct Set
    {
        bool negated = false;
        std::vector<char32_t> characters; // folded
        std::vector<Range> ranges; // as typed
        std::vector<Class> classes;
        bool contains(char32_t c) const;
    };
    struct Token
    {
        enum Kind { Character, AnyCharacter, AnyRun, OneOf } kind;
        char32_t character = 0; // folded, for a Character
        int set = -1; // for OneOf, in m_sets
    };
    using Pattern = std::vector<Token>;

    void add(QStringView pattern);
    int addSet(const std::vector<char32_t> &pattern, std::size_t open, std::size_t close);
    bool matches(const Pattern &pattern, const char32_t *name, std::size_t length) const;
    bool matchesOne(const Token &token, char32_t c) const;

    std::vector<Pattern> m_patterns;
    std::vector<Set> m_sets;
};
