#pragma once

#include <QList>
#include <QTextBrowser>

class TChmFile;

// A link of the page shown: where its text stands in the document, the text and its target.
struct THelpLink
{
    int Start = 0;
    int End = 0;
    QString Text;
    QUrl Target;
};

// The page pane of the help window: shows the pages of one help file, whose links and
// pictures are read from inside the file. Pages are addressed as "chm:/path/page.htm".
class THelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit THelpBrowser(const TChmFile &file, QWidget *parent = nullptr);

    // Answers every resource a page asks for from the help file alone: Qt reads the disk
    // itself for anything answered with nothing, and for a picture that does not decode.
    QVariant loadResource(int type, const QUrl &name) override;

    // Shows a page of the file (named as given, for the message); a page the file does not
    // hold, or cannot give back, is reported in the pane instead.
    void showTopic(const QUrl &topic, const QString &named);

    void showMessage(const QString &message);

    // The page's title, or the window's when the page names none.
    QString title() const;

    // The links of the page shown, in the order of the text; a link broken over several
    // formats is one link.
    const QList<THelpLink> &links() const;

    // Counts the documents shown: a reader's view of the links is good for one count only.
    int generation() const { return m_generation; }

    // The link that the keyboard has reached, or -1.
    int focusedLink() const;

    // Follows a link of the page, as a click on it does.
    void pressLink(int index);

    // Marks every whole-word occurrence of the words (as FoldedForSearch gives them) in the
    // page shown; no words clear the marks.
    void markWords(const QStringList &foldedWords);

protected:
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void followLink(const QUrl &link);
    void documentChanged();
    void tellLinkFocused(int index);
    // Shows the searched words' marks, and the link the keyboard has reached while the page
    // has the focus.
    void showMarks();

    const TChmFile &m_file;
    mutable QList<THelpLink> m_links;
    mutable bool m_linksRead = false;
    int m_generation = 0;
    bool m_messageShown = false; // a message stands where the page was
    QList<QTextEdit::ExtraSelection> m_wordMarks;
};

// The answer to a page's request for a resource, from the help file alone (see
// THelpBrowser::loadResource).
QVariant HelpResource(const TChmFile &file, int type, const QUrl &name);

// The address in the browser of a page named as a sitemap or the system data name it: a
// path relative to the file's root, "/"-rooted, or in the "ms-its:file.chm::/page" form.
QUrl HelpTopicUrl(const QString &local);

// The path of a page's object inside the help file ("/page.htm").
QString HelpObjectPath(const QUrl &topic);

// The scheme of the pages inside the help file.
inline const char *const HelpScheme = "chm";
