"""The help window shows where the keyboard is: each press of Tab or Shift+Tab moves a band
that changes the pixels it covers by 3:1 at least (WCAG 2.2, 1.4.11 and 2.4.7), on the real
program under a window manager."""

import os
import subprocess
import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
HELP_TITLE = "^Aide de LISTORAMA$"
# The band of a 2-pixel frame around the smallest control, a tool button: its two states, the
# band leaving one control and reaching the next, change several hundred pixels.
STRONG_PIXELS = 150


def luminance(red, green, blue):
    def channel(value):
        value /= 255
        return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4
    return 0.2126 * channel(red) + 0.7152 * channel(green) + 0.0722 * channel(blue)


def pixels(path):
    """The picture's size and its RGB bytes."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True).stdout.split()
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return (int(size[0]), int(size[1])), raw


def strong_changes(before, after):
    """How many pixels changed by 3:1 or more from one picture to the other."""
    (size_a, a), (size_b, b) = pixels(before), pixels(after)
    if size_a != size_b:
        raise AssertionError(f"the window changed size: {size_a} {size_b}")
    strong = 0
    for at in range(0, len(a), 3):
        if a[at:at + 3] == b[at:at + 3]:
            continue
        la, lb = luminance(*a[at:at + 3]), luminance(*b[at:at + 3])
        if (max(la, lb) + 0.05) / (min(la, lb) + 0.05) >= 3.0:
            strong += 1
    return strong


class HelpFocus(unittest.TestCase):
    def test_each_move_of_the_focus_is_seen(self):
        with Desktop(PROGRAM) as desktop:
            desktop.start()
            desktop.key("F1")
            window = desktop.wait_window(HELP_TITLE)
            # From the contents: Shift+Tab to the tabs, Imprimer, Masquer; Tab back again.
            keys = ["shift+Tab"] * 3 + ["Tab"] * 3
            previous = desktop.screenshot(os.path.join(desktop.workdir, "focus-0.png"), window)
            for step, key in enumerate(keys, 1):
                desktop.key(key)
                shot = os.path.join(desktop.workdir, f"focus-{step}.png")

                def moved():
                    desktop.screenshot(shot, window)
                    return strong_changes(previous, shot) >= STRONG_PIXELS

                wait_for(moved, timeout=10, what=f"the focus band to move on {key} ({step})")
                previous = shot


if __name__ == "__main__":
    unittest.main()
