#include "accessibleinterfaces.h"

#include "t_estatusbaraccessible.h"
#include "tasurllabelaccessible.h"
#include "ttextfaderaccessible.h"
#include "twindowaccessible.h"

#include <QAccessible>

void InstallAccessibleInterfaces()
{
    // Each factory answers for its own class only; the windows' answers for what is left of a
    // plain QWidget window once Qt's own classes have answered.
    QAccessible::installFactory(&TWindowAccessible::create);
    QAccessible::installFactory(&TEStatusBarAccessible::create);
    QAccessible::installFactory(&TAsUrlLabelAccessible::create);
    QAccessible::installFactory(&TTextFaderAccessible::create);
}
