"""The real program on a real X server: its window, and the quit command."""

import sys
import unittest

from harness import Desktop, MAIN_CAPTION

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"


class Smoke(unittest.TestCase):
    def test_window_and_quit(self):
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            self.assertEqual(desktop.title(main),
                             " LISTORAMA ( Version 1.5 , logiciel libre de listage de dossiers )")
            left, top, width, height = desktop.geometry(main)
            self.assertEqual((width, height), (794, 574))
            # Centred on the 1024 x 768 screen.
            self.assertEqual((left, top), ((1024 - 794) // 2, (768 - 574) // 2))

            desktop.click_toolbar("Quitter")
            desktop.wait_window("^Confirmation$")
            desktop.key("Escape")
            desktop.wait_no_window("^Confirmation$")
            self.assertTrue(desktop.running())

            desktop.click_toolbar("Quitter")
            desktop.wait_window("^Confirmation$")
            desktop.key("Return")
            self.assertEqual(desktop.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
