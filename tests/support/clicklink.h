#pragma once

#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

// Clicks the link whose text is given, where the page shows it.
inline void ClickLink(QTextBrowser *browser, const QString &text)
{
    QTextCursor found = browser->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(browser->document());
    inside.setPosition(found.selectionStart() + 1);
    const QPoint at = browser->cursorRect(inside).center() + QPoint(1, 0);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
}
