#include "accessibleinterfaces.h"

#include "forwardaccessibleevent.h"
#include "t_estatusbaraccessible.h"
#include "tasurllabelaccessible.h"
#include "tgpanelaccessible.h"
#include "tlistviewaccessible.h"
#include "treadingorderaccessible.h"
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
    QAccessible::installFactory(&TListViewAccessible::create);
    QAccessible::installFactory(&TGPanelAccessible::create);
    QAccessible::installFactory(&TReadingOrderAccessible::create);
    QAccessible::installUpdateHandler(&ForwardAccessibleEvent);
}
