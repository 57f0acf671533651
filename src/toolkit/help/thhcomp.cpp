#include "thhcomp.h"

#include "thelpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>

QString HelpFileLocation(const QString &file)
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(file));
}

THHComp::THHComp(QObject *parent)
    : QObject(parent)
{
}

THHComp::~THHComp()
{
    CloseAll();
}

void THHComp::Loaded(QWidget *form)
{
    m_helpPath = HelpFileLocation(HelpFile);
    m_form = form;
    // A filter on the application sees each key before the control that has the focus, as a
    // key preview on the form does.
    QCoreApplication::instance()->installEventFilter(this);
}

void THHComp::DisplayIndex()
{
    window(HelpFile)->showIndex();
}

void THHComp::DisplayDefaultTopic()
{
    window(m_helpPath)->showDefaultTopic();
}

void THHComp::CloseAll()
{
    m_windows.clear();
}

THelpWindow *THHComp::window(const QString &file)
{
    // One window per help file, reused by every later call on the same file.
    const QString location = HelpFileLocation(file);
    for (const std::unique_ptr<THelpWindow> &window : m_windows)
        if (window->helpFile() == location)
            return window.get();
    m_windows.push_back(std::make_unique<THelpWindow>(location));
    return m_windows.back().get();
}

bool THHComp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget *>(watched)->window() != m_form)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    constexpr Qt::KeyboardModifiers Held
        = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (key->key() != Qt::Key_F1 || (key->modifiers() & Held))
        return false;
    DisplayDefaultTopic();
    return true;
}
