#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class THelpWindow;

// The help component: opens the program's compiled help file in help windows of its own,
// gives its form the F1 key, and closes every help window when it is destroyed.
class THHComp : public QObject
{
    Q_OBJECT
public:
    explicit THHComp(QObject *parent = nullptr);
    ~THHComp() override;

    // The help file's name, as the commands give it.
    QString HelpFile;

    // The help file beside the program's executable; known once the form has been loaded.
    QString HelpPath() const { return m_helpPath; }

    // Called once the form has been loaded: computes the full help path and takes over F1
    // in every control of the form.
    void Loaded(QWidget *form);

    // Opens HelpFile (a bare name is looked for beside the executable) at its index.
    void DisplayIndex();

    // Opens the full help path at help context 0: the file's default topic.
    void DisplayDefaultTopic();

    // Closes every help window this component opened.
    void CloseAll();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    THelpWindow *window(const QString &file);

    QString m_helpPath;
    QPointer<QWidget> m_form;
    std::vector<std::unique_ptr<THelpWindow>> m_windows;
};

// Where the help system looks for a help file: a bare or relative name in the executable's
// folder, never in the current directory; an absolute path as it is.
QString HelpFileLocation(const QString &file);
