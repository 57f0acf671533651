"""Where the windows stand, measured on their outer frames (the client area with the frame the
window manager draws around it, none on a bare server): the main window at start, and the
confirmation box, the About dialog and the save dialog at each of several openings. Each
stands where it was put from the moment it is seen: the place at first sight is the place
once the window manager is done with the window. So at 1x and scaled to 1.5x and 2x, by Qt's
factor or by the X resources' font resolution, on a screen as many times larger: the window
manager's frame is in device pixels, the program's places in scaled ones."""

import re
import subprocess
import sys
import unittest

from harness import HOME_ROW, TOOLBAR, TREE_ORIGIN, TREE_ROW_HEIGHT, Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
SCREEN = (1024, 768)
OPENINGS = 2
CONFIRMATION = "^Confirmation$"
ABOUT = "^ A propos$"
SAVE = "^ Enregistrer la liste de fichiers $"
SAVE_OFFSET = (150, 155)
STATUS_TEXT = (300, 549, 194, 25)  # the middle of the status bar, in client pixels at 1x
# Name, scale, the program's environment, X resources.
SCALES = [
    ("1x", 1, {}, None),
    ("1.5x by QT_SCALE_FACTOR", 1.5, {"QT_SCALE_FACTOR": "1.5"}, None),
    ("2x by QT_SCALE_FACTOR", 2, {"QT_SCALE_FACTOR": "2"}, None),
    ("2x by Xft.dpi", 2, {}, "Xft.dpi: 192\n"),
]


def centred(over, size):
    """The program's rule: each half rounded toward zero, a negative coordinate taken as 0."""
    left, top, width, height = over
    return (max(0, left + int((width - size[0]) / 2)), max(0, top + int((height - size[1]) / 2)))


class Placement(unittest.TestCase):
    def active_window(self, desktop):
        found = re.search(r"# (0x[0-9a-f]+)", desktop.run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return int(found.group(1), 16) if found else None

    def first_sight(self, desktop, window):
        """The outer rectangle as soon as the window is seen, checked against the one it keeps
        once the window manager has framed and focused it."""
        seen = desktop.outer(window)
        if desktop.window_manager:
            wait_for(lambda: self.active_window(desktop) == window, what="the window's focus")
            self.assertNotEqual(desktop.frame_extents(window), (0, 0, 0, 0), "no frame drawn")
        self.assertEqual(desktop.outer(window), seen, "the window moved after it was seen")
        return seen

    def assertStandsAt(self, rect, corner, what):
        self.assertLessEqual(max(abs(rect[0] - corner[0]), abs(rect[1] - corner[1])), 1,
                             f"{what}: outer corner at {rect[:2]}, expected {corner}")

    def test_windows_stand_where_they_are_put(self):
        for name, scale, environment, resources in SCALES:
            with self.subTest(name):
                self.place_windows(scale, environment, resources)

    def place_windows(self, scale, environment, resources):
        size = f"{int(SCREEN[0] * scale)}x{int(SCREEN[1] * scale)}x24"
        with Desktop(PROGRAM, extra_env=environment, size=size) as desktop:
            if resources:
                subprocess.run(["xrdb", "-merge"], input=resources, text=True,
                               env=desktop.env(), check=True)
            main = desktop.start()
            frame = self.first_sight(desktop, main)
            screen = (0, 0, int(SCREEN[0] * scale), int(SCREEN[1] * scale))
            self.assertStandsAt(frame, centred(screen, frame[2:]), "main window")
            scaled = lambda *values: tuple(int(value * scale) for value in values)

            def click_toolbar(caption):
                desktop.click_client(*scaled(TOOLBAR[caption] + 16, 6 + 16))

            for opening in range(1, OPENINGS + 1):
                click_toolbar("Quitter")
                box = self.first_sight(desktop, desktop.wait_window(CONFIRMATION))
                self.assertStandsAt(box, centred(frame, box[2:]), f"Quitter's box, #{opening}")
                desktop.key("alt+n")
                desktop.wait_no_window(CONFIRMATION)

            for opening in range(1, OPENINGS + 1):
                click_toolbar("A propos")
                about = desktop.wait_window(ABOUT)
                seen = self.first_sight(desktop, about)
                self.assertStandsAt(seen, centred(frame, seen[2:]), f"About dialog, #{opening}")
                desktop.close_window(about)
                desktop.wait_no_window(ABOUT)

            # The save dialog opens only once a folder is listed.
            # A double click on "Dossier personnel", the tree's second row.
            row = TREE_ORIGIN[1] + 2 + HOME_ROW * TREE_ROW_HEIGHT + TREE_ROW_HEIGHT // 2
            desktop.click_client(*scaled(TREE_ORIGIN[0] + 60, row), repeat=2)
            wait_for(lambda: desktop.darkest(*scaled(*STATUS_TEXT)) < 0.5, what="the status text")
            for opening in range(1, OPENINGS + 1):
                click_toolbar("Enregistrer")
                dialog = self.first_sight(desktop, desktop.wait_window(SAVE))
                offset = scaled(*SAVE_OFFSET)
                corner = (frame[0] + offset[0], frame[1] + offset[1])
                self.assertStandsAt(dialog, corner, f"save dialog, #{opening}")
                desktop.key("Escape")
                desktop.wait_no_window(SAVE)
            self.assertEqual(desktop.outer(main), frame, "the main window moved")


if __name__ == "__main__":
    unittest.main()
