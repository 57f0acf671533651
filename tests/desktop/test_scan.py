"""The real program on a real X server: a double click on "Dossier personnel" lists it."""

import os
import sys
import unittest

from harness import Desktop, HOME_ROW, TREE_ORIGIN, TREE_ROW_HEIGHT, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"


class Scan(unittest.TestCase):
    def test_double_click_on_home_lists_its_files(self):
        with Desktop(PROGRAM) as desktop:
            files = (("Lettre à Anne.txt", 2000), ("écran.png", 48000), ("budget.ods", 12800),
                     ("Rapport annuel.pdf", 530000), ("sauvegarde.tar.gz", 3000000),
                     ("notes", 700), ("installer.sh", 600), (".profil", 1))
            for name, size in files:
                with open(os.path.join(desktop.home, name), "wb") as file:
                    file.truncate(size)
            for folder in ("Documents", "Images", ".cache"):
                os.mkdir(os.path.join(desktop.home, folder))
            desktop.start()
            self.assertTrue(desktop.status_shows(""))

            desktop.list_home(len(files))
            self.assertTrue(desktop.running())
            # LISTORAMA_SCREENSHOT=docs/listing.png keeps the listed window for the README.
            if os.environ.get("LISTORAMA_SCREENSHOT"):
                desktop.screenshot(os.path.abspath(os.environ["LISTORAMA_SCREENSHOT"]), desktop.main)

    def test_context_menu_lists_home_with_its_subfolders(self):
        with Desktop(PROGRAM) as desktop:
            for name in ("a.txt", "Documents/lettre.odt", "Documents/2026/impots.pdf",
                         "Images/photo.png", ".cache/vide/"):
                path = os.path.join(desktop.home, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                if not name.endswith("/"):
                    open(path, "wb").close()
            desktop.start()
            self.assertTrue(desktop.status_shows(""))

            # The mouse's right button on "Dossier personnel", then the menu's second entry by
            # the keyboard.
            shown = len(desktop.windows(""))
            x, y = TREE_ORIGIN
            desktop.click_client(x + 60, y + 2 + HOME_ROW * TREE_ROW_HEIGHT + TREE_ROW_HEIGHT // 2,
                                 button=3)
            wait_for(lambda: len(desktop.windows("")) > shown, what="the context menu")
            desktop.key("Down", "Down", "Return")
            desktop.wait_status(f"{desktop.home} (avec les sous-dossiers) 4 fichier(s)")
            self.assertTrue(desktop.running())


if __name__ == "__main__":
    unittest.main()
