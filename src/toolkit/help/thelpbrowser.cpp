#include "thelpbrowser.h"

#include "tchmfile.h"

#include <QDesktopServices>

THelpBrowser::THelpBrowser(const TChmFile &file, QWidget *parent)
    : QTextBrowser(parent)
    , m_file(file)
{
    // Links inside the file are followed here; any other target (a web page, an address)
    // goes to the desktop, as from any document.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &THelpBrowser::followLink);
}

QVariant THelpBrowser::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type)
    // Nothing outside the help file is loaded: a page cannot reach the local disk.
    if (name.scheme() != QLatin1String(HelpScheme))
        return QVariant();
    if (std::optional<QByteArray> bytes = m_file.read(HelpObjectPath(name)))
        return *bytes;
    return QVariant();
}

void THelpBrowser::followLink(const QUrl &link)
{
    const QUrl target = source().resolved(link);
    if (target.scheme() == QLatin1String(HelpScheme))
        setSource(target);
    else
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
