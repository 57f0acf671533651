"""The keyboard alone on a real X server: a folder listed from the tree, the list saved
through the toolbar, and a held Enter on Quitter, without a single mouse event."""

import os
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
            desktop.wait_window("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
