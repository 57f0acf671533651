"""The list's outputs on a real X server: "Enregistrer" through the real save dialog,
"Copier" onto the real clipboard and "Exporter" through the real dialog, on a listed folder;
Exporter's data formats chosen in its type list by the keyboard."""

import json
import os
import sys
import time
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"

# Name, size in bytes, local modification time. ".qqq" is a type no one knows: "Fichier QQQ".
FILES = [
    ("alpha.qqq", 2560, (2011, 3, 15, 14, 22, 8)),  # 2.5 Ko rounds to even: 2 Ko
    ("beta", 0, (2010, 12, 1, 0, 0, 0)),  # written at midnight: the date alone
    ("élan & <co>.qqq", 1536, (2011, 1, 2, 9, 5, 30)),  # 1.5 Ko: 2 Ko
]

TEXT = "".join(line + "\r\n" for line in [
    "Nom             Taille Type        Date de modification",
    "-" * 52,
    "alpha.qqq       2 Ko Fichier QQQ 15/03/2011 14:22:08",
    "beta            1 Ko Fichier     01/12/2010         ",
    "élan & <co>.qqq 2 Ko Fichier QQQ 02/01/2011 09:05:30",
    "-" * 52,
]).encode("utf-8")

PAGE = ("<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<title>HTML-Ansicht: ListView1</title>\r\n</head>\r\n"
        "<table border=\"1\" bordercolor=\"#000000\">\r\n<tr>\r\n"
        "<td><b><center>Nom</center></b></td>\r\n"
        "<td><b><center>Taille</center></b></td>\r\n"
        "<td><b><center>Type</center></b></td>\r\n"
        "<td><b><center>Date de modification</center></b></td>\r\n"
        "</tr>\r\n"
        "<tr>\r\n<td>alpha.qqq</td>\r\n"
        "<td>2 Ko</td><td>Fichier QQQ</td><td>15/03/2011 14:22:08</td></tr>"
        "<tr>\r\n<td>beta</td>\r\n"
        "<td>1 Ko</td><td>Fichier</td><td>01/12/2010</td></tr>"
        "<tr>\r\n<td>élan &amp; &lt;co&gt;.qqq</td>\r\n"
        "<td>2 Ko</td><td>Fichier QQQ</td><td>02/01/2011 09:05:30</td></tr>"
        "</table>\r\n</html>\r\n").encode("utf-8")

CSV = ("\ufeffNom;Taille (octets);Type;Date de modification\r\n"
       "alpha.qqq;2560;Fichier QQQ;15/03/2011 14:22:08\r\n"
       "beta;0;Fichier;01/12/2010\r\n"
       "élan & <co>.qqq;1536;Fichier QQQ;02/01/2011 09:05:30\r\n").encode("utf-8")

MARKDOWN = ("| Nom | Taille | Type | Date de modification |\n"
            "| --- | ---: | --- | ---: |\n"
            "| alpha\\.qqq | 2 Ko | Fichier QQQ | 15\\/03\\/2011 14\\:22\\:08 |\n"
            "| beta | 1 Ko | Fichier | 01\\/12\\/2010 |\n"
            "| élan \\& \\<co\\>\\.qqq | 2 Ko | Fichier QQQ | 02\\/01\\/2011 09\\:05\\:30 |\n"
            ).encode("utf-8")

# What X11 offers for one plain-text item; anything else would be a second format.
PLAIN_TEXT_TARGETS = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "UTF8_STRING",
                      "STRING", "TEXT", "COMPOUND_TEXT", "text/plain",
                      "text/plain;charset=utf-8"}


def make_files(folder):
    for name, size, when in FILES:
        path = os.path.join(folder, name)
        with open(path, "wb") as file:
            file.write(b"x" * size)
        stamp = time.mktime(when + (0, 0, -1))
        os.utime(path, (stamp, stamp))


def read(path):
    with open(path, "rb") as file:
        return file.read()


def files_in(folder):
    return sorted(entry for entry in os.listdir(folder)
                  if not os.path.isdir(os.path.join(folder, entry)))


class Export(unittest.TestCase):
    def place_of(self, desktop, window):
        left, top, _, _ = desktop.outer(window)
        main_left, main_top, _, _ = desktop.outer(desktop.main)
        return left - main_left, top - main_top

    def test_save_copy_and_export_a_listed_folder(self):
        with Desktop(PROGRAM) as desktop:
            home = desktop.home
            make_files(home)
            desktop.start()
            desktop.list_home(len(FILES))
            # The rows are drawn once the listing is done.
            wait_for(lambda: desktop.darkest(230, 90, 150, 60) < 0.5, what="the listed rows")

            desktop.click_toolbar("Enregistrer")
            dialog = desktop.wait_window("^ Enregistrer la liste de fichiers $")
            self.assertEqual(self.place_of(desktop, dialog), (150, 155))
            # The name field has the focus and proposes "home.txt"; the dialog completes a
            # name typed without extension with ".txt".
            desktop.key("ctrl+a")
            desktop.type_text("liste")
            desktop.key("Return")
            desktop.wait_no_window("^ Enregistrer la liste de fichiers $")
            saved = os.path.join(home, "liste.txt")
            wait_for(lambda: os.path.exists(saved), what="the saved file")
            self.assertEqual(read(saved), TEXT)

            desktop.click_toolbar("Copier")
            desktop.wait_focused("^Confirmation$")
            desktop.key("Return")  # Oui
            desktop.wait_no_window("^Confirmation$")
            wait_for(lambda: desktop.clipboard() == TEXT, what="the list on the clipboard")
            targets = set(desktop.clipboard_targets())
            self.assertIn("UTF8_STRING", targets)
            self.assertLessEqual(targets, PLAIN_TEXT_TARGETS)
            self.assertEqual(files_in(home), sorted([name for name, _, _ in FILES] + ["liste.txt"]))

            desktop.click_toolbar("Exporter")
            dialog = desktop.wait_window("^ Exporter la liste de fichiers $")
            self.assertEqual(self.place_of(desktop, dialog), (150, 155))
            desktop.key("Return")  # the proposed name, "home.html"
            desktop.wait_no_window("^ Exporter la liste de fichiers $")
            page = os.path.join(home, "home.html")
            wait_for(lambda: os.path.exists(page), what="the page")
            self.assertEqual(read(page), PAGE)
            # Nothing is shown after a save, a copy or an export.
            self.assertEqual(desktop.windows("^(Confirmation|LISTORAMA 1.5)$"), [])
            self.assertEqual(read(saved), TEXT)

            desktop.click_toolbar("Quitter")
            desktop.wait_focused("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0)
            # The program keeps no settings between runs, not even the file dialog's history.
            self.assertFalse(os.path.exists(os.path.join(home, ".config")),
                             sorted(os.listdir(os.path.join(home, ".config")))
                             if os.path.isdir(os.path.join(home, ".config")) else None)

    def export_as(self, desktop, down, typed=None):
        """Exporter, its type chosen that many rows below the page's, then the name typed (or
        the one the dialog shows) saved with Return."""
        desktop.click_toolbar("Exporter")
        desktop.wait_window("^ Exporter la liste de fichiers $")
        desktop.key("Tab")  # from the name field to the type list
        desktop.key(*["Down"] * down)
        if typed is not None:
            desktop.key("shift+Tab", "ctrl+a")
            desktop.type_text(typed)
        desktop.key("Return")
        desktop.wait_no_window("^ Exporter la liste de fichiers $")

    def test_export_types_chosen_by_the_keyboard(self):
        with Desktop(PROGRAM) as desktop:
            home = desktop.home
            make_files(home)
            desktop.start()
            desktop.list_home(len(FILES))
            wait_for(lambda: desktop.darkest(230, 90, 150, 60) < 0.5, what="the listed rows")

            # The proposed "home.html" takes the type's extension.
            self.export_as(desktop, 1)
            table = os.path.join(home, "home.csv")
            wait_for(lambda: os.path.exists(table), what="the CSV")
            self.assertEqual(read(table), CSV)

            # Another extension typed is replaced by the type's.
            self.export_as(desktop, 2, "liste.txt")
            data = os.path.join(home, "liste.json")
            wait_for(lambda: os.path.exists(data), what="the JSON")
            document = json.loads(read(data).decode("utf-8"))
            self.assertEqual(document["dossier"], home)
            files = [(entry["nom"], entry["taille"], entry["type"]) for entry in document["fichiers"]]
            self.assertEqual(files, [("alpha.qqq", 2560, "Fichier QQQ"), ("beta", 0, "Fichier"),
                                     ("élan & <co>.qqq", 1536, "Fichier QQQ")])
            expected = []
            for name, _, _ in files:
                moment = os.path.getmtime(os.path.join(home, name))
                expected.append(time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(moment))
                                + _offset(moment))
            self.assertEqual([entry["modification"] for entry in document["fichiers"]], expected)

            # A name typed without an extension gets the type's.
            self.export_as(desktop, 3, "liste")
            markdown = os.path.join(home, "liste.md")
            wait_for(lambda: os.path.exists(markdown), what="the Markdown table")
            self.assertEqual(read(markdown), MARKDOWN)
            self.assertEqual(desktop.windows("^(Confirmation|LISTORAMA 1.5)$"), [])
            self.assertEqual(files_in(home), sorted([name for name, _, _ in FILES]
                                                    + ["home.csv", "liste.json", "liste.md"]))


def _offset(moment):
    """The zone's offset at the moment, as ISO 8601 writes it: "+01:00"."""
    seconds = time.localtime(moment).tm_gmtoff
    sign = "-" if seconds < 0 else "+"
    return f"{sign}{abs(seconds) // 3600:02d}:{abs(seconds) // 60 % 60:02d}"


if __name__ == "__main__":
    unittest.main()
