#pragma once

#include "tchmfile.h"

#include <QHash>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THelpBrowser;
class THelpSearch;

// A window showing one compiled help file, as help viewers do: a toolbar (Masquer/Afficher,
// Précédent, Suivant, Imprimer) over three tabs (Sommaire, Index, Rechercher) beside the page
// pane. A file that cannot be read leaves the tabs empty and says why in the pane.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit THelpWindow(const QString &helpFile, QWidget *parent = nullptr);
    ~THelpWindow() override;

    // The help file this window shows, as it was asked for.
    QString helpFile() const { return m_helpFile; }

    // Brings the window up on the index tab, the default topic in the pane.
    void showIndex();

    // Brings the window up on the contents tab with the default topic in the pane.
    void showDefaultTopic();

    // Shows a page of the file, named as the sitemaps name it; a page the file does not hold,
    // or cannot give back, is reported in the pane.
    void showTopic(const QString &local);

    // Prints the page shown on the printer as set up.
    void printPage(QPrinter *printer) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    QWidget *createToolbar();
    QWidget *createIndexTab();
    QWidget *createSearchTab();
    void loadFile();
    // Fills the tree from the sitemap the file names; false when the file lists it but
    // cannot give it back.
    bool loadSitemap(QTreeWidget *tree, const QString &name);
    void showItemTopic(QTreeWidgetItem *item);
    void showMessage(const QString &message);
    void present(QWidget *tab, QWidget *focus);

    void toggleTabs();
    void print();
    void pageShown(const QUrl &page);
    void selectKeyword(const QString &typed);
    void tabShown();
    void search();
    void showFoundTopic();

    QString m_helpFile;
    TChmFile m_file;
    QToolButton *m_hide;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_print;
    QTabWidget *m_tabs;
    QTreeWidget *m_contents;
    QWidget *m_indexTab;
    QLineEdit *m_keyword;
    QTreeWidget *m_index;
    QWidget *m_searchTab;
    QLineEdit *m_searchWords;
    QTreeWidget *m_found;
    QLabel *m_searchStatus;
    THelpBrowser *m_browser;
    // The contents' entries by the page they show, for the contents to follow the page.
    QHash<QString, QTreeWidgetItem *> m_contentsPages;
    bool m_following = false;
    std::unique_ptr<THelpSearch> m_search;
    // The words searched, marked in the page shown from the search's list.
    QStringList m_searchedWords;
    QUrl m_searchedPage;
};
