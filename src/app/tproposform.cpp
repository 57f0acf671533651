#include "tproposform.h"

TProposForm::TProposForm(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" A propos"));
}
