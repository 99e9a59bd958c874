"""The end-of-run message box: where it opens and that it blocks the window."""

import unittest

from session import (AppCase, BOX_TITLE, EXIT_RECT, REPEAT_RECT, SCREEN_H,
                     SCREEN_W, setUpModule)  # noqa: F401

ANSWERS = [2, 4, 3, 5]


class MessageBox(AppCase):

    def test_box_is_captioned_and_centred_on_the_screen(self):
        _, wid = self.run_answers(ANSWERS)
        self.assertEqual(self.s.window_name(wid), BOX_TITLE)
        x, y, w, h = self.s.geometry(wid)
        # Centred on the screen, not on the main window.
        self.assertAlmostEqual(x + w / 2, SCREEN_W / 2, delta=2)
        self.assertAlmostEqual(y + h / 2, SCREEN_H / 2, delta=2)

    def test_main_window_takes_no_input_while_box_is_open(self):
        self.run_answers(ANSWERS)
        behind = ([(True, r) for r in ANSWERS], "Вы реалист")
        self.assertState(*behind)

        self.app.click(REPEAT_RECT)
        self.app.click(EXIT_RECT)
        self.app.choose(1, 1)
        self.s.delete_window(self.app.wid)
        self.app.key("alt+Cyrillic_ve")
        self.assertStillRunning()
        self.assertIsNotNone(self.app.box(), "the message box went away")
        self.assertState(*behind)

        self.close_box("Escape")
        after = ([(False, r) for r in ANSWERS], "14")
        self.assertState(*after)
        # Nothing held back while the box was open acts now.
        self.assertStillRunning()
        self.assertState(*after)

        self.app.click(EXIT_RECT)
        self.assertEqual(self.app.wait_exit(), 0)

    def test_keyboard_returns_to_the_window_when_box_closes(self):
        self.run_answers(ANSWERS)
        self.close_box("Return")
        self.app.wait_no_box()
        # No refocus by the test: the window has the keyboard again by itself.
        self.s.key("alt+Cyrillic_ve")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
