#pragma once

// Installs the factories of the interfaces screen readers get for the program's own widgets
// (the status bar, the link label, the fader, the file list, the toolbar band), for dialogs
// placed by hand and for its plain top-level windows. Called once, by the application object,
// before any widget is made.
void InstallAccessibleInterfaces();
