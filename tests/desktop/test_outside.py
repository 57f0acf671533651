"""A folder from outside the window, on a real X server: given on the command line, dropped
over XDND by a drag source of the tests' own (tests/desktop/drag_source.cpp), and the lists made
without a window, which never connect to an X server, even one that answers, and print through
a real CUPS server."""

import os
import socket
import subprocess
import sys
import tempfile
import unittest

from harness import Desktop, wait_for

PROGRAM = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama")
DRAG_SOURCE = os.path.join(os.path.dirname(PROGRAM), "drag_source")

import test_print  # noqa: E402  (after the program's argument is taken)

LIST_CENTRE = (208 + 290, 62 + 240)  # the file list's middle, in the window's client area
TREE_CENTRE = (8 + 96, 62 + 400)  # low in the tree, below its few rows
SOURCE_CENTRE = (50, 45)  # the drag source's window, in the screen's top-left corner


def make_folder(path, count):
    os.makedirs(path)
    for i in range(count):
        with open(os.path.join(path, f"fichier {i:03}.txt"), "wb") as out:
            out.write(b"x" * (i * 100))


def command_env(**more):
    """The environment of a script: no display, unless given."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(more)
    return env


def listed_text(folder, **env):
    return subprocess.run([PROGRAM, "--text", folder], env=command_env(**env),
                          capture_output=True, timeout=120, check=True).stdout


class FolderFromOutside(unittest.TestCase):
    def shows_list(self, desktop, expected):
        """Whether Copier copies the expected list: asked again until it does, since the copy
        is made off the interface thread and a dropped folder is listed after its drop."""
        return wait_for(lambda: desktop.copied_list() == expected, what="the expected list")

    def drag(self, desktop, target, *items):
        """Drags the items from the tests' drag source onto a point of the main window and
        releases them there; answers what the source said, once the target has had the time to
        read the dropped data: until the next drag, or until the listing was seen."""
        self.end_source()
        self.source = subprocess.Popen([DRAG_SOURCE, *items], env=desktop.env(),
                                       stdout=subprocess.PIPE, text=True)
        desktop.wait_window("^Source de glisser$")
        x, y = desktop.client_point(*target)
        desktop.run("xdotool", "mousemove", str(SOURCE_CENTRE[0]), str(SOURCE_CENTRE[1]),
                    "mousedown", "1")
        # Motion over the target: each step is a position that it answers.
        for step in range(1, 6):
            desktop.run("xdotool", "mousemove", str(x - 10 + 2 * step), str(y))
        said = []
        if items[0] != "--text" and len(items) == 1 and os.path.isdir(items[0][7:]):
            said.append(self.source.stdout.readline().strip())  # waits for the acceptance
        desktop.run("xdotool", "mouseup", "1")
        said.append(self.source.stdout.readline().strip())
        return said

    def end_source(self):
        source = getattr(self, "source", None)
        if source and source.poll() is None:
            source.kill()
            source.wait()
        if source:
            source.stdout.close()

    def tearDown(self):
        self.end_source()

    def test_start_with_a_folder_then_drop_folders(self):
        with Desktop(PROGRAM) as desktop:
            home = desktop.home
            # Blanks, an accent and a byte that is not UTF-8, given as the raw bytes of argv.
            first = os.path.join(os.fsencode(home), b"mes dossiers \xe9t\xe9")
            make_folder(os.fsdecode(first), 12)
            second = os.path.join(home, "déposé")
            make_folder(second, 30)
            third = os.path.join(home, "troisième")
            make_folder(third, 3)
            desktop.start(first)
            wait_for(lambda: desktop.darkest(230, 90, 150, 60) < 0.5, what="the listed rows")
            self.assertTrue(self.shows_list(desktop, listed_text(first)))

            # A file, two folders, text: refused before the drop, the list unchanged.
            a_file = os.path.join(second, "fichier 001.txt")
            for items in ([f"file://{a_file}"], [f"file://{second}", f"file://{third}"],
                          ["--text", second]):
                with self.subTest(items=items):
                    self.assertEqual(self.drag(desktop, LIST_CENTRE, *items), ["ended ignore"])
            self.assertTrue(self.shows_list(desktop, listed_text(first)))

            # One folder, on the list then on the tree, as a URI with escapes.
            uri = "file://" + second.replace(" ", "%20")
            self.assertEqual(self.drag(desktop, LIST_CENTRE, uri), ["action copy", "ended copy"])
            self.assertTrue(self.shows_list(desktop, listed_text(second)))
            self.assertEqual(self.drag(desktop, TREE_CENTRE, f"file://{third}"),
                             ["action copy", "ended copy"])
            self.assertTrue(self.shows_list(desktop, listed_text(third)))
            self.assertEqual(desktop.windows("^LISTORAMA 1.5$"), [])
            self.end_source()

    def test_start_with_what_is_no_folder_says_so_over_the_window(self):
        with Desktop(PROGRAM) as desktop:
            desktop.start(os.path.join(desktop.home, "nulle part"))
            box = desktop.wait_window("^LISTORAMA 1.5$")
            self.assertTrue(box)
            self.assertTrue(desktop.running())


class WithoutAWindow(unittest.TestCase):
    def test_no_x_connection_even_to_a_live_server(self):
        with tempfile.TemporaryDirectory() as scratch, Desktop(PROGRAM) as desktop:
            folder = os.path.join(scratch, "dossier")
            make_folder(folder, 400)
            before = desktop.run("xlsclients", "-a")
            during = set()
            for arguments in (["--text", folder], ["--html", folder], ["--csv", folder],
                              ["--json", folder], ["--markdown", folder], ["--print", folder],
                              ["--help"], ["--version"], ["--bogus"]):
                with self.subTest(arguments=arguments):
                    run = subprocess.Popen([PROGRAM, *arguments], env=desktop.env(),
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    while run.poll() is None:
                        during.add(desktop.run("xlsclients", "-a"))
                    run.wait()
            self.assertEqual(during - {before}, set())
            self.assertEqual(desktop.run("xlsclients", "-a"), before)

    def test_no_x_connection_is_even_tried(self):
        # A display that takes connections and counts them: xlsclients sees only clients that
        # made windows, this sees any that connected at all.
        with tempfile.TemporaryDirectory() as scratch:
            folder = os.path.join(scratch, "dossier")
            make_folder(folder, 5)
            number = 700 + os.getpid() % 200
            path = f"/tmp/.X11-unix/X{number}"
            os.makedirs("/tmp/.X11-unix", exist_ok=True)
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            listener.listen(8)
            listener.setblocking(False)
            try:
                for arguments in (["--text", folder], ["--html", folder], ["--csv", folder],
                                  ["--json", folder], ["--markdown", folder],
                                  ["--print", folder], ["--text", "/nulle/part"]):
                    with self.subTest(arguments=arguments):
                        subprocess.run([PROGRAM, *arguments], timeout=120,
                                       env=command_env(DISPLAY=f":{number}"),
                                       capture_output=True)
                        with self.assertRaises(BlockingIOError):
                            listener.accept()
            finally:
                listener.close()
                os.remove(path)


@unittest.skipIf(os.geteuid() != 0, "the CUPS scheduler and cups-pdf need root")
@unittest.skipIf(test_print.missing_tools(), "the CUPS tools are missing")
class PrintWithoutAWindow(unittest.TestCase):
    def test_print_on_the_default_printer_and_one_named(self):
        with test_print.PrintServer() as server, tempfile.TemporaryDirectory() as scratch:
            folder = os.path.join(scratch, "dossier")
            make_folder(folder, test_print.ROWS)

            def print_command(*arguments):
                return subprocess.run([PROGRAM, "--print", *arguments, folder],
                                      env=command_env(**server.env()), capture_output=True,
                                      text=True, timeout=120)

            for said in ("Aucune imprimante n'est installée.",
                         "Aucune imprimante par défaut n'est définie."):
                run = print_command()
                self.assertEqual((run.returncode, run.stderr), (2, f"listorama : {said}\n"))
                server.add_queue()
            jobs = []
            for arguments in ([f"--printer={test_print.QUEUE}"], []):
                run = print_command(*arguments)
                self.assertEqual((run.returncode, run.stderr, run.stdout), (0, "", ""))
                server.make_default()
                jobs.append(wait_for(lambda: set(server.jobs()) - set(jobs),
                                     what="the print job").pop())
                attributes = server.wait_done(jobs[-1])
                self.assertEqual(attributes["job-state"], "completed", server.error_log())
                # Imprimer's job name and pages (test_print.py prints the same rows).
                self.assertEqual(attributes["job-name"], test_print.JOB_NAME)
                self.assertEqual(attributes["media"], "A4")
                self.assertEqual(test_print.pages(server.output(jobs[-1])), 2)


if __name__ == "__main__":
    unittest.main()
