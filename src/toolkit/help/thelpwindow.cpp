/*
 * Builds the help window, with the contents, index and search tabs beside the page pane, and keeps
 * them in step. Choosing an entry, an index keyword or a search result ends in the browser's
 * showTopic. The browser's sourceChanged then comes back to pageShown, which marks the searched
 * words and selects the page's entry in the contents. The flag m_following stops that selection
 * from asking for a page in its turn. The widgets are created before the file is opened, and the
 * search's word lists are made only when first wanted.
 */
#include "thelpwindow.h"

#include "thelpbrowser.h"
#include "thelpentry.h"
#include "thelpfocusframe.h"
#include "thelpsearch.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr QSize WindowSize(760, 520);
constexpr int TabsWidth = 230;
// The role under which a list item carries its target: the contents and the index store the path
// as a string, the search results store a QUrl, and each is read back as its own type.
constexpr int LocalRole = Qt::UserRole;

const QString ContentsTab = QStringLiteral("Sommaire");
const QString IndexTab = QStringLiteral("Index");
const QString SearchTab = QStringLiteral("Rechercher");
const QString HideCaption = QStringLiteral("Masquer");
const QString ShowCaption = QStringLiteral("Afficher");
const QString BackCaption = QStringLiteral("Précédent");
const QString ForwardCaption = QStringLiteral("Suivant");
const QString PrintCaption = QStringLiteral("Imprimer");
const QString KeywordCaption = QStringLiteral("Tapez le mot clé à rechercher :");
const QString SearchCaption = QStringLiteral("Tapez le mot à rechercher :");
const QString TopicsCaption = QStringLiteral("Rubriques");
const QString FoundCaption = QStringLiteral("Sélectionnez la rubrique à afficher :");
const QString NothingFound = QStringLiteral("Aucune rubrique trouvée.");
const QString UntitledCaption = QStringLiteral("Aide - %1");
const QString NoDefaultTopic
    = QStringLiteral("Le fichier d'aide ne désigne aucune page d'accueil.");

// A caption as a screen reader says it: without the colon that leads to its field.
QString Spoken(const QString &caption)
{
    // "Tapez le mot clé à rechercher :" loses its last two characters, the space and the colon; a
    // caption without them, such as a tab's, comes back unchanged.
    QString spoken = caption;
    if (spoken.endsWith(QLatin1String(" :")))
        spoken.chop(2);
    return spoken;
}

QTreeWidget *NewTree(const QString &name, const QString &caption, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    // Hidden, the header is still read by a screen reader: it names the list, not "1".
    tree->setHeaderLabel(Spoken(caption));
    tree->setAccessibleName(Spoken(caption));
    return tree;
}

QToolButton *NewToolButton(
    const QString &name, const QString &caption, const char *icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Reached by Tab like every other control of the window.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QPushButton *NewButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *NewField(
    const QString &name, const QString &caption, QWidget *parent, QVBoxLayout *layout)
{
    auto *label = new QLabel(caption, parent);
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setAccessibleName(Spoken(caption));
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    return field;
}

// Adds the entries under an item of the tree (or at its top, for no item), nested as given.
void AddEntries(QTreeWidget *tree, QTreeWidgetItem *under, const std::vector<THelpEntry> &entries)
{
    // The recursion goes as deep as the entries are nested, which ReadSitemap limits to
    // MaxHelpEntryDepth levels. An item made with a parent is owned by it, so nothing is added or
    // freed by hand.
    for (const THelpEntry &entry : entries) {
        auto *item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(tree);
        item->setText(0, entry.Name);
        item->setData(0, LocalRole, entry.Local);
        AddEntries(tree, item, entry.Children);
    }
}

// The key under which a page is known whatever the letter case of its path and its anchor.
QString PageKey(const QUrl &page)
{
    return HelpObjectPath(page).toCaseFolded();
}

// The keys that move in a list, which the field above the list hands on to it.
bool MovesInAList(const QKeyEvent *key)
{
    // Left, Right, Home and End are not among them: they keep moving the caret in the text being
    // typed.
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

THelpWindow::THelpWindow(const QString &helpFile, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_helpFile(helpFile)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // The widgets come first: loadFile fills their trees and reports a file that does not open in
    // the page pane.
    createWidgets();
    loadFile();
}

// Defined here, where THelpSearch is a complete type, which a unique_ptr needs in order to delete
// what it holds.
THelpWindow::~THelpWindow() = default;

void THelpWindow::createWidgets()
{
    // The toolbar is made before the browser, because the connections below need its back and
    // forward buttons.
    QWidget *toolbar = createToolbar();
    auto *splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("HelpTabs"));
    m_contents = NewTree(QStringLiteral("HelpContents"), ContentsTab, m_tabs);
    m_tabs->addTab(m_contents, ContentsTab);
    m_tabs->addTab(createIndexTab(), IndexTab);
    m_tabs->addTab(createSearchTab(), SearchTab);
    // The browser keeps a reference to m_file, still closed at this point; loadFile opens that
    // same object later.
    m_browser = new THelpBrowser(m_file, splitter);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // The tabs start with 230 pixels and the page with the other 530 of the 760. The stretch
    // factor set next goes to the widget at index 1, the page, so widening the window widens the
    // page and not the tabs.
    splitter->setSizes({TabsWidth, WindowSize.width() - TabsWidth});
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    resize(WindowSize);
    // The window owns the frame as its child, and the frame listens to the application's focus
    // changes by itself, so no pointer to it is kept.
    new THelpFocusFrame(this);

    // Moving in the contents by the keyboard or the mouse shows the entry's page; Enter or a
    // double click shows it again, after a message perhaps.
    connect(m_contents, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The item is null when the tree loses its current entry, as on clearing. While pageShown
        // moves the selection, m_following is set; without that test, the entry's own address
        // would be loaded over the page just reached.
        if (item && !m_following)
            showItemTopic(item);
    });
    connect(m_contents, &QTreeWidget::itemActivated, this, &THelpWindow::showItemTopic);
    // Links, results, the history and the contents all pass through this signal, so what must
    // follow a change of page belongs in pageShown and not in the separate handlers.
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::pageShown);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_tabs, &QTabWidget::currentChanged, this, &THelpWindow::tabShown);

    // Back and forward by the keys and the mouse's side buttons, wherever the focus is.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    auto *forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    connect(back, &QShortcut::activated, m_browser, &QTextBrowser::backward);
    connect(forward, &QShortcut::activated, m_browser, &QTextBrowser::forward);
    // The filter sits on the application, so eventFilter also sees the events of other windows and
    // has to pick out those of this one.
    qApp->installEventFilter(this);
}

QWidget *THelpWindow::createToolbar()
{
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("HelpToolbar"));
    m_hide
        = NewToolButton(QStringLiteral("HelpHide"), HideCaption, "sidebar-show-symbolic", toolbar);
    m_back = NewToolButton(QStringLiteral("HelpBack"), BackCaption, "go-previous", toolbar);
    m_forward = NewToolButton(QStringLiteral("HelpForward"), ForwardCaption, "go-next", toolbar);
    m_print = NewToolButton(QStringLiteral("HelpPrint"), PrintCaption, "document-print", toolbar);
    auto *layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(4, 2, 4, 2);
    for (QToolButton *button : {m_hide, m_back, m_forward, m_print})
        layout->addWidget(button);
    layout->addStretch(1);
    // There is no history yet; the browser's backwardAvailable and forwardAvailable signals enable
    // the buttons later.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_hide, &QToolButton::clicked, this, &THelpWindow::toggleTabs);
    // The lambdas read m_browser at the click. It does not exist yet when the toolbar is made, so
    // it cannot be the receiver of a direct connection here.
    connect(m_back, &QToolButton::clicked, this, [this] { m_browser->backward(); });
    connect(m_forward, &QToolButton::clicked, this, [this] { m_browser->forward(); });
    connect(m_print, &QToolButton::clicked, this, &THelpWindow::print);
    return toolbar;
}

QWidget *THelpWindow::createIndexTab()
{
    m_indexTab = new QWidget(this);
    m_indexTab->setObjectName(QStringLiteral("HelpIndexTab"));
    auto *layout = new QVBoxLayout(m_indexTab);
    m_keyword = NewField(QStringLiteral("HelpKeyword"), KeywordCaption, m_indexTab, layout);
    m_index = NewTree(QStringLiteral("HelpIndex"), IndexTab, m_indexTab);
    m_index->setRootIsDecorated(false);
    layout->addWidget(m_index, 1);
    QPushButton *show = NewButton(QStringLiteral("HelpIndexShow"), ShowCaption, m_indexTab);
    layout->addWidget(show, 0, Qt::AlignRight);

    // Lets eventFilter hand the up, down and page keys on to the list while the focus stays in the
    // field.
    m_keyword->installEventFilter(this);
    // textEdited comes from the user's typing only, not from text set by the program.
    connect(m_keyword, &QLineEdit::textEdited, this, &THelpWindow::selectKeyword);
    // With no current entry, Enter and the button do nothing.
    const auto showChosen = [this] {
        if (QTreeWidgetItem *item = m_index->currentItem())
            showItemTopic(item);
    };
    connect(m_keyword, &QLineEdit::returnPressed, this, showChosen);
    connect(show, &QPushButton::clicked, this, showChosen);
    // A change of current item is deliberately not connected here, unlike in the contents:
    // selectKeyword moves the selection at each letter typed, and each would load a page. A click
    // or an activation is needed.
    connect(m_index, &QTreeWidget::itemClicked, this, &THelpWindow::showItemTopic);
    connect(m_index, &QTreeWidget::itemActivated, this, &THelpWindow::showItemTopic);
    return m_indexTab;
}

QWidget *THelpWindow::createSearchTab()
{
    m_searchTab = new QWidget(this);
    m_searchTab->setObjectName(QStringLiteral("HelpSearchTab"));
    auto *layout = new QVBoxLayout(m_searchTab);
    m_searchWords = NewField(QStringLiteral("HelpSearchWords"), SearchCaption, m_searchTab, layout);
    QPushButton *topics = NewButton(QStringLiteral("HelpSearchRun"), TopicsCaption, m_searchTab);
    layout->addWidget(topics, 0, Qt::AlignRight);
    auto *label = new QLabel(FoundCaption, m_searchTab);
    layout->addWidget(label);
    m_found = NewTree(QStringLiteral("HelpFound"), FoundCaption, m_searchTab);
    m_found->setRootIsDecorated(false);
    label->setBuddy(m_found);
    layout->addWidget(m_found, 1);
    m_searchStatus = new QLabel(m_searchTab);
    m_searchStatus->setObjectName(QStringLiteral("HelpSearchStatus"));
    m_searchStatus->setWordWrap(true);
    layout->addWidget(m_searchStatus);
    QPushButton *show = NewButton(QStringLiteral("HelpSearchShow"), ShowCaption, m_searchTab);
    layout->addWidget(show, 0, Qt::AlignRight);

    connect(m_searchWords, &QLineEdit::returnPressed, this, &THelpWindow::search);
    connect(topics, &QPushButton::clicked, this, &THelpWindow::search);
    // Results are opened through showFoundTopic rather than showItemTopic, because their target is
    // a QUrl and the searched words have to be marked in the page.
    connect(show, &QPushButton::clicked, this, &THelpWindow::showFoundTopic);
    connect(m_found, &QTreeWidget::itemActivated, this, &THelpWindow::showFoundTopic);
    return m_searchTab;
}

void THelpWindow::loadFile()
{
    // An empty string means that the file was opened.
    QString error = m_file.open(m_helpFile);
    // A file whose contents or index can't be read back is damaged as a whole.
    if (error.isEmpty()
        && !(loadSitemap(m_contents, m_file.ContentsFile)
            && loadSitemap(m_index, m_file.IndexFile))) {
        // Closing the file makes isOpen false, so that present later leaves the error standing
        // instead of trying the default page. The trees are emptied because one sitemap may have
        // been read before the other failed.
        m_file.close();
        m_contents->clear();
        m_index->clear();
        error = UnreadableHelpFile(m_helpFile);
    }
    // A file without a title is named after itself: "guide.chm" gives "Aide - guide.chm".
    setWindowTitle(m_file.Title.isEmpty() ? UntitledCaption.arg(QFileInfo(m_helpFile).fileName())
                                          : m_file.Title);
    if (!error.isEmpty())
        showMessage(error);
    // The index shows no expanding arrows at its top level, so nested entries are opened once and
    // for all.
    m_index->expandAll();
    // The map leads from a page to its contents entry for pageShown. When several entries name the
    // same page, the first in tree order is kept; headings without a page are left out.
    for (QTreeWidgetItemIterator item(m_contents); *item; ++item) {
        const QString local = (*item)->data(0, LocalRole).toString();
        if (!local.isEmpty() && !m_contentsPages.contains(PageKey(HelpTopicUrl(local))))
            m_contentsPages.insert(PageKey(HelpTopicUrl(local)), *item);
    }
}

bool THelpWindow::loadSitemap(QTreeWidget *tree, const QString &name)
{
    const QString object = HelpObjectPath(HelpTopicUrl(name));
    // A help file may do without a contents or an index: a missing one leaves its tree empty and
    // counts as success. Only an object that is held but cannot be read gives false.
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
    // An entry without a page is a mere heading: selecting it leaves the page shown as it is.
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
    present(m_indexTab, m_keyword);
}

void THelpWindow::showDefaultTopic()
{
    present(m_contents, m_contents);
}

void THelpWindow::present(QWidget *tab, QWidget *focus)
{
    // isHidden is true only when the tabs themselves were hidden. isVisible would not do, being
    // false also while the window has not been shown yet, and the tabs would then be toggled away.
    if (m_tabs->isHidden())
        toggleTabs();
    m_tabs->setCurrentWidget(tab);
    // Without an open file, the error that loadFile put in the pane stays there.
    if (m_file.isOpen()) {
        if (m_file.DefaultTopic.isEmpty())
            showMessage(NoDefaultTopic);
        else
            showTopic(m_file.DefaultTopic);
    }
    show();
    raise();
    activateWindow();
    // The keyboard starts in the tab: in the contents, arrows show the entries' pages; in the
    // index, what is typed chooses an entry and Enter shows its page.
    focus->setFocus();
}

void THelpWindow::toggleTabs()
{
    // The button's caption names what the next click does, hence "Afficher" once the tabs are
    // hidden.
    const bool hiding = !m_tabs->isHidden();
    // The focus leaves the tabs for the page rather than for nowhere.
    if (hiding && m_tabs->isAncestorOf(QApplication::focusWidget()))
        m_browser->setFocus();
    m_tabs->setHidden(hiding);
    m_hide->setText(hiding ? ShowCaption : HideCaption);
}

void THelpWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(PrintCaption);
    if (dialog.exec() == QDialog::Accepted)
        printPage(&printer);
}

void THelpWindow::printPage(QPrinter *printer) const
{
    printer->setDocName(m_browser->title());
    m_browser->print(printer);
}

void THelpWindow::pageShown(const QUrl &page)
{
    // The marks belong to the page opened from the results: any other page clears them, and coming
    // back to that one through the history sets them again.
    m_browser->markWords(
        PageKey(page) == PageKey(m_searchedPage) ? m_searchedWords : QStringList());
    // The contents follow the page, however it came: a link, Précédent or Suivant.
    QTreeWidgetItem *entry = m_contentsPages.value(PageKey(page));
    // A page that the contents do not list leaves the selection where it was.
    if (!entry || entry == m_contents->currentItem())
        return;
    // The flag has to be up before setCurrentItem, which emits currentItemChanged before it
    // returns.
    m_following = true;
    m_contents->setCurrentItem(entry);
    m_contents->scrollToItem(entry);
    m_following = false;
}

void THelpWindow::selectKeyword(const QString &typed)
{
    // Both sides are folded, so typing "ele" finds "Élève". The first entry in tree order that
    // begins with the text is taken; with no match, or nothing typed, the current entry stays.
    const QString wanted = FoldedForSearch(typed.trimmed());
    if (wanted.isEmpty())
        return;
    for (QTreeWidgetItemIterator item(m_index); *item; ++item) {
        if (FoldedForSearch((*item)->text(0)).startsWith(wanted)) {
            m_index->setCurrentItem(*item);
            m_index->scrollToItem(*item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void THelpWindow::tabShown()
{
    // The contents tab is the tree itself and can take the focus directly; the other two are plain
    // containers, so their field takes it.
    QWidget *tab = m_tabs->currentWidget();
    // The search's words are read from the pages once, when it is first wanted.
    if (tab == m_searchTab && !m_search)
        m_search = std::make_unique<THelpSearch>(m_file);
    // Ctrl+Tab from inside a tab leads the keyboard into the next one's first field; on the tab
    // bar itself the focus stays, for the arrows to go on through the tabs.
    if (m_tabs->isAncestorOf(QApplication::focusWidget()) && !m_tabs->tabBar()->hasFocus())
        (tab == m_searchTab ? m_searchWords : tab == m_indexTab ? m_keyword : tab)->setFocus();
}

void THelpWindow::search()
{
    if (!m_search)
        m_search = std::make_unique<THelpSearch>(m_file);
    m_found->clear();
    const QList<THelpTopic> topics = m_search->find(m_searchWords->text());
    for (const THelpTopic &topic : topics) {
        auto *item = new QTreeWidgetItem(m_found);
        item->setText(0, topic.Title);
        item->setData(0, LocalRole, topic.Page);
    }
    m_searchStatus->setText(topics.isEmpty() ? NothingFound : QString());
    // The focus is not on the status label, so its text is also given to the list as a description
    // for screen readers.
    m_found->setAccessibleDescription(m_searchStatus->text());
    if (topics.isEmpty())
        return;
    // The first result is made current so that Enter opens it at once. With no result the method
    // has already returned, and the focus has not been moved.
    m_found->setCurrentItem(m_found->topLevelItem(0));
    m_found->setFocus();
}

void THelpWindow::showFoundTopic()
{
    const QTreeWidgetItem *item = m_found->currentItem();
    if (!item)
        return;
    // The page and the words are stored before showTopic, because pageShown may run inside that
    // call and compares against them. The last line marks the words again for the case where
    // showing the page brought no sourceChanged, as when it may already be there.
    m_searchedPage = item->data(0, LocalRole).toUrl();
    m_searchedWords = SearchWords(m_searchWords->text());
    // The name for the message drops the leading slash: "/page.htm" becomes "page.htm".
    m_browser->showTopic(m_searchedPage, HelpObjectPath(m_searchedPage).mid(1));
    m_browser->markWords(m_searchedWords);
}

bool THelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_keyword && event->type() == QEvent::KeyPress
        && MovesInAList(static_cast<QKeyEvent *>(event))) {
        // The event passes this filter again on its way to the list, but the watched object is
        // then m_index, so it goes through. Returning true keeps it from the field.
        QApplication::sendEvent(m_index, event);
        return true;
    }
    // The mouse's side buttons go back and forward over any control of the window.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::BackButton && mouse->button() != Qt::ForwardButton)
        return false;
    // Taken as the window receives them, before Qt gives the focus to the control clicked: a
    // step through the history leaves the keyboard where it was. Events sent to a control
    // itself are taken there.
    const bool inThisWindow = watched->isWidgetType()
        ? static_cast<QWidget *>(watched)->window() == this
        : watched == windowHandle();
    // A dialog opened from here, such as the print dialog, is a window of its own and keeps its
    // events.
    if (!inThisWindow)
        return false;
    // The press alone moves through the history. The release is swallowed too, so that the control
    // under the mouse does not receive half a click.
    if (event->type() == QEvent::MouseButtonPress)
        mouse->button() == Qt::BackButton ? m_browser->backward() : m_browser->forward();
    return true;
}
