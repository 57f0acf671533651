"""The real program on a real X server: its window, the quit command and the close path."""

import sys
import unittest

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
CAPTION = " LISTORAMA ( Version 1.5 , logiciel libre de listage de dossiers )"
CONFIRMATION = "^Confirmation$"


class Smoke(unittest.TestCase):
    def ask_to_quit(self, desktop):
        desktop.click_toolbar("Quitter")
        return desktop.wait_window(CONFIRMATION)

    def test_window_and_quit(self):
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            self.assertEqual(desktop.title(main), CAPTION)
            # Client area 794 x 574; the outer frame (none on a bare server) centred on the
            # 1024 x 768 screen.
            self.assertEqual(desktop.geometry(main)[2:], (794, 574))
            _, _, outer_width, outer_height = desktop.outer(main)
            self.assertEqual(desktop.outer(main)[:2],
                             ((1024 - outer_width) // 2, (768 - outer_height) // 2))
            # The status bar's clock runs: date at its left end, time at its right end.
            wait_for(lambda: desktop.darkest(0, 549, 100, 25) < 0.5, what="the date")
            wait_for(lambda: desktop.darkest(694, 549, 100, 25) < 0.5, what="the time")

            box = self.ask_to_quit(desktop)
            left, top, width, height = desktop.outer(box)
            main_left, main_top, main_width, main_height = desktop.outer(main)
            self.assertEqual((left, top), (main_left + (main_width - width) // 2,
                                           main_top + (main_height - height) // 2))
            desktop.key("Escape")
            desktop.wait_no_window(CONFIRMATION)

            # Each way of not answering Oui leaves the program running: it asks again.
            self.ask_to_quit(desktop)
            desktop.key("alt+n")
            desktop.wait_no_window(CONFIRMATION)

            box = self.ask_to_quit(desktop)
            desktop.close_window(box)
            desktop.wait_no_window(CONFIRMATION)
            self.assertTrue(desktop.running())

            self.ask_to_quit(desktop)
            desktop.key("Return")  # Oui is the default button
            self.assertEqual(desktop.wait_exit(), 0)

    def test_closing_the_window_ends_at_once(self):
        with Desktop(PROGRAM) as desktop:
            main = desktop.start()
            desktop.close_window(main)
            # Ends without a question: nobody answers one here.
            self.assertEqual(desktop.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
