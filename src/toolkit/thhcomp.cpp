/*
 * Hands the parent to QObject, which then deletes the component with itself.
 */
#include "thhcomp.h"

THHComp::THHComp(QObject *parent)
    : QObject(parent)
{
}

void THHComp::DisplayIndex() {}
