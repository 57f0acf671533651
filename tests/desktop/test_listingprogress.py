"""A long listing on a real X server, by the keyboard alone: a folder on the tests' slow FUSE
mount (slowfs, beside the program), whose server holds one entry back as a share that stops
answering does, shows its progress over the status text once it has lasted a second; Escape,
then Effacer (reached by Tab), stop it, and the list is empty with the status text as it was."""

import os
import subprocess
import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama")
SLOWFS = os.path.join(os.path.dirname(PROGRAM), "slowfs")

MOUNT_FILES = 51
HELD_BACK = "f000025.txt"
HOME_FILES = ["a.txt", "b.txt", "c.txt"]
# The status text's section: the status bar's width between its date and time sections.
CAPTION_ROOM = (100, 549, 594, 25)
ROWS = (230, 90, 150, 40)  # where the file list's first rows are drawn
# What Copier copies of an empty list: the captions, then two lines of three dashes.
EMPTY_LIST = b"Nom Taille Type Date de modification\r\n---\r\n---\r\n"


class SlowFolder:
    """The folder source served at mount_point by slowfs, the entry HELD_BACK hanging until
    release(); unmounted when done."""

    def __init__(self, source, mount_point, control):
        os.makedirs(source)
        os.makedirs(mount_point)
        os.makedirs(control)
        for i in range(MOUNT_FILES):
            open(os.path.join(source, f"f{i:06}.txt"), "wb").close()
        self.mount_point = mount_point
        self.control = control
        self.server = subprocess.Popen([SLOWFS, source, mount_point, "--block", HELD_BACK,
                                        control], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE)
        wait_for(lambda: os.path.ismount(mount_point) or self.server.poll() is not None,
                 what="the slow mount")
        self.failure = None if os.path.ismount(mount_point) else self.server.stderr.read()

    def release(self):
        open(os.path.join(self.control, "go"), "wb").close()

    def close(self):
        self.release()
        if self.failure is None:
            # Lazily: the program may still hold the folder open while it ends.
            subprocess.run(["fusermount3", "-u", "-z", self.mount_point], check=False)
        self.server.wait(timeout=60)


class LongListing(unittest.TestCase):
    def caption_room(self, desktop):
        return desktop.pixels(*CAPTION_ROOM)

    def test_progress_then_escape_and_effacer_stop_it(self):
        if not os.path.exists(SLOWFS):
            self.skipTest("slowfs was not built (no libfuse3)")
        with Desktop(PROGRAM) as desktop:
            for name in HOME_FILES:
                open(os.path.join(desktop.home, name), "wb").close()
            slow = SlowFolder(os.path.join(desktop.workdir, "source"),
                              os.path.join(desktop.home, "montage"),
                              os.path.join(desktop.workdir, "controle"))
            try:
                if slow.failure is not None:
                    self.skipTest(f"FUSE can't be mounted here: {slow.failure!r}")
                self.stop_twice(desktop, slow)
            finally:
                slow.close()

    def stop_twice(self, desktop, slow):
        desktop.start()
        # "Dossier personnel", listed: its three files and its status text.
        desktop.key("Down", "Return")
        wait_for(lambda: desktop.darkest(*ROWS) < 0.5, what="the listed rows")
        before = wait_for(lambda: self.caption_room(desktop), what="the status text")
        # Enter opened it as a double click does: its one subfolder, the slow mount, is next.
        desktop.key("Down")
        for stop in (["Escape"], ["Tab", "Tab", "space"]):
            with self.subTest(stop=stop[-1]):
                desktop.key("Return")
                # Past a second the count of the files read is drawn in the status text's place.
                wait_for(lambda: self.caption_room(desktop) != before, what="the progress")
                self.assertTrue(desktop.running())
                desktop.key(*stop)
                wait_for(lambda: self.caption_room(desktop) == before,
                         what="the status text drawn again")
                self.assertGreater(desktop.darkest(*ROWS), 0.5, "rows left in the list")
                self.assertFalse(os.path.exists(os.path.join(slow.control, "go")))
                if stop[-1] == "space":
                    # Back on the tree, for the scenario's end.
                    desktop.key("shift+Tab", "shift+Tab")
        # The held entry let go, nothing of the stopped listings comes: Copier copies an empty
        # list, and no error box came.
        slow.release()
        self.assertEqual(
            wait_for(lambda: desktop.copied_list(), what="the copied list"), EMPTY_LIST)
        self.assertEqual(desktop.windows("^LISTORAMA$"), [])
        self.assertEqual(self.caption_room(desktop), before)


if __name__ == "__main__":
    unittest.main()
