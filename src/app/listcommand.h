#pragma once

class QString;
struct TCommandLine;

// Lists the command line's folder without a window and writes it as its format says: the
// bytes of the window's Enregistrer or Exporter to standard output or the output file, or
// Imprimer's pages to a printer. Answers the exit status: 0 done, 1 done without some
// entries that could not be read, 2 nothing done (the causes on standard error).
int RunListCommand(const TCommandLine &line, int &argc, char **argv);

// Writes the usage error's two lines on standard error and answers the exit status for it.
int UsageFailure(const QString &text);
