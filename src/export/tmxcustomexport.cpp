#include "tmxcustomexport.h"

TmxCustomExport::TmxCustomExport(QObject *parent)
    : QObject(parent)
{
}

void TmxCustomExport::Execute() {}
