#include "thelpentry.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// The attributes of one tag, names in lower case, values with their entities decoded.
QHash<QString, QString> TagAttributes(const QString &attributes)
{
    static const QRegularExpression attribute(
        QStringLiteral(R"re(([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re"));
    QHash<QString, QString> found;
    for (const QRegularExpressionMatch &match : attribute.globalMatch(attributes)) {
        QString value = match.captured(2) + match.captured(3) + match.captured(4);
        if (value.contains(QLatin1Char('&')))
            value = QTextDocumentFragment::fromHtml(value).toPlainText();
        found.insert(match.captured(1).toLower(), value);
    }
    return found;
}

// Builds the tree while the tags go by: a list opened after an entry holds its children.
// Entries of lists nested deeper than MaxHelpEntryDepth join the deepest level, so that
// nothing that walks the tree afterwards (its copies, tree items, their destruction, their
// expansion) recurses further, however deep a crafted file nests its lists.
class SitemapReader
{
public:
    SitemapReader() { m_levels.push_back({&m_entries, 1}); }

    void tag(const QString &name, bool closing, const QString &attributes)
    {
        if (name == QLatin1String("ul"))
            closing ? closeList() : openList();
        else if (name == QLatin1String("object"))
            closing ? closeObject() : openObject(attributes);
        else if (name == QLatin1String("param") && m_inEntry)
            param(TagAttributes(attributes));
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

    void openObject(const QString &attributes)
    {
        m_inEntry = TagAttributes(attributes).value(QStringLiteral("type")).toLower()
            == QLatin1String("text/sitemap");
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
    void param(const QHash<QString, QString> &attributes)
    {
        const QString name = attributes.value(QStringLiteral("name")).toLower();
        const QString value = attributes.value(QStringLiteral("value"));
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
    static const QRegularExpression tag(QStringLiteral(R"re(<\s*(/?)\s*(\w+)([^>]*)>)re"));
    SitemapReader reader;
    for (const QRegularExpressionMatch &match : tag.globalMatch(sitemap))
        reader.tag(match.captured(2).toLower(), !match.captured(1).isEmpty(), match.captured(3));
    return reader.entries();
}
