#pragma once

class QDialog;

// Runs a dialog modally and answers its result. Once it is closed, the window that was
// active before it (else the one it stands over) is made active again, so that the control
// that had the keyboard focus has it back: without a window manager nobody else would.
int ExecModal(QDialog &dialog);
