"""Qt's platform as a desktop session leaves it: the window comes on X where QT_QPA_PLATFORM
names wayland (alone or in a list) or the display is named by -display; the X server going away
while the program runs is told in French, with status 1."""

import os
import subprocess
import sys
import unittest

from harness import MAIN_CAPTION, Desktop

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
LOST = "LISTORAMA : la connexion à l'affichage graphique a été perdue.\n"


class Platform(unittest.TestCase):
    def start(self, desktop, platform=None, arguments=(), display=True):
        env = desktop.env()
        if platform is not None:
            env["QT_QPA_PLATFORM"] = platform
        if not display:
            del env["DISPLAY"]
        desktop.process = subprocess.Popen(
            [desktop.program, *arguments], env=env, cwd=desktop.home, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE)
        return desktop.wait_window(MAIN_CAPTION)

    def test_wayland_named(self):
        for platform in ("wayland", "wayland;xcb", "xcb;wayland", "wayland-egl"):
            with self.subTest(platform), Desktop(PROGRAM) as desktop:
                self.assertTrue(self.start(desktop, platform))
                self.assertTrue(desktop.running())

    def test_display_argument(self):
        for option in ("-display", "--display"):
            with self.subTest(option), Desktop(PROGRAM) as desktop:
                self.assertTrue(
                    self.start(desktop, arguments=(option, desktop.display), display=False))
                self.assertTrue(desktop.running())

    def test_server_gone(self):
        with Desktop(PROGRAM) as desktop:
            self.start(desktop)
            desktop.xvfb.kill()
            desktop.xvfb.wait()
            desktop.xvfb = None
            out, err = desktop.process.communicate(timeout=60)
            self.assertEqual(desktop.process.returncode, 1, err.decode(errors="replace"))
            # Qt may warn on its own first, from a category of its own ("qt.qpa.xcb:
            # xcb_shm_create_segment() failed" when the server goes away in the middle of a
            # paint); the program's own word is the French line, last.
            lines = err.decode().splitlines(keepends=True)
            self.assertEqual(lines[-1:], [LOST], err.decode(errors="replace"))
            for line in lines[:-1]:
                self.assertTrue(line.startswith("qt."), line)
            self.assertEqual(out, b"")


if __name__ == "__main__":
    unittest.main()
