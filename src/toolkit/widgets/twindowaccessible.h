#pragma once

#include <QAccessibleWidget>

// What a screen reader sees of a plain top-level window of the program (the main window,
// a help window): a window named by its title. Qt would show it as a mere filler, which a
// reader does not announce when it comes to the front.
class TWindowAccessible : public QAccessibleWidget
{
public:
    explicit TWindowAccessible(QWidget *window);

    // The factory Qt asks for every object; it answers for such windows only.
    static QAccessibleInterface *create(const QString &className, QObject *object);
};
