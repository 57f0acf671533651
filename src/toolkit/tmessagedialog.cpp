#include "tmessagedialog.h"

#include <QCloseEvent>
#include <QPushButton>

TMessageDialog::TMessageDialog(const QString &text, QWidget *centreOver)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Confirmation"), text,
                  QMessageBox::NoButton, centreOver)
    , m_centreOver(centreOver)
{
    QPushButton *yes = addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    setDefaultButton(yes);
    setEscapeButton(no);
    setTextFormat(Qt::PlainText);
}

int TMessageDialog::run()
{
    exec();
    if (m_closedByBox)
        return mrCancel;
    return buttonRole(clickedButton()) == QMessageBox::YesRole ? mrYes : mrNo;
}

void TMessageDialog::showEvent(QShowEvent *event)
{
    // The box takes its final size in its own show event; it is placed right after, before
    // its window is mapped.
    QMessageBox::showEvent(event);
    if (m_centreOver)
        move(CentredPlace(m_centreOver->frameGeometry(), frameGeometry().size()));
}

void TMessageDialog::closeEvent(QCloseEvent *event)
{
    // Buttons and Escape hide the box without a close event: only the box's own close path
    // arrives here.
    m_closedByBox = true;
    QMessageBox::closeEvent(event);
}

QPoint CentredPlace(const QRect &over, const QSize &size)
{
    const int left = over.left() + (over.width() - size.width()) / 2;
    const int top = over.top() + (over.height() - size.height()) / 2;
    return QPoint(qMax(0, left), qMax(0, top));
}
