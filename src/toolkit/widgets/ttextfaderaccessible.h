#pragma once

#include <QAccessibleWidget>

class TTextFader;

// What a screen reader sees of the fader: a static text that reads the line shown now. The
// changes of line are not announced: a reader would speak every second and a half.
class TTextFaderAccessible : public QAccessibleWidget
{
public:
    explicit TTextFaderAccessible(TTextFader *fader);

    // The factory Qt asks for a fader's interface.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    QString text(QAccessible::Text type) const override;
};
