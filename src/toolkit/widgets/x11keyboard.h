#pragma once

// On X11, makes a held key repeat as presses alone instead of pairs of a release and a press.
// Qt tells such a pair from a real release only when both have already arrived; when they
// have not, the release runs a command and the next repeat answers the dialog it opened.
// Does nothing on another display platform.
void MakeKeyRepeatDetectable();
