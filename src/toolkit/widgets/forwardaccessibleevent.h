#pragma once

class QAccessibleEvent;

// What Qt tells screen readers passes here first: a text change of a control that is kept
// hidden (state, such as the main window's current folder) goes no further, since a reader is
// never given that control; everything else goes on as Qt sends it. Installed as Qt's update
// handler by InstallAccessibleInterfaces.
void ForwardAccessibleEvent(QAccessibleEvent *event);
