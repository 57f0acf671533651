#include "thelpsearch.h"

#include "tchmfile.h"
#include "thelpbrowser.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>

namespace {

// A help file is outside input: a crafted one may list any number of pages. The program's own
// has a handful; this many is far beyond any help file written by hand.
constexpr int MaxSearchedPages = 2000;

// A document that asks the help file, never the disk, for what a page names (a style sheet,
// a picture): the same answers as the page pane's.
class SealedDocument : public QTextDocument
{
public:
    explicit SealedDocument(const TChmFile &file)
        : m_file(file)
    {
    }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        return HelpResource(m_file, type, name);
    }

private:
    const TChmFile &m_file;
};

} // namespace

THelpSearch::THelpSearch(const TChmFile &file)
{
    QStringList paths = file.pagePaths();
    if (paths.size() > MaxSearchedPages)
        paths.resize(MaxSearchedPages);
    for (const QString &path : paths) {
        const std::optional<QByteArray> bytes = file.read(path);
        if (!bytes)
            continue;
        SealedDocument document(file);
        const QUrl page = HelpTopicUrl(path);
        document.setMetaInformation(QTextDocument::DocumentUrl, page.toString());
        document.setHtml(HelpText(*bytes));
        QString title = document.metaInformation(QTextDocument::DocumentTitle).simplified();
        if (title.isEmpty())
            title = path.mid(1);
        const QStringList words = SearchWords(title + QLatin1Char(' ') + document.toPlainText());
        m_pages.append({{title, page}, QSet<QString>(words.begin(), words.end())});
    }
}

QList<THelpTopic> THelpSearch::find(const QString &text) const
{
    const QStringList wanted = SearchWords(text);
    QList<THelpTopic> found;
    if (wanted.isEmpty())
        return found;
    for (const Page &page : m_pages)
        if (std::all_of(wanted.begin(), wanted.end(),
                [&page](const QString &word) { return page.words.contains(word); }))
            found << page.topic;
    QCollator french(QLocale(QLocale::French, QLocale::France));
    std::stable_sort(
        found.begin(), found.end(), [&french](const THelpTopic &a, const THelpTopic &b) {
            return french.compare(a.Title, b.Title) < 0;
        });
    return found;
}

QString FoldedForSearch(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c == QChar(0x0153) || c == QChar(0x0152))
            folded += QLatin1String("oe");
        else if (c == QChar(0x00E6) || c == QChar(0x00C6))
            folded += QLatin1String("ae");
        else
            folded += c;
    }
    return folded.toCaseFolded();
}

QStringList SearchWords(const QString &text)
{
    static const QRegularExpression notInWords(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return FoldedForSearch(text).split(notInWords, Qt::SkipEmptyParts);
}
