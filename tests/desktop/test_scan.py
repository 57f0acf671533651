"""The real program on a real X server: a double click on "Dossier personnel" lists it."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from harness import Desktop, HOME_ROW, TREE_ORIGIN, TREE_ROW_HEIGHT, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
# Built beside the program: draws a status bar with a given caption, as the program does.
RENDERER = os.path.join(os.path.dirname(os.path.abspath(PROGRAM)), "render_statusbar")

STATUS_BAR = (0, 549, 794, 25)
CLOCK_SECTION = 100   # the date and time sections at both ends tick: left out of the comparison


class Scan(unittest.TestCase):
    def setUp(self):
        self.pictures = tempfile.mkdtemp(prefix="listorama-scan-")
        self.addCleanup(shutil.rmtree, self.pictures, ignore_errors=True)

    def crop_caption(self, picture, top, name):
        """The middle of the status bar, between the clock's sections."""
        out = os.path.join(self.pictures, name)
        width = STATUS_BAR[2] - 2 * CLOCK_SECTION
        subprocess.run(["convert", picture, "-crop",
                        f"{width}x{STATUS_BAR[3]}+{CLOCK_SECTION}+{top}", "+repage", out],
                       check=True)
        return out

    def expected_caption(self, desktop, caption):
        picture = os.path.join(self.pictures, "expected.png")
        subprocess.run([RENDERER, str(STATUS_BAR[2]), str(STATUS_BAR[3]), caption, picture],
                       env=desktop.env(), check=True)
        return self.crop_caption(picture, 0, "expected-caption.png")

    def shows(self, desktop, expected):
        shot = desktop.screenshot(os.path.join(self.pictures, "window.png"), desktop.main)
        seen = self.crop_caption(shot, STATUS_BAR[1], "seen-caption.png")
        # compare answers 0 when no pixel differs.
        return subprocess.run(["compare", "-metric", "AE", seen, expected, "null:"],
                              capture_output=True).returncode == 0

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
            self.assertTrue(self.shows(desktop, self.expected_caption(desktop, "")))

            desktop.list_home()
            expected = self.expected_caption(desktop, f"{desktop.home} {len(files)} fichier(s)")
            wait_for(lambda: self.shows(desktop, expected), what="the status text")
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
            self.assertTrue(self.shows(desktop, self.expected_caption(desktop, "")))

            # The mouse's right button on "Dossier personnel", then the menu's second entry by
            # the keyboard.
            shown = len(desktop.windows(""))
            x, y = TREE_ORIGIN
            desktop.click_client(x + 60, y + 2 + HOME_ROW * TREE_ROW_HEIGHT + TREE_ROW_HEIGHT // 2,
                                 button=3)
            wait_for(lambda: len(desktop.windows("")) > shown, what="the context menu")
            desktop.key("Down", "Down", "Return")
            expected = self.expected_caption(
                desktop, f"{desktop.home} (avec les sous-dossiers) 4 fichier(s)")
            wait_for(lambda: self.shows(desktop, expected), what="the status text")
            self.assertTrue(desktop.running())


if __name__ == "__main__":
    unittest.main()
