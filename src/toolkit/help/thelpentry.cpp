#include "thelpentry.h"

#include <QTextDocumentFragment>

namespace {

// Sitemaps run to megabytes: they are scanned by hand, in views of the text, rather than
// matched with expressions that make strings of every tag.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

qsizetype SkipSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    return at;
}

struct Attribute
{
    QStringView name;
    QStringView value;
};

// The next name=value attribute of a tag from `at` on, its value quoted with " or ' or
// bare; false when there is none.
bool NextAttribute(QStringView text, qsizetype &at, Attribute &attribute)
{
    while (at < text.size()) {
        if (!IsNameChar(text[at])) {
            ++at;
            continue;
        }
        const qsizetype name = at;
        while (at < text.size() && IsNameChar(text[at]))
            ++at;
        const qsizetype nameEnd = at;
        qsizetype value = SkipSpaces(text, at);
        if (value == text.size() || text[value] != QLatin1Char('='))
            continue;
        value = SkipSpaces(text, value + 1);
        if (value == text.size())
            return false;
        qsizetype end = value;
        if (IsQuote(text[value])) {
            const QChar quote = text[value++];
            end = text.indexOf(quote, value);
            if (end < 0)
                return false;
            at = end + 1;
        } else {
            while (end < text.size() && !text[end].isSpace() && !IsQuote(text[end]))
                ++end;
            at = end;
        }
        attribute = {text.sliced(name, nameEnd - name), text.sliced(value, end - value)};
        return true;
    }
    return false;
}

// A value's entities decoded, and nothing else of it read as markup: a tag in it would be
// parsed, and a style sheet or a picture it names read from the disk (an endless /dev/zero, a
// FIFO that holds the window). With its angle brackets escaped the text holds no tag at all.
QString DecodedEntities(QStringView value)
{
    QString text = value.toString();
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

// The value of a tag's attribute (the last one of that name, in any letter case), its
// entities decoded.
QString AttributeValue(QStringView attributes, QLatin1StringView wanted)
{
    QStringView found;
    qsizetype at = 0;
    for (Attribute attribute; NextAttribute(attributes, at, attribute);)
        if (attribute.name.compare(wanted, Qt::CaseInsensitive) == 0)
            found = attribute.value;
    if (found.contains(QLatin1Char('&')))
        return DecodedEntities(found);
    return found.toString();
}

// Builds the tree while the tags go by: a list opened after an entry holds its children.
// Entries of lists nested deeper than MaxHelpEntryDepth join the deepest level, so that
// nothing that walks the tree afterwards (its copies, tree items, their destruction, their
// expansion) recurses further, however deep a crafted file nests its lists.
class SitemapReader
{
public:
    SitemapReader() { m_levels.push_back({&m_entries, 1}); }

    void tag(QStringView name, bool closing, QStringView attributes)
    {
        if (name.compare(QLatin1String("ul"), Qt::CaseInsensitive) == 0)
            closing ? closeList() : openList();
        else if (name.compare(QLatin1String("object"), Qt::CaseInsensitive) == 0)
            closing ? closeObject() : openObject(attributes);
        else if (name.compare(QLatin1String("param"), Qt::CaseInsensitive) == 0 && m_inEntry)
            param(attributes);
    }

    std::vector<THelpEntry> entries() { return std::move(m_entries); }

private:
    void openList()
    {
        const Level level = m_levels.back();
        if (level.entries->empty() || level.depth == MaxHelpEntryDepth)
            m_levels.push_back(level);
        else
            m_levels.push_back({&level.entries->back().Children, level.depth + 1});
    }

    void closeList()
    {
        if (m_levels.size() > 1)
            m_levels.pop_back();
    }

    void openObject(QStringView attributes)
    {
        m_inEntry = AttributeValue(attributes, QLatin1String("type"))
                        .compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive)
            == 0;
        m_entry = THelpEntry();
    }

    void closeObject()
    {
        if (m_inEntry && !m_entry.Name.isEmpty())
            m_levels.back().entries->push_back(std::move(m_entry));
        m_inEntry = false;
    }

    // An index entry may name several topics: the first name is the entry's, the first
    // page is the one it opens.
    void param(QStringView attributes)
    {
        const QString name = AttributeValue(attributes, QLatin1String("name")).toLower();
        const QString value = AttributeValue(attributes, QLatin1String("value"));
        if (name == QLatin1String("name") && m_entry.Name.isEmpty())
            m_entry.Name = value;
        else if (name == QLatin1String("local") && m_entry.Local.isEmpty())
            m_entry.Local = value;
    }

    // A list being read: where its entries go, and how deep they stand (1 at the top).
    struct Level
    {
        std::vector<THelpEntry> *entries;
        int depth;
    };

    std::vector<THelpEntry> m_entries;
    std::vector<Level> m_levels;
    THelpEntry m_entry;
    bool m_inEntry = false;
};

} // namespace

std::vector<THelpEntry> ReadSitemap(const QString &sitemap)
{
    // A tag is "<", an optional "/", a name, then whatever comes before the next ">".
    SitemapReader reader;
    const QStringView text(sitemap);
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        qsizetype name = SkipSpaces(text, at + 1);
        const bool closing = name < text.size() && text[name] == QLatin1Char('/');
        name = SkipSpaces(text, closing ? name + 1 : name);
        qsizetype attributes = name;
        while (attributes < text.size() && text[attributes] != QLatin1Char('-')
            && IsNameChar(text[attributes]))
            ++attributes;
        const qsizetype end = text.indexOf(QLatin1Char('>'), attributes);
        if (end < 0)
            break;
        if (attributes == name) {
            ++at;
            continue;
        }
        reader.tag(text.sliced(name, attributes - name), closing,
            text.sliced(attributes, end - attributes));
        at = end + 1;
    }
    return reader.entries();
}
