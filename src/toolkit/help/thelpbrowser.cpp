#include "thelpbrowser.h"

#include "displayname.h"

#include "tchmfile.h"
#include "thelppageaccessible.h"
#include "thelpsearch.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QImage>
#include <QTextBlock>

namespace {

const QString MissingPage = QStringLiteral("La page « %1 » est absente du fichier d'aide.");

// The marks of searched words: black on yellow, as a highlighter's, 19:1 whatever the page.
const QColor MarkBackground(255, 255, 0);
const QColor MarkText(0, 0, 0);

// What a page shows for a picture that the help file lacks or that does not decode.
QImage MissingPicture()
{
    QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    return picture;
}

// Only web pages and mail addresses leave the viewer, never a local file or a program's
// own scheme.
bool OpensOnTheDesktop(const QUrl &link)
{
    static const QStringList schemes
        = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};
    return schemes.contains(link.scheme());
}

bool InHelpFile(const QUrl &url)
{
    return url.scheme() == QLatin1String(HelpScheme);
}

// A block's text folded for the search, and where each folded character came from.
struct FoldedBlock
{
    QString text;
    QList<int> from;
};

FoldedBlock FoldBlock(const QString &text)
{
    FoldedBlock folded;
    for (int at = 0; at < text.size(); ++at) {
        const QString piece = FoldedForSearch(text.mid(at, 1));
        folded.text += piece;
        for (qsizetype i = 0; i < piece.size(); ++i)
            folded.from << at;
    }
    return folded;
}

bool WordBoundary(const QString &text, qsizetype at)
{
    return at < 0 || at >= text.size() || !text[at].isLetterOrNumber();
}

} // namespace

THelpBrowser::THelpBrowser(const TChmFile &file, QWidget *parent)
    : QTextBrowser(parent)
    , m_file(file)
{
    static const bool readerInstalled
        = (QAccessible::installFactory(&THelpPageAccessible::create), true);
    Q_UNUSED(readerInstalled)
    // Links inside the file are followed here; the few that may leave it go to the desktop.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::followLink);
    connect(document(), &QTextDocument::contentsChanged, this, &THelpBrowser::documentChanged);
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    return HelpResource(m_file, type, name);
}

QVariant HelpResource(const TChmFile &file, int type, const QUrl &name)
{
    const std::optional<QByteArray> bytes
        = InHelpFile(name) ? file.read(HelpObjectPath(name)) : std::nullopt;
    if (type == QTextDocument::ImageResource) {
        const QImage picture = bytes ? QImage::fromData(*bytes) : QImage();
        return picture.isNull() ? MissingPicture() : picture;
    }
    return bytes.value_or(QByteArray());
}

void THelpBrowser::showTopic(const QUrl &topic, const QString &named)
{
    const QString object = HelpObjectPath(topic);
    if (!m_file.holds(object)) {
        showMessage(MissingPage.arg(DisplayName(named)));
        return;
    }
    if (!m_file.read(object)) {
        showMessage(UnreadableHelpFile(m_file.path()));
        return;
    }
    // The pane reloads a page only when the document changes; after a message it must
    // come back even when it was the page last shown. A reload otherwise would take the page
    // back to the place it was first shown at, not to the anchor asked for.
    const bool messageOnPage = m_messageShown
        && source().adjusted(QUrl::RemoveFragment) == topic.adjusted(QUrl::RemoveFragment);
    m_messageShown = false;
    setSource(topic);
    if (messageOnPage)
        reload();
}

void THelpBrowser::showMessage(const QString &message)
{
    clear();
    setPlainText(message);
    m_messageShown = true;
}

QString THelpBrowser::title() const
{
    const QString title = documentTitle().simplified();
    return title.isEmpty() ? window()->windowTitle() : title;
}

void THelpBrowser::documentChanged()
{
    m_linksRead = false;
    ++m_generation;
}

const QList<THelpLink> &THelpBrowser::links() const
{
    if (m_linksRead)
        return m_links;
    m_links.clear();
    m_linksRead = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            const QString href = part.charFormat().anchorHref();
            if (!part.charFormat().isAnchor() || href.isEmpty())
                continue;
            const QUrl target = source().resolved(QUrl(href));
            if (!m_links.isEmpty() && m_links.last().End == part.position()
                && m_links.last().Target == target) {
                m_links.last().End += part.length();
                m_links.last().Text += part.text();
            } else {
                m_links.append(
                    {part.position(), part.position() + part.length(), part.text(), target});
            }
        }
    }
    for (THelpLink &link : m_links)
        link.Text = link.Text.simplified();
    return m_links;
}

int THelpBrowser::focusedLink() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return -1;
    const QList<THelpLink> &all = links();
    for (int index = 0; index < all.size(); ++index)
        if (all[index].Start <= cursor.selectionStart() && cursor.selectionEnd() <= all[index].End)
            return index;
    return -1;
}

void THelpBrowser::pressLink(int index)
{
    const QList<THelpLink> &all = links();
    if (index < 0 || index >= all.size())
        return;
    // A copy: the page that the link shows replaces the links.
    const QUrl target = all[index].Target;
    followLink(target);
}

bool THelpBrowser::focusNextPrevChild(bool next)
{
    const int before = focusedLink();
    const bool moved = QTextBrowser::focusNextPrevChild(next);
    const int after = focusedLink();
    if (hasFocus() && after >= 0 && after != before)
        tellLinkFocused(after);
    showMarks();
    return moved;
}

void THelpBrowser::focusInEvent(QFocusEvent *event)
{
    QTextBrowser::focusInEvent(event);
    showMarks();
}

void THelpBrowser::focusOutEvent(QFocusEvent *event)
{
    QTextBrowser::focusOutEvent(event);
    showMarks();
}

void THelpBrowser::showMarks()
{
    QList<QTextEdit::ExtraSelection> marks = m_wordMarks;
    const int link = hasFocus() ? focusedLink() : -1;
    if (link >= 0) {
        // Qt marks the link reached with a dotted line alone; it is drawn as selected text,
        // 3.7:1 against the page in the highlight colours of the palette.
        QTextCursor cursor(document());
        cursor.setPosition(links().at(link).Start);
        cursor.setPosition(links().at(link).End, QTextCursor::KeepAnchor);
        QTextCharFormat reached;
        reached.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
        reached.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
        marks.append({cursor, reached});
    }
    setExtraSelections(marks);
}

void THelpBrowser::tellLinkFocused(int index)
{
    // A reader follows Tab from link to link by the focus moving to each one's interface.
    const auto *page
        = dynamic_cast<THelpPageAccessible *>(QAccessible::queryAccessibleInterface(this));
    QAccessibleInterface *link = page ? page->link(index) : nullptr;
    if (!link)
        return;
    QAccessibleEvent event(link, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void THelpBrowser::markWords(const QStringList &foldedWords)
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextCharFormat mark;
    mark.setBackground(MarkBackground);
    mark.setForeground(MarkText);
    for (QTextBlock block = document()->begin(); block.isValid() && !foldedWords.isEmpty();
         block = block.next()) {
        const FoldedBlock folded = FoldBlock(block.text());
        for (const QString &word : foldedWords) {
            for (qsizetype at = folded.text.indexOf(word); at >= 0;
                 at = folded.text.indexOf(word, at + 1)) {
                const qsizetype end = at + word.size();
                if (!WordBoundary(folded.text, at - 1) || !WordBoundary(folded.text, end))
                    continue;
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + folded.from[at]);
                cursor.setPosition(
                    block.position() + folded.from[end - 1] + 1, QTextCursor::KeepAnchor);
                marks.append({cursor, mark});
            }
        }
    }
    m_wordMarks = marks;
    showMarks();
}

void THelpBrowser::followLink(const QUrl &link)
{
    const QUrl target = source().resolved(link);
    if (InHelpFile(target))
        showTopic(target, HelpObjectPath(target).mid(1));
    else if (OpensOnTheDesktop(target))
        QDesktopServices::openUrl(target);
}

QUrl HelpTopicUrl(const QString &local)
{
    QString path = local.trimmed();
    const qsizetype inFile = path.indexOf(QLatin1String("::"));
    if (inFile >= 0)
        path = path.mid(inFile + 2);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return QUrl(QLatin1String(HelpScheme) + QLatin1Char(':') + path);
}

QString HelpObjectPath(const QUrl &topic)
{
    return topic.path(QUrl::FullyDecoded);
}
