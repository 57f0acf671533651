#include "thelpwindow.h"

#include "thelpbrowser.h"
#include "thelpentry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr QSize WindowSize(760, 520);
constexpr int TabsWidth = 230;
constexpr int LocalRole = Qt::UserRole;

const QString ContentsTab = QStringLiteral("Sommaire");
const QString IndexTab = QStringLiteral("Index");
const QString UntitledCaption = QStringLiteral("Aide - %1");
const QString NoDefaultTopic
    = QStringLiteral("Le fichier d'aide ne désigne aucune page d'accueil.");

QTreeWidget *NewTree(const QString &name, const QString &caption, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Hidden, the header is still read by a screen reader: it names the list, not "1".
    tree->setHeaderLabel(caption);
    tree->setAccessibleName(caption);
    return tree;
}

// Adds the entries under an item of the tree (or at its top, for no item), nested as given.
void AddEntries(QTreeWidget *tree, QTreeWidgetItem *under, const std::vector<THelpEntry> &entries)
{
    for (const THelpEntry &entry : entries) {
        auto *item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tree);
        item->setText(0, entry.Name);
        item->setData(0, LocalRole, entry.Local);
        AddEntries(tree, item, entry.Children);
    }
}

} // namespace

THelpWindow::THelpWindow(const QString &helpFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_helpFile(helpFile)
{
    setObjectName(QStringLiteral("HelpWindow"));
    createWidgets();
    loadFile();
}

void THelpWindow::createWidgets()
{
    auto *splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("HelpTabs"));
    m_contents = NewTree(QStringLiteral("HelpContents"), ContentsTab, m_tabs);
    m_index = NewTree(QStringLiteral("HelpIndex"), IndexTab, m_tabs);
    m_index->setRootIsDecorated(false);
    m_tabs->addTab(m_contents, ContentsTab);
    m_tabs->addTab(m_index, IndexTab);
    m_browser = new THelpBrowser(m_file, splitter);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setSizes({TabsWidth, WindowSize.width() - TabsWidth});
    splitter->setStretchFactor(1, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(WindowSize);

    // An entry chosen in either tab, by the mouse or the keyboard, shows its page.
    for (QTreeWidget *tree : {m_contents, m_index}) {
        connect(tree, &QTreeWidget::itemClicked, this, &THelpWindow::showItemTopic);
        connect(tree, &QTreeWidget::itemActivated, this, &THelpWindow::showItemTopic);
    }
}

void THelpWindow::loadFile()
{
    QString error = m_file.open(m_helpFile);
    // A file whose contents or index can't be read back is damaged as a whole.
    if (error.isEmpty()
        && !(loadSitemap(m_contents, m_file.ContentsFile)
            && loadSitemap(m_index, m_file.IndexFile))) {
        m_file.close();
        m_contents->clear();
        m_index->clear();
        error = UnreadableHelpFile(m_helpFile);
    }
    setWindowTitle(m_file.Title.isEmpty() ? UntitledCaption.arg(QFileInfo(m_helpFile).fileName())
                                          : m_file.Title);
    if (!error.isEmpty())
        showMessage(error);
    m_index->expandAll();
}

bool THelpWindow::loadSitemap(QTreeWidget *tree, const QString &name)
{
    const QString object = HelpObjectPath(HelpTopicUrl(name));
    if (!m_file.holds(object))
        return true;
    const std::optional<QByteArray> sitemap = m_file.read(object);
    if (sitemap)
        AddEntries(tree, nullptr, ReadSitemap(HelpText(*sitemap)));
    return sitemap.has_value();
}

void THelpWindow::showItemTopic(QTreeWidgetItem *item)
{
    const QString local = item->data(0, LocalRole).toString();
    if (!local.isEmpty())
        showTopic(local);
}

void THelpWindow::showTopic(const QString &local)
{
    m_browser->showTopic(HelpTopicUrl(local), local);
}

void THelpWindow::showMessage(const QString &message)
{
    m_browser->showMessage(message);
}

void THelpWindow::showIndex()
{
    present(m_index);
}

void THelpWindow::showDefaultTopic()
{
    present(m_contents);
}

void THelpWindow::present(QWidget *tab)
{
    m_tabs->setCurrentWidget(tab);
    if (m_file.isOpen()) {
        if (m_file.DefaultTopic.isEmpty())
            showMessage(NoDefaultTopic);
        else
            showTopic(m_file.DefaultTopic);
    }
    show();
    raise();
    activateWindow();
    // The keyboard starts in the tab's list: arrows choose an entry, Enter shows its page.
    tab->setFocus();
}
