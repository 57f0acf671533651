"""The real program where no X server answers: a French line on standard error and status 1,
never Qt's abort."""

import os
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
MESSAGE = "LISTORAMA : aucun affichage graphique n'a été trouvé (DISPLAY).\n"

# What the environment says of the display, and why no server answers there.
CASES = {
    "DISPLAY unset": {"DISPLAY": None},
    "DISPLAY empty": {"DISPLAY": ""},
    "no server on that display": {"DISPLAY": ":99999"},
    "no server on a display of another host": {"DISPLAY": "nosuchhost.invalid:0"},
    "xcb asked for, DISPLAY unset": {"DISPLAY": None, "QT_QPA_PLATFORM": "xcb"},
    "xcb asked for with options": {"DISPLAY": ":99999", "QT_QPA_PLATFORM": "xcb:nograb"},
    # The window asks for xcb in place of wayland, which then finds no X server either.
    "wayland asked for, DISPLAY unset": {"DISPLAY": None, "QT_QPA_PLATFORM": "wayland"},
    "wayland or xcb asked for, no server": {"DISPLAY": ":99999", "QT_QPA_PLATFORM": "wayland;xcb"},
}


class NoDisplay(unittest.TestCase):
    def run_program(self, changes):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update({name: value for name, value in changes.items() if value is not None})
        with tempfile.TemporaryDirectory() as home:
            env["HOME"] = home
            env["XDG_RUNTIME_DIR"] = home
            os.chmod(home, 0o700)
            return subprocess.run([PROGRAM], env=env, capture_output=True, timeout=60)

    def test_no_display(self):
        for case, changes in CASES.items():
            with self.subTest(case):
                result = self.run_program(changes)
                self.assertEqual(result.returncode, 1, result.stderr.decode(errors="replace"))
                self.assertEqual(result.stderr.decode(), MESSAGE)
                self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
