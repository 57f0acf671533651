"""Where the windows stand, measured on their outer frames (the client area with the frame the
window manager draws around it, none on a bare server): the main window at start, and the
confirmation box, the About dialog and the save dialog at each of several openings. Each
stands where it was put from the moment it is seen: the place at first sight is the place
once the window manager is done with the window."""

import re
import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
SCREEN = (0, 0, 1024, 768)
OPENINGS = 2
CONFIRMATION = "^Confirmation$"
ABOUT = "^ A propos$"
SAVE = "^ Enregistrer la liste de fichiers $"
SAVE_OFFSET = (150, 155)
STATUS_TEXT = (300, 549, 194, 25)  # the middle of the status bar, in client pixels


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
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            frame = self.first_sight(desktop, main)
            self.assertStandsAt(frame, centred(SCREEN, frame[2:]), "main window")

            for opening in range(1, OPENINGS + 1):
                desktop.click_toolbar("Quitter")
                box = self.first_sight(desktop, desktop.wait_window(CONFIRMATION))
                self.assertStandsAt(box, centred(frame, box[2:]), f"Quitter's box, #{opening}")
                desktop.key("alt+n")
                desktop.wait_no_window(CONFIRMATION)

            for opening in range(1, OPENINGS + 1):
                desktop.click_toolbar("A propos")
                about = desktop.wait_window(ABOUT)
                seen = self.first_sight(desktop, about)
                self.assertStandsAt(seen, centred(frame, seen[2:]), f"About dialog, #{opening}")
                desktop.close_window(about)
                desktop.wait_no_window(ABOUT)

            # The save dialog opens only once a folder is listed.
            desktop.list_home()
            wait_for(lambda: desktop.darkest(*STATUS_TEXT) < 0.5, what="the status text")
            for opening in range(1, OPENINGS + 1):
                desktop.click_toolbar("Enregistrer")
                dialog = self.first_sight(desktop, desktop.wait_window(SAVE))
                corner = (frame[0] + SAVE_OFFSET[0], frame[1] + SAVE_OFFSET[1])
                self.assertStandsAt(dialog, corner, f"save dialog, #{opening}")
                desktop.key("Escape")
                desktop.wait_no_window(SAVE)
            self.assertEqual(desktop.outer(main), frame, "the main window moved")


if __name__ == "__main__":
    unittest.main()
