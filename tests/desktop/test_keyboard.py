"""The keyboard alone on a real X server: a folder listed from the tree, the list saved
through the toolbar, a held Enter on Quitter, and the tree's menu from Shift+F10 and the menu
key, without a single mouse event; the file
list's focus, seen around its row at the contrast WCAG 2.2 asks of a focus indicator (3:1,
success criteria 1.4.11 and 2.4.7)."""

import os
import subprocess
import sys
import time
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"

# Name, size in bytes, local modification time; what the list shows of each: size text, type.
FILES = [
    ("notes.qqq", 3072, (2011, 3, 15, 14, 22, 8), "3 Ko", "Fichier QQQ"),
    ("zèbre", 1024, (2010, 12, 1, 9, 5, 30), "1 Ko", "Fichier"),
]
CAPTIONS = ["Nom", "Taille", "Type", "Date de modification"]
SAVE_TITLE = "^ Enregistrer la liste de fichiers $"
LIST = (208, 62, 579, 487)  # the file list's place in the client area
NAME_COLUMN_SPACE = 200  # right of the names in the Nom column: rows' background alone there
FOCUS_CONTRAST = 3.0
# An autorepeating key: the server repeats a key held longer than its delay (660 ms).
HOLD_SECONDS = 1.5


def expected_text():
    """The text file of the listed folder: each column as wide as its longest text (captions
    left out), cells filled with blanks after the text and joined by one blank, the rows
    between two dash lines as long as a row, every line ended by CR LF."""
    rows = [[name, size, kind, time.strftime("%d/%m/%Y %H:%M:%S", when + (0, 0, -1))]
            for name, _, when, size, kind in sorted(FILES)]
    widths = [max(len(row[column]) for row in rows) for column in range(len(CAPTIONS))]
    dashes = "-" * (sum(widths) + len(widths) - 1)
    lines = [" ".join(text.ljust(width) for text, width in zip(row, widths))
             for row in [CAPTIONS] + rows]
    return "".join(line + "\r\n" for line in
                   [lines[0], dashes] + lines[1:] + [dashes]).encode("utf-8")


def luminance(colour):
    """WCAG 2.2's relative luminance of an sRGB colour."""
    def linear(channel):
        value = channel / 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    red, green, blue = (linear(channel) for channel in colour)
    return 0.2126 * red + 0.7152 * green + 0.0722 * blue


def contrast(first, second):
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def make_files(folder):
    for name, size, when, _, _ in FILES:
        path = os.path.join(folder, name)
        with open(path, "wb") as file:
            file.write(b"x" * size)
        stamp = time.mktime(when + (0, 0, -1))
        os.utime(path, (stamp, stamp))


class KeyboardOnly(unittest.TestCase):
    def test_list_save_and_hold_enter_on_quitter(self):
        with Desktop(PROGRAM) as desktop:
            make_files(desktop.home)
            desktop.start()
            # The tree has the focus on "Ordinateur"; "Dossier personnel" is the next row.
            desktop.key("Down", "Return")
            wait_for(lambda: desktop.darkest(230, 90, 150, 40) < 0.5, what="the listed rows")

            # Tree, list, then Effacer, Rafraîchir, Copier, Enregistrer.
            desktop.key(*["Tab"] * 5, "space")
            desktop.wait_window(SAVE_TITLE)
            desktop.key("ctrl+a")
            desktop.type_text("liste")
            desktop.key("Return")
            desktop.wait_no_window(SAVE_TITLE)
            saved = os.path.join(desktop.home, "liste.txt")
            wait_for(lambda: os.path.exists(saved), what="the saved file")
            with open(saved, "rb") as file:
                self.assertEqual(file.read(), expected_text())

            # The focus came back to Enregistrer: Space opens its dialog again.
            desktop.key("space")
            desktop.wait_window(SAVE_TITLE)
            desktop.key("Escape")
            desktop.wait_no_window(SAVE_TITLE)

            # Exporter, Imprimer, A propos, Aide, Quitter; Enter held there runs it once, on
            # its release, and none of its repeats answers Oui in the box that opens.
            desktop.key(*["Tab"] * 5)
            desktop.run("xdotool", "keydown", "Return")
            time.sleep(HOLD_SECONDS)  # the user's hold, not a wait for the program
            self.assertEqual(desktop.windows("^Confirmation$"), [])
            desktop.run("xdotool", "keyup", "Return")
            desktop.wait_window("^Confirmation$")
            self.assertTrue(desktop.running())
            desktop.key("Escape")  # Non
            desktop.wait_no_window("^Confirmation$")
            self.assertTrue(desktop.running())

            # Back on Quitter once more: Space asks again, and Oui (Enter) ends the program.
            desktop.key("space")
            desktop.wait_focused("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0)

    def test_menu_keys_open_the_trees_menu(self):
        with Desktop(PROGRAM) as desktop:
            desktop.start()
            desktop.key("Down")  # "Dossier personnel", with the focus
            for keys in (["shift+F10"], ["Menu"]):
                with self.subTest(keys[0]):
                    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=b"avant",
                                   env=desktop.env(), check=True)
                    wait_for(lambda: desktop.clipboard() == b"avant", what="the clipboard")
                    # Its fourth entry, "Copier le chemin", copies the current node's path.
                    desktop.key(*keys, "Down", "Down", "Down", "Down", "Return")
                    wait_for(lambda: desktop.clipboard() == desktop.home.encode(),
                             what="the path on the clipboard")

    def test_list_focus_is_seen_around_its_row(self):
        with Desktop(PROGRAM) as desktop:
            make_files(desktop.home)
            desktop.start()
            desktop.key("Down", "Return")
            wait_for(lambda: desktop.darkest(230, 90, 150, 40) < 0.5, what="the listed rows")
            # Into the list, onto its second row: selected, with the focus.
            desktop.key("Tab", "Down")
            x = LIST[0] + NAME_COLUMN_SPACE

            def selected_row():
                """The pixel column, and the run of the selected row's highlight in it (a
                coloured run below the header) once drawn."""
                column = desktop.pixels(x, LIST[1], 1, 120)
                band = [y for y, colour in enumerate(column)
                        if y > 25 and max(colour) - min(colour) > 80]
                return (column, band) if len(band) > 8 else None

            column, band = wait_for(selected_row, what="the selected row")
            top, bottom = band[0], band[-1]
            self.assertEqual(band, list(range(top, bottom + 1)), "one run of highlight")
            highlight = column[top]
            for edge, outside in ((top - 1, top - 2), (bottom + 1, bottom + 2)):
                frame = column[edge]
                self.assertGreaterEqual(contrast(frame, highlight), FOCUS_CONTRAST,
                                        f"focus {frame} on the highlight {highlight}")
                self.assertGreaterEqual(contrast(frame, column[outside]), FOCUS_CONTRAST,
                                        f"focus {frame} beside {column[outside]}")
            # Along the row, left to right, the same frame: around the row, not one cell.
            across = desktop.pixels(LIST[0] + 4, LIST[1] + top - 1, LIST[2] - 30, 1)
            self.assertEqual(set(across), {column[top - 1]})


if __name__ == "__main__":
    unittest.main()
