"""The tree's "Lister en filtrant…" on a real X server: its dialog "Filtrer la liste", centred
on the main window, driven by the keyboard alone (the menu key, the mnemonics, Return and
Escape) and by the mouse alone; the list it gives; its settings file, written by OK and by
nothing else; and `listorama --filter PATTERNS DIR`, which opens the window listed that way."""

import os
import re
import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"

FILES = ["Rapport.PDF", "notes.odt", "calcul.ods", "image.png", ".brouillon.pdf", "zèbre"]
DIALOG = "^Filtrer la liste$"
# The dialog's controls in its client area, as the program places them.
FIELD = (100 + 134, 12 + 11)
BOX = (100 + 7, 45 + 9)  # the box's square, at its left end
OK = (212 + 37, 76 + 12)
CANCEL = (293 + 37, 76 + 12)
ROWS = (230, 90, 150, 40)  # a part of the file list where rows are drawn
MENU_ENTRIES = 5
FILTER_ENTRY = 2  # "Lister en filtrant…", from 0


def centred(over, size):
    """The program's rule: each half rounded toward zero, a negative coordinate taken as 0."""
    left, top, width, height = over
    return (max(0, left + int((width - size[0]) / 2)), max(0, top + int((height - size[1]) / 2)))


def listed_names(desktop):
    """The names in the list, through Copier: the text's first column, between its dash lines."""
    text = wait_for(lambda: desktop.copied_list(), what="the copied list").decode("utf-8")
    lines = text.split("\r\n")
    dashes = [index for index, line in enumerate(lines) if line and set(line) == {"-"}]
    return sorted(line.split(" ")[0] for line in lines[dashes[0] + 1:dashes[1]])


class Filter(unittest.TestCase):
    def desktop(self):
        desktop = Desktop(PROGRAM)
        self.config = os.path.join(desktop.home, ".config")
        desktop.extra_env["XDG_CONFIG_HOME"] = self.config
        self.settings = os.path.join(self.config, "LISTORAMA 1.5", "filtre.ini")
        for name in FILES:
            with open(os.path.join(desktop.home, name), "w") as file:
                file.write(name)
        return desktop

    def settings_written(self):
        """The settings file's lines, and every file under the configuration folder."""
        with open(self.settings, encoding="utf-8") as file:
            lines = [line.strip() for line in file if line.strip()]
        found = [os.path.relpath(os.path.join(folder, name), self.config)
                 for folder, _, names in os.walk(self.config) for name in names]
        return lines, found

    def assertCentred(self, desktop, dialog):
        frame = desktop.outer(desktop.main)
        seen = desktop.outer(dialog)
        corner = centred(frame, seen[2:])
        self.assertLessEqual(max(abs(seen[0] - corner[0]), abs(seen[1] - corner[1])), 1,
                             f"dialog at {seen[:2]}, expected {corner}")

    def open_by_keyboard(self, desktop):
        # "Dossier personnel" has the focus; the menu key opens its menu.
        desktop.key("shift+F10", *["Down"] * (FILTER_ENTRY + 1), "Return")
        return desktop.wait_window(DIALOG)

    def open_by_mouse(self, desktop):
        """A right click on "Dossier personnel", then a click on the menu's entry."""
        desktop.click_client(60, 62 + 2 + 18 + 9, button=3)
        menu = wait_for(lambda: self.menu(desktop), what="the tree's menu")
        left, top, width, height = desktop.geometry(menu)
        desktop.click_at(left + width // 2, top + height * (2 * FILTER_ENTRY + 1)
                         // (2 * MENU_ENTRIES))
        return desktop.wait_window(DIALOG)

    def menu(self, desktop):
        """The program's popup menu: its one shown window besides the main one."""
        out = desktop.run("xdotool", "search", "--onlyvisible", "--pid",
                          str(desktop.process.pid), check=False)
        others = [int(window) for window in out.split() if int(window) != desktop.main]
        return others[-1] if others else None

    def test_keyboard_alone(self):
        with self.desktop() as desktop:
            desktop.start()
            desktop.key("Down")
            dialog = self.open_by_keyboard(desktop)
            self.assertCentred(desktop, dialog)
            # The field has the keyboard; Alt+A ticks the box, Alt+N is back in the field.
            desktop.type_text("*.pdf")
            desktop.key("alt+a", "alt+n", "End")
            desktop.type_text(" ;")
            desktop.key("Return")
            desktop.wait_no_window(DIALOG)
            wait_for(lambda: desktop.darkest(*ROWS) < 0.5, what="the listed rows")
            self.assertEqual(listed_names(desktop), [".brouillon.pdf", "Rapport.PDF"])
            lines, found = wait_for(lambda: os.path.exists(self.settings)
                                    and self.settings_written(), what="the settings file")
            self.assertIn("Noms=*.pdf", lines)
            self.assertIn("AvecLesSousDossiers=true", lines)
            self.assertEqual(found, ["LISTORAMA 1.5/filtre.ini"])

            # Again: the last patterns come back selected, typing replaces them, and Escape
            # leaves the list and the file as they were.
            with open(self.settings, "rb") as file:
                before = file.read()
            self.open_by_keyboard(desktop)
            desktop.type_text("*.od?")
            desktop.key("Escape")
            desktop.wait_no_window(DIALOG)
            self.assertEqual(listed_names(desktop), [".brouillon.pdf", "Rapport.PDF"])
            with open(self.settings, "rb") as file:
                self.assertEqual(file.read(), before)

            # And Return at once takes them as they were offered.
            self.open_by_keyboard(desktop)
            desktop.key("Delete")
            desktop.type_text("*.PNG")
            desktop.key("Return")
            desktop.wait_no_window(DIALOG)
            wait_for(lambda: listed_names(desktop) == ["image.png"], what="the new list")

    def test_mouse_alone(self):
        with self.desktop() as desktop:
            desktop.start()
            dialog = self.open_by_mouse(desktop)
            self.assertCentred(desktop, dialog)
            desktop.click_client(*FIELD, window=dialog)
            desktop.type_text("*.od?")
            desktop.click_client(*BOX, window=dialog)
            desktop.click_client(*OK, window=dialog)
            desktop.wait_no_window(DIALOG)
            wait_for(lambda: desktop.darkest(*ROWS) < 0.5, what="the listed rows")
            self.assertEqual(listed_names(desktop), ["calcul.ods", "notes.odt"])
            lines, _ = wait_for(lambda: os.path.exists(self.settings)
                                and self.settings_written(), what="the settings file")
            self.assertIn("Noms=*.od?", lines)
            self.assertIn("AvecLesSousDossiers=true", lines)

            # Annuler, then the window's close box: nothing changes.
            with open(self.settings, "rb") as file:
                before = file.read()
            for close in ("Annuler", "close box"):
                with self.subTest(close):
                    dialog = self.open_by_mouse(desktop)
                    desktop.click_client(*BOX, window=dialog)
                    if close == "Annuler":
                        desktop.click_client(*CANCEL, window=dialog)
                    else:
                        desktop.close_window(dialog)
                    desktop.wait_no_window(DIALOG)
                    self.assertEqual(listed_names(desktop), ["calcul.ods", "notes.odt"])
                    with open(self.settings, "rb") as file:
                        self.assertEqual(file.read(), before)

    def test_command_line_opens_the_window_filtered(self):
        with self.desktop() as desktop:
            desktop.start("--filter", " *.png ; Z* ", desktop.home)
            wait_for(lambda: desktop.darkest(*ROWS) < 0.5, what="the listed rows")
            self.assertEqual(listed_names(desktop), ["image.png", "zèbre"])
            # No dialog, no settings written.
            self.assertFalse(os.path.exists(self.config))


if __name__ == "__main__":
    unittest.main()
