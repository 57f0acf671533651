/*
 * Notes the active window before the dialog's own event loop and reactivates it afterwards if it
 * is still visible.
 */
#include "execmodal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

int ExecModal(QDialog &dialog)
{
    // Becomes null if the window is deleted while the dialog runs, which the test after exec()
    // relies on.
    QPointer<QWidget> before = QApplication::activeWindow();
    if (!before && dialog.parentWidget())
        before = dialog.parentWidget()->window();
    const int result = dialog.exec();
    if (before && before->isVisible())
        before->activateWindow();
    return result;
}
