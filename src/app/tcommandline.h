#pragma once

#include "tlistingchoice.h"

#include <QByteArray>
#include <QString>

// What the command line asks for: the window (with or without a folder), one of the lists
// without a window, or a text on standard output.
enum class TCommandMode { Window, Text, Html, Print, Help, Version, UsageError };

// The command line once read. Folder, output file and printer are the raw bytes of argv:
// a name that is not UTF-8 keeps its bytes.
struct TCommandLine
{
    TCommandMode mode = TCommandMode::Window;
    QByteArray folder; // as given: a path or a file: URI; empty when none was given
    QByteArray output; // -o FILE, when outputOption is set; else standard output
    QByteArray printer; // --printer NAME; empty for the default printer
    TListingChoice choice; // -R: the subfolders' files too
    QString usageError; // the line said before "Essayez…", for UsageError
    // The option that chose the mode, and those that need a list format, as they were typed:
    // the usage errors name them so.
    QByteArray formatOption;
    QByteArray outputOption;
    QByteArray printerOption;
};

// Reads the options from the raw argv, before any application object exists. "--" ends the
// options; a long option's value comes after it or after "=", a short one's after it or
// glued to it. Options the window passes on to Qt (-display NAME) are left in argv.
TCommandLine ParseCommandLine(int argc, const char *const *argv);

// The usage text of --help, in French: every option, one line each.
QString UsageText();
