"""The end-of-run message box: where it opens and that it blocks the window."""

import unittest

from session import (AppCase, BOX_TITLE, EXIT_RECT, REPEAT_RECT, SCREEN_H, SCREEN_W, WHOLE_RUN,
                     behind_box, finished, setUpModule, wait_for)  # noqa: F401


class MessageBox(AppCase):

    def test_box_is_captioned_and_centred_on_the_screen(self):
        _, wid = self.run_answers(WHOLE_RUN.answers)
        self.assertEqual(self.s.window_name(wid), BOX_TITLE)
        x, y, w, h = self.s.geometry(wid)
        # Centred on the screen, not on the main window.
        self.assertAlmostEqual(x + w / 2, SCREEN_W / 2, delta=2)
        self.assertAlmostEqual(y + h / 2, SCREEN_H / 2, delta=2)

    def test_main_window_takes_no_input_while_box_is_open(self):
        alert, box = self.run_answers(WHOLE_RUN.answers)
        self.assertState(*behind_box(WHOLE_RUN))

        self.app.click(REPEAT_RECT)
        self.app.click(EXIT_RECT)
        self.app.choose(1, 1)
        self.s.delete_window(self.app.wid)
        self.app.key("alt+Cyrillic_ve")
        # Input comes in order: once Space, sent last, holds OK down, all of
        # the above has been taken, and none of it acted.
        ok = self.app.need(alert, "push button", "OK")
        self.s.focus(box)
        self.s.xdotool("keydown", "space")
        wait_for(lambda: self.app.has(ok, self.pyatspi.STATE_PRESSED), what="OK held down")
        self.assertIsNotNone(self.app.box(), "the message box went away")
        self.assertState(*behind_box(WHOLE_RUN))
        self.s.xdotool("keyup", "space")
        self.app.wait_no_box()
        self.assertState(*finished(WHOLE_RUN))

        # Nothing held back while the box was open acts now: the next click
        # finds the program running and is the one that acts.
        self.app.click(REPEAT_RECT)
        self.assertStart()
        self.app.click(EXIT_RECT)
        self.assertEqual(self.app.wait_exit(), 0)

    def test_keyboard_returns_to_the_window_when_box_closes(self):
        self.run_answers(WHOLE_RUN.answers)
        self.close_box("Return")
        # No refocus by the test: the window has the keyboard again by itself.
        self.s.key("alt+Cyrillic_ve")
        self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
