#include "tlocaleforms.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Qt's long form ends in the zone ("14:22:08 UTC"); the zone is dropped from the pattern
// rather than from the text, since a zone's name may hold blanks.
QString LongTimePattern(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return format.trimmed();
}

} // namespace

QString ShortDateText(const QDate &date)
{
    // The forms have no era, so a year before 1 would pass for one after it, and their years
    // have four digits.
    if (date.year() < 1 || date.year() > 9999)
        return QString();
    return QLocale().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime &time)
{
    // A listing asks for thousands of times: the pattern is made once per locale.
    static QLocale patternLocale;
    static QString pattern = LongTimePattern(patternLocale);
    const QLocale locale;
    if (locale != patternLocale) {
        patternLocale = locale;
        pattern = LongTimePattern(locale);
    }
    return locale.toString(time, pattern);
}
