"""The help window prints the page it shows through Qt's print dialog, on the test's own CUPS
server (the one test_print.py starts), by the keys alone."""

import glob
import os
import unittest

# test_print takes the program's path from the command line as it is imported.
from test_print import PROGRAM, PrintServer, missing_tools, pages
from harness import Desktop, wait_for

HELP_TITLE = "^Aide de LISTORAMA$"
DIALOG_TITLE = "^Imprimer$"
HOME_PAGE = "Bienvenue dans LISTORAMA"


@unittest.skipIf(os.geteuid() != 0, "the CUPS scheduler and cups-pdf need root")
@unittest.skipIf(missing_tools(), f"missing: {' '.join(missing_tools())}")
class HelpPrint(unittest.TestCase):
    def test_page_printed_from_the_help_window(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            server.add_queue()
            server.make_default()
            desktop.start()
            # F1 opens the help on its contents, the keyboard in them; Shift+Tab goes back
            # over the tabs to Imprimer (Précédent and Suivant wait for a history).
            desktop.key("F1")
            desktop.wait_window(HELP_TITLE)
            desktop.key("shift+Tab", "shift+Tab", "space")
            desktop.wait_window(DIALOG_TITLE)
            desktop.key("Return")
            desktop.wait_no_window(DIALOG_TITLE)
            job = wait_for(lambda: server.jobs(), what="the print job")[-1]
            attributes = server.wait_done(job)
            self.assertEqual(attributes["job-state"], "completed", server.error_log())
            self.assertEqual(attributes["job-name"], HOME_PAGE)
            # cups-pdf names its file after the job's number and title; other private servers
            # on the machine number their jobs from 1 too, so the title tells ours.
            printed = [path for path in glob.glob(os.path.join(server.output_dir, f"job_{job}-*.pdf"))
                       if "Bienvenue" in os.path.basename(path)]
            self.assertEqual(len(printed), 1, printed)
            self.assertGreaterEqual(pages(printed[0]), 1)
            self.assertEqual(len(server.jobs()), 1)
            self.assertTrue(desktop.running())


if __name__ == "__main__":
    unittest.main()
