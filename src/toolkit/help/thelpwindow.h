#pragma once

#include "tchmfile.h"

#include <QWidget>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class THelpBrowser;

// A window showing one compiled help file: its contents and index in two tabs beside the
// page pane. A file that cannot be read leaves the tabs empty and says why in the pane.
class THelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit THelpWindow(const QString &helpFile, QWidget *parent = nullptr);

    // The help file this window shows, as it was asked for.
    QString helpFile() const { return m_helpFile; }

    // Brings the window up on the index tab, the default topic in the pane.
    void showIndex();

    // Brings the window up on the contents tab with the default topic in the pane.
    void showDefaultTopic();

    // Shows a page of the file, named as the sitemaps name it; a page the file does not hold,
    // or cannot give back, is reported in the pane.
    void showTopic(const QString &local);

private:
    void createWidgets();
    void loadFile();
    // Fills the tree from the sitemap the file names; false when the file lists it but
    // cannot give it back.
    bool loadSitemap(QTreeWidget *tree, const QString &name);
    void showItemTopic(QTreeWidgetItem *item);
    void showMessage(const QString &message);
    void present(QWidget *tab);

    QString m_helpFile;
    TChmFile m_file;
    QTabWidget *m_tabs;
    QTreeWidget *m_contents;
    QTreeWidget *m_index;
    THelpBrowser *m_browser;
};
