"""The real program on a real X server: the About dialog, its fader, closing it with a right
click or the context-menu key, and the help window behind "Aide" and F1."""

import os
import subprocess
import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
ABOUT = "^ A propos$"
HELP = "^Aide de LISTORAMA$"
FADER = (26, 136, 349, 25)  # left, top, width, height in the dialog


def colour_count(path):
    done = subprocess.run(["convert", path, "-format", "%k", "info:"], capture_output=True,
                          text=True, check=True)
    return int(done.stdout)


def region(path, box):
    left, top, width, height = box
    done = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{left}+{top}",
                           "+repage", "rgb:-"], capture_output=True, check=True)
    return done.stdout


class About(unittest.TestCase):
    def open_about(self, desktop):
        desktop.click_toolbar("A propos")
        return desktop.wait_window(ABOUT)

    def test_about_dialog(self):
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            about = self.open_about(desktop)
            self.assertEqual(desktop.geometry(about)[2], 401)
            # Centred by the outer frames (none on a bare server).
            left, top, width, height = desktop.outer(about)
            main_left, main_top, main_width, main_height = desktop.outer(main)
            self.assertEqual((left, top), (main_left + (main_width - width) // 2,
                                           main_top + (main_height - height) // 2))
            shot = desktop.screenshot(os.path.abspath("about.png"), about)
            self.assertGreater(colour_count(shot), 100, "the dialog looks empty")

            # The fader goes on while the dialog is shown.
            first = region(shot, FADER)
            wait_for(lambda: region(desktop.screenshot(desktop.workdir + "/later.png", about),
                                    FADER) != first, what="the fader to change its line")

            desktop.click_client(200, 115, button=3, window=about)
            desktop.wait_no_window(ABOUT)
            self.assertTrue(desktop.running())

            about = self.open_about(desktop)
            desktop.run("xdotool", "mousemove", "--sync",
                        *map(str, desktop.client_point(200, 60, about)))
            desktop.key("Menu")
            desktop.wait_no_window(ABOUT)
            self.assertTrue(desktop.running())

    def test_aide_opens_the_index(self):
        with Desktop(PROGRAM) as desktop:
            desktop.start()
            desktop.click_toolbar("Aide")
            help_window = desktop.wait_window(HELP)
            shot = desktop.screenshot(os.path.abspath("help-index.png"), help_window)
            self.assertGreater(colour_count(shot), 50, "the help window looks empty")

    def test_f1_opens_the_help_which_does_not_keep_the_program_alive(self):
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            desktop.run("xdotool", "mousemove", "--sync",
                        *map(str, desktop.client_point(400, 300, main)))
            desktop.key("F1")
            help_window = desktop.wait_window(HELP)
            desktop.screenshot(os.path.abspath("help-f1.png"), help_window)
            # Out of the way of the toolbar: there is no window manager to stack windows.
            desktop.run("xdotool", "windowmove", "--sync", str(help_window), "0", "600")

            desktop.click_toolbar("Quitter")
            desktop.wait_focused("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
