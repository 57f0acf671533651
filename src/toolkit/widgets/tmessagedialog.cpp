#include "tmessagedialog.h"

#include "execmodal.h"
#include "twindowplace.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QPushButton>

namespace {

// A GNOME session would put the affirmative button last; the buttons keep the order in which
// the program adds them.
class ButtonOrderStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

TMessageDialog::TMessageDialog(const QString &text, QWidget *parent)
    : QMessageBox(
        QMessageBox::Question, QStringLiteral("Confirmation"), text, QMessageBox::NoButton, parent)
{
    setTextFormat(Qt::PlainText);
    QPushButton *yes = addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton *no = addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    setDefaultButton(yes);
    setEscapeButton(no);

    auto *buttons = findChild<QDialogButtonBox *>();
    auto *style = new ButtonOrderStyle;
    style->setParent(this); // created after the button box, so it is destroyed after it
    buttons->setStyle(style);
    buttons->setCenterButtons(true);
}

TModalResult TMessageDialog::run()
{
    ExecModal(*this);
    if (m_closedByBox)
        return mrCancel;
    return buttonRole(clickedButton()) == QMessageBox::YesRole ? mrYes : mrNo;
}

void TMessageDialog::showEvent(QShowEvent *event)
{
    // The box takes its final size in its own show event; it is placed right after, before
    // its window is mapped.
    QMessageBox::showEvent(event);
    if (parentWidget())
        TWindowPlace::CentreOver(this, TWindowPlace::OuterRect(parentWidget()->window()));
}

void TMessageDialog::closeEvent(QCloseEvent *event)
{
    // Buttons and Escape end the box without a close event: only the box's own close path
    // (its close button, the window menu, Alt+F4) arrives here.
    m_closedByBox = true;
    QMessageBox::closeEvent(event);
}
