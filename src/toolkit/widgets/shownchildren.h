#pragma once

#include <QWidgetList>

class QWidget;

// A widget's child controls that are not hidden, in the order they were made: what a screen
// reader is given of a band or dialog, where a control kept hidden is no control at all.
QWidgetList ShownChildren(const QWidget *parent);
