#pragma once

// Installs the factories of the interfaces screen readers get for the program's own widgets
// (the status bar, the link label, the fader) and for its plain top-level windows. Called once,
// by the application object, before any widget is made.
void InstallAccessibleInterfaces();
