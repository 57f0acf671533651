#pragma once

#include <QTextBrowser>

class TChmFile;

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

private:
    void followLink(const QUrl &link);

    const TChmFile &m_file;
};

// The address in the browser of a page named as a sitemap or the system data name it: a
// path relative to the file's root, "/"-rooted, or in the "ms-its:file.chm::/page" form.
QUrl HelpTopicUrl(const QString &local);

// The path of a page's object inside the help file ("/page.htm").
QString HelpObjectPath(const QUrl &topic);

// The scheme of the pages inside the help file.
inline const char *const HelpScheme = "chm";
