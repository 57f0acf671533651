"""What a screen reader reads of LISTORAMA, on a real accessibility bus (AT-SPI through Qt):
the nine commands as push buttons with their actions, the tree and the list by name, the
status bar's text and its one announcement per listing, and the help that "Aide" opens; the
main window, the About dialog and the dialog "Filtrer la liste" walked in reading order; the file
list heard row by row."""

import os
import re
import shutil
import subprocess
import sys
import unittest
import warnings

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
SYSTEM_PYTHON = "/usr/bin/python3"  # the one python3-pyatspi installs for
SESSION_MARK = "LISTORAMA_A11Y_SESSION"

COMMANDS = [
    ("Effacer", "Vide la liste des fichiers"),
    ("Rafraîchir", "Redessine la liste des fichiers"),
    ("Copier", "Copie la liste dans le presse-papiers"),
    ("Enregistrer", "Enregistre la liste dans un fichier texte"),
    ("Exporter", "Exporte la liste en page HTML"),
    ("Imprimer", "Imprime la liste sur l'imprimante par défaut"),
    ("A propos", "Affiche les informations sur LISTORAMA"),
    ("Aide", "Ouvre l'aide de LISTORAMA"),
    ("Quitter", "Quitte LISTORAMA"),
]
CLOCK = r"\d\d/\d\d/\d{4} \d\d:\d\d:\d\d"
HEADERS = ["Nom", "Taille", "Type", "Date de modification"]
# The main window in reading order, as (role, name); the tree's and the list's rows aside.
MAIN_WINDOW = ([("tool bar", "Barre d'outils")]
               + [("push button", caption) for caption, _ in COMMANDS]
               + [("tree", "Dossiers"), ("table", "Fichiers")]
               + [("table column header", caption) for caption in HEADERS]
               + [("status bar", "Barre d'état")])
FADER = None  # the fader's line of the moment
# The About dialog in reading order, top to bottom as drawn.
ABOUT_DIALOG = [
    ("image", "LISTORAMA"), ("image", ""), ("label", "Logiciel développé par le"),
    ("label", "Collectif LISTORAMA"), ("label", "Logiciels libres pour le poste de travail"),
    ("label", FADER), ("label", "Site Web :"), ("link", "https://www.example.org"),
    ("label", "E mail :"), ("link", "listorama@example.org"),
]
FILES = ["notes.qqq", "photo.png", "zèbre"]
# The tree's "Lister en filtrant…" dialog in reading order, its field labelled by its caption.
FILTER_DIALOG = [
    ("label", "Noms à lister :"), ("text", "Noms à lister"),
    ("check box", "Avec les sous-dossiers"), ("push button", "OK"), ("push button", "Annuler"),
]


def unavailable():
    """Why a private accessibility bus cannot be had here, or None."""
    for tool in ("dbus-run-session", "dbus-send"):
        if not shutil.which(tool):
            return f"{tool} is not installed (dbus)"
    if not os.path.exists(BUS_LAUNCHER):
        return f"{BUS_LAUNCHER} is missing (at-spi2-core)"
    done = subprocess.run([SYSTEM_PYTHON, "-c", "import pyatspi"], capture_output=True)
    if done.returncode != 0:
        return "python3-pyatspi is not installed"
    return None


# The scenario runs on a session bus of its own, made by re-running this file under one.
if os.environ.get(SESSION_MARK) != "1" and unavailable() is None:
    os.execvpe("dbus-run-session",
               ["dbus-run-session", "--", SYSTEM_PYTHON, os.path.abspath(__file__), PROGRAM]
               + sys.argv[1:], dict(os.environ, **{SESSION_MARK: "1"}))


def bus_owned(env):
    done = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
         "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
        env=env, capture_output=True, text=True)
    return done.returncode == 0 and "boolean true" in done.stdout


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child
            yield from descendants(child)


def actions(node):
    action = node.queryAction()
    return {action.getName(index).lower(): index for index in range(action.nActions)}


def reading_order(node, into=lambda node: True):
    """(role, name) of the nodes below, depth first; into() says which are walked into."""
    order = []
    for child in descendants_once(node):
        order.append((child.getRoleName(), child.name))
        if into(child):
            order.extend(reading_order(child, into))
    return order


def descendants_once(node):
    return [node.getChildAtIndex(index) for index in range(node.childCount)]


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


class ScreenReader(unittest.TestCase):
    # One accessibility bus for every scenario: pyatspi keeps the first it reaches.
    @classmethod
    def setUpClass(cls):
        cls.launcher = None
        if unavailable():
            return
        env = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
        cls.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: bus_owned(env), what="the accessibility bus")

    @classmethod
    def tearDownClass(cls):
        if cls.launcher:
            cls.launcher.terminate()
            cls.launcher.wait()

    def on_bus(self, scenario):
        with Desktop(PROGRAM, extra_env={"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}) as desktop:
            os.environ["DISPLAY"] = desktop.display
            scenario(desktop)

    @unittest.skipIf(unavailable(), unavailable())
    def test_commands_names_status_and_help(self):
        self.on_bus(self.walk)

    @unittest.skipIf(unavailable(), unavailable())
    def test_reading_order_and_the_list_by_rows(self):
        self.on_bus(self.read_in_order)

    @unittest.skipIf(unavailable(), unavailable())
    def test_filter_dialog_by_a_screen_reader(self):
        self.on_bus(self.filter_dialog)

    def filter_dialog(self, desktop):
        warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls
        import pyatspi
        from gi.repository import GLib

        def pump():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)

        def application():
            pump()
            desk = pyatspi.Registry.getDesktop(0)
            for index in range(desk.childCount):
                app = desk.getChildAtIndex(index)
                if app is not None and app.name == "LISTORAMA 1.5":
                    return app
            return None

        def filter_dialog():
            pump()
            for index in range(app.childCount):
                window = app.getChildAtIndex(index)
                if (window is not None and window.name == "Filtrer la liste"
                        and window.getState().contains(pyatspi.STATE_SHOWING)):
                    return window
            return None

        for name in FILES:
            with open(os.path.join(desktop.home, name), "wb") as file:
                file.write(b"x")
        desktop.start()
        app = wait_for(application, what="the program on the accessibility bus")
        main = app.getChildAtIndex(0)
        # "Dossier personnel", its menu, the third entry.
        desktop.key("Down", "shift+F10", "Down", "Down", "Down", "Return")
        dialog = wait_for(filter_dialog, what="the dialog")
        self.assertEqual(dialog.getRoleName(), "dialog")
        self.assertEqual(reading_order(dialog), FILTER_DIALOG)
        field = descendants_once(dialog)[1]
        wait_for(lambda: pump() or field.getState().contains(pyatspi.STATE_FOCUSED),
                 what="the field's focus")
        self.assertIn("*.pdf;*.od?", field.description)
        labelled = [relation.getTarget(0).name for relation in field.getRelationSet()
                    if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
        self.assertEqual(labelled, ["Noms à lister :"])
        # Typed, then OK pressed as a screen reader presses it.
        desktop.type_text("*.png")
        wait_for(lambda: text_of(field) == "*.png", what="the typed patterns")
        ok = descendants_once(dialog)[3]
        ok.queryAction().doAction(actions(ok)["press"])
        wait_for(lambda: filter_dialog() is None, what="the dialog to close")
        bar = [node for node in descendants(main) if node.getRoleName() == "status bar"][0]
        wait_for(lambda: text_of(bar).startswith(f"{desktop.home} (*.png) 1 fichier(s) "),
                 what="the filtered listing")

    def read_in_order(self, desktop):
        warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls
        import pyatspi
        from gi.repository import GLib

        heard = []
        pyatspi.Registry.registerEventListener(
            lambda event: heard.append((event.type, event.source.getRoleName(),
                                        event.source.name)),
            "object:text-changed", "object:state-changed:focused")

        def pump():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)

        def application():
            pump()
            desk = pyatspi.Registry.getDesktop(0)
            for index in range(desk.childCount):
                app = desk.getChildAtIndex(index)
                if app is not None and app.name == "LISTORAMA 1.5":
                    return app
            return None

        for name in FILES:
            with open(os.path.join(desktop.home, name), "wb") as file:
                file.write(b"x" * 2048)
        desktop.start()
        app = wait_for(application, what="the program on the accessibility bus")
        main = app.getChildAtIndex(0)
        # Before any listing: the list's four headers, and nothing hidden.
        self.assertEqual(reading_order(main, lambda node: node.getRoleName() != "tree"),
                         MAIN_WINDOW)

        # The program hears of our listeners once a focus change reaches us.
        desktop.key("Down")  # "Dossier personnel"
        wait_for(lambda: pump() or heard, what="a focus event")
        desktop.key("Return")
        bar = [node for node in descendants(main) if node.getRoleName() == "status bar"][0]
        wait_for(lambda: text_of(bar).startswith(f"{desktop.home} 3 fichier(s) "),
                 what="the listing")
        table = [node for node in descendants_once(main) if node.getRoleName() == "table"][0]
        children = descendants_once(table)
        self.assertEqual([(node.getRoleName(), node.name) for node in children[:4]],
                         [("table column header", caption) for caption in HEADERS])
        self.assertEqual({node.getRoleName() for node in children[4:]}, {"table cell"})
        self.assertEqual([node.name for node in children[4::4]], FILES)
        self.assertEqual(table.queryTable().nRows, 3)
        self.assertEqual(table.queryTable().getColumnHeader(2).name, "Type")
        # Only the status bar told of the listing's text: the hidden folder field is silent.
        pump()
        self.assertEqual({role for kind, role, _ in heard if kind.startswith("object:text")},
                         {"status bar"})

        def focused_after(*keys):
            heard.clear()
            desktop.key(*keys)
            return wait_for(lambda: pump() or [name for kind, role, name in heard
                                               if kind.startswith("object:state-changed")
                                               and role == "table cell"],
                            what=f"a cell's focus after {keys}")[-1]

        def selected():
            pump()
            return [children[4 + 4 * row].name for row in range(3)
                    if children[4 + 4 * row].getState().contains(pyatspi.STATE_SELECTED)]

        # In by Tab: the first row's name. Then the keys move by rows, heard by their names.
        self.assertEqual(focused_after("Tab"), "notes.qqq")
        self.assertEqual(focused_after("End"), "zèbre")
        self.assertEqual(selected(), ["zèbre"])
        self.assertEqual(focused_after("Home"), "notes.qqq")
        self.assertEqual(focused_after("p", "h"), "photo.png")
        self.assertEqual(selected(), ["photo.png"])
        # A click on a row's Type cell lands on the row; End and typing go by names from there.
        cell = children[4 + 4 * 0 + 2]
        left, top, width, height = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        heard.clear()
        desktop.click_at(left + width // 2, top + height // 2)
        wait_for(lambda: selected() == ["notes.qqq"], what="the clicked row")
        self.assertEqual(focused_after("End"), "zèbre")
        desktop.key("Right", "Left")
        self.assertEqual(selected(), ["zèbre"])
        self.assertEqual(focused_after("Up"), "photo.png")

        # The About dialog, top to bottom, each link labelled by its caption.
        about = [node for node in descendants(main) if node.name == "A propos"][0]
        about.queryAction().doAction(actions(about)["press"])

        def about_dialog():
            pump()
            for index in range(app.childCount):
                window = app.getChildAtIndex(index)
                if (window is not None and window.getRoleName() == "dialog"
                        and window.getState().contains(pyatspi.STATE_SHOWING)):
                    return window
            return None

        dialog = wait_for(about_dialog, what="the About dialog")
        order = reading_order(dialog)
        self.assertEqual(len(order), len(ABOUT_DIALOG), order)
        for (role, name), expected in zip(order, ABOUT_DIALOG):
            self.assertEqual((role, name if expected[1] is not None else None), expected)
        labelled = {}
        for node in descendants_once(dialog):
            for relation in node.getRelationSet():
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    labelled[node.name] = [relation.getTarget(index).name
                                           for index in range(relation.getNTargets())]
        self.assertEqual(labelled, {"https://www.example.org": ["Site Web :"],
                                    "listorama@example.org": ["E mail :"]})
        desktop.key("Escape")
        wait_for(lambda: about_dialog() is None, what="the About dialog to close")
        self.assertNotIn("invalid index", desktop.program_output())

    def walk(self, desktop):
        warnings.simplefilter("ignore", DeprecationWarning)  # pyatspi's own calls
        import pyatspi
        from gi.repository import GLib

        heard = []
        pyatspi.Registry.registerEventListener(
            lambda event: heard.append((event.type, event.source.getRoleName(),
                                        event.any_data)),
            "object:text-changed", "object:state-changed:focused")

        def pump():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)

        def application():
            pump()
            desk = pyatspi.Registry.getDesktop(0)
            for index in range(desk.childCount):
                app = desk.getChildAtIndex(index)
                if app is not None and app.name == "LISTORAMA 1.5":
                    return app
            return None

        desktop.start()
        app = wait_for(application, what="the program on the accessibility bus")
        main = app.getChildAtIndex(0)
        self.assertEqual(main.getRoleName(), "frame")
        self.assertTrue(main.name.startswith(" LISTORAMA ( Version 1.5 , "), main.name)
        everything = list(descendants(main))

        buttons = [node for node in everything if node.getRoleName() == "push button"]
        self.assertEqual([(node.name, node.description) for node in buttons], COMMANDS)
        for button in buttons:
            self.assertIn("press", actions(button), button.name)

        # The folder tree reads as a tree, the file list as a table of four columns.
        views = {node.name: node for node in everything
                 if node.getRoleName() in ("tree", "table")}
        self.assertEqual(sorted(views), ["Dossiers", "Fichiers"])
        self.assertEqual(views["Dossiers"].getRoleName(), "tree")
        self.assertEqual(views["Fichiers"].getRoleName(), "table")
        headers = lambda view: [node.name for node in descendants(view)
                                if node.getRoleName() == "table column header"]
        self.assertNotIn("1", headers(views["Dossiers"]))
        self.assertEqual(headers(views["Fichiers"]),
                         ["Nom", "Taille", "Type", "Date de modification"])

        bars = [node for node in everything if node.getRoleName() == "status bar"]
        self.assertEqual([node.name for node in bars], ["Barre d'état"])
        bar = bars[0]

        # The program hears of our listeners once a focus change reaches us.
        desktop.key("Down")  # "Dossier personnel"
        wait_for(lambda: pump() or any(kind.startswith("object:state-changed:focused")
                                       for kind, _, _ in heard), what="a focus event")
        desktop.key("Return")
        status = f"{desktop.home} 0 fichier(s)"
        wait_for(lambda: text_of(bar).startswith(status + " "), what="the status text")
        self.assertRegex(text_of(bar), "^" + re.escape(status) + " " + CLOCK + "$")
        # Two ticks of the clock later the bar was announced once, with its new text.
        first = text_of(bar)
        wait_for(lambda: text_of(bar) != first, what="a tick of the clock")
        second = text_of(bar)
        wait_for(lambda: text_of(bar) != second, what="another tick")
        pump()
        announced = [data for kind, role, data in heard
                     if kind.startswith("object:text-changed") and role == "status bar"]
        self.assertEqual(len(announced), 1, announced)
        self.assertTrue(announced[0].startswith(status + " "), announced)

        # "Aide" run through its action opens the help at its index, readable.
        aide = buttons[7]
        aide.queryAction().doAction(actions(aide)["press"])

        def help_window():
            pump()
            for index in range(app.childCount):
                window = app.getChildAtIndex(index)
                tabs = [node for node in descendants(window)
                        if window is not None and node.getRoleName() == "page tab"]
                if tabs:
                    return window, tabs
            return None

        window, tabs = wait_for(help_window, what="the help window")
        self.assertEqual(window.getRoleName(), "frame")
        self.assertEqual([tab.name for tab in tabs], ["Sommaire", "Index", "Rechercher"])
        # Opened at the index: its list is the one shown, and it is named as its tab.
        lists = {node.name: node.getState().contains(pyatspi.STATE_SHOWING)
                 for node in descendants(window) if node.getRoleName() == "tree"}
        self.assertEqual(lists, {"Sommaire": False, "Index": True,
                                 "Sélectionnez la rubrique à afficher": False})
        headers_read = [node.name for node in descendants(window)
                        if node.getRoleName() == "table column header"]
        self.assertNotIn("1", headers_read)
        toolbar = [node.name for node in descendants(window)
                   if node.getRoleName() == "push button"][:4]
        self.assertEqual(toolbar, ["Masquer", "Précédent", "Suivant", "Imprimer"])

        # The page is a document named by its title, its text readable, its links its
        # children: role link, text as name, target as description, a press action.
        def page():
            pump()
            found = [node for node in descendants(window)
                     if node.getRoleName() == "document frame"]
            return found[0] if found else None

        def page_named(name):
            return wait_for(lambda: page() is not None and page().name == name and page(),
                            what=f"the page « {name} »")

        home = page_named("Bienvenue dans LISTORAMA")
        self.assertIn("LISTORAMA", text_of(home))
        links = [home.getChildAtIndex(index) for index in range(home.childCount)]
        self.assertEqual([link.getRoleName() for link in links], ["link"] * 13)
        self.assertEqual(links[3].description, "chm:/impression.htm")
        self.assertTrue(all(link.name for link in links), [link.name for link in links])
        links[4].queryAction().doAction(actions(links[4])["press"])
        page_named("Les commandes de la barre d'outils")

        # By the keys alone: a keyword typed into the index and shown, back and forward.
        desktop.type_text("impr")
        desktop.key("Return")
        page_named("L'impression")
        desktop.key("alt+Left")
        page_named("Les commandes de la barre d'outils")
        desktop.key("alt+Left")
        page_named("Bienvenue dans LISTORAMA")
        desktop.key("alt+Right", "alt+Right")
        page_named("L'impression")
        # The mouse's side buttons (X buttons 8 and 9) over the page: back, then forward; the
        # keyboard stays where it was.
        help_window = desktop.wait_window("^Aide de LISTORAMA$")
        desktop.click_client(500, 300, button=8, window=help_window)
        page_named("Les commandes de la barre d'outils")
        desktop.click_client(500, 300, button=9, window=help_window)
        page_named("L'impression")
        # A word searched: the pages holding it listed, one shown with Enter.
        desktop.key("ctrl+Tab")
        desktop.type_text("IMPRIMANTE")
        desktop.key("Return")
        found = next(node for node in descendants(window)
                     if node.getRoleName() == "tree"
                     and node.name == "Sélectionnez la rubrique à afficher")
        wait_for(lambda: pump() or found.getState().contains(pyatspi.STATE_SHOWING),
                 what="the search's list")
        titles = [node.name for node in descendants(found)
                  if node.getRoleName() not in ("table column header", "tree")]
        self.assertEqual(titles, ["L'impression", "Les commandes de la barre d'outils",
                                  "Les travaux longs",
                                  "Lister sans fenêtre (la ligne de commande)"])
        desktop.key("Down", "Return")
        shown = page_named("Les commandes de la barre d'outils")
        # Tab from the list through Afficher into the page: each link reached is told.
        heard.clear()
        desktop.key("Tab", "Tab", "Tab")
        wait_for(lambda: pump() or any(role == "link" and data for kind, role, data in heard
                                       if kind.startswith("object:state-changed:focused")),
                 what="a link's focus event")
        focused = [node for node in (shown.getChildAtIndex(index)
                                     for index in range(shown.childCount))
                   if node.getState().contains(pyatspi.STATE_FOCUSED)]
        self.assertEqual(len(focused), 1)

        # "A propos" through its action: the dialog's texts, and both links with their targets.
        about = buttons[6]
        about.queryAction().doAction(actions(about)["press"])

        def about_dialog():
            pump()
            for index in range(app.childCount):
                window = app.getChildAtIndex(index)
                # Closed, the dialog is only hidden: it lives as long as the program.
                if (window is not None and window.getRoleName() == "dialog"
                        and window.getState().contains(pyatspi.STATE_SHOWING)):
                    return window
            return None

        dialog = wait_for(about_dialog, what="the About dialog")
        inside = list(descendants(dialog))
        links = {node.name: node.description for node in inside if node.getRoleName() == "link"}
        self.assertEqual(links, {"https://www.example.org": "https://www.example.org",
                                 "listorama@example.org": "mailto:listorama@example.org"})
        texts = {node.name for node in inside if node.getRoleName() == "label"}
        self.assertLessEqual({"Logiciel développé par le", "E mail :", "Site Web :"}, texts)
        desktop.key("Escape")
        wait_for(lambda: about_dialog() is None, what="the About dialog to close")
        self.assertNotIn("invalid index", desktop.program_output())

if __name__ == "__main__":
    unittest.main()
