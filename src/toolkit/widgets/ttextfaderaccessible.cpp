/*
 * Gives a fader the accessible role of static text and answers for its name with the line that the
 * fader's clock selects at the moment of asking.
 */
#include "ttextfaderaccessible.h"

#include "ttextfader.h"

TTextFaderAccessible::TTextFaderAccessible(TTextFader *fader)
    : QAccessibleWidget(fader, QAccessible::StaticText)
{
}

QAccessibleInterface *TTextFaderAccessible::create(const QString &className, QObject *object)
{
    // The matching class name is what makes the static_cast valid; null leaves an object of
    // another class without an interface from here.
    if (className == QLatin1String(TTextFader::staticMetaObject.className()))
        return new TTextFaderAccessible(static_cast<TTextFader *>(object));
    return nullptr;
}

QString TTextFaderAccessible::text(QAccessible::Text type) const
{
    if (type != QAccessible::Name)
        return QAccessibleWidget::text(type);
    const auto *fader = static_cast<const TTextFader *>(object());
    // The line fading in is the one being read, even before it is fully shown.
    const int line = fader->frame().Line;
    return line >= 0 && line < fader->Lines.size() ? fader->Lines.at(line) : QString();
}
