"""Whole runs through the four rows, by mouse and by keyboard alone."""

import unittest

from session import (AppCase, REPEAT_CAPTION, EXIT_CAPTION, REPEAT_RECT, WHOLE_RUN, Run,
                     behind_box, finished, setUpModule)  # noqa: F401


def shown(answers, enabled):
    return [(enabled, rating) for rating in answers]


class MouseRun(AppCase):

    def test_whole_run_shows_verdict_behind_box_then_total(self):
        self.assertStart()
        print("screenshot:", self.app.screenshot("start"))
        # Clicks land at different places in the cells: all of a cell chooses.
        offsets = [None, 40, 2, 41]
        answers = list(WHOLE_RUN.answers)
        for k, (rating, dx) in enumerate(zip(answers, offsets), start=1):
            self.app.choose(k, rating, dx)
            if k < 4:
                rows = shown(answers[:k], True) + [(True, None)] + [(False, None)] * (3 - k)
                self.assertState(rows, "")
        self.app.wait_box()
        self.assertState(*behind_box(WHOLE_RUN))
        print("screenshot:", self.app.screenshot("behind-box", with_box=True))
        self.close_box("OK")
        self.assertState(*finished(WHOLE_RUN))
        print("screenshot:", self.app.screenshot("after-run"))

    def test_clicks_on_disabled_rows_choose_nothing(self):
        for k in (2, 3, 4):
            self.app.choose(k, 3)
        # Clicks are taken in order: once this later one has acted, so had they.
        self.app.choose(1, 1)
        self.assertState([(True, 1), (True, None), (False, None), (False, None)], "")

    def test_verdict_bands(self):
        # Edges of each band; every way of closing the box gets a turn.
        cases = [
            (Run((1, 1, 1, 1), "Вы пессимист", "4"), "Return"),
            (Run((3, 3, 2, 1), "Вы пессимист", "9"), "Escape"),
            (Run((1, 2, 3, 4), "Вы реалист", "10"), "close box"),
            (Run((5, 5, 4, 1), "Вы реалист", "15"), "OK"),
            (Run((4, 4, 4, 4), "Вы оптимист", "16"), "Return"),
            (Run((5, 5, 5, 5), "Вы оптимист", "20"), "close box"),
        ]
        for run, how in cases:
            with self.subTest(answers=run.answers, closed_by=how):
                self.take_run(run, how)
                self.app.click(REPEAT_RECT)
                self.assertStart()

    def test_changed_answer_replaces_the_old_one(self):
        self.app.choose(1, 5)
        self.app.choose(2, 5)
        self.app.choose(3, 5)
        self.assertState([(True, 5)] * 3 + [(True, None)], "")
        self.app.choose(1, 1)
        self.app.choose(2, 1)
        self.assertState([(True, 1), (True, 1), (True, 5), (True, None)], "")
        self.app.choose(4, 2)
        self.app.wait_box()
        # Added up with the replaced answers this would be 19.
        self.assertState(shown([1, 1, 5, 2], True), "Вы пессимист")
        self.close_box("Escape")
        self.assertState(shown([1, 1, 5, 2], False), "9")

    def test_repeat_mid_run_and_after_a_finished_run(self):
        self.app.choose(1, 3)
        self.app.choose(2, 3)
        self.assertEnabled(3)
        self.app.click(REPEAT_RECT)
        self.assertStart()
        for _ in range(2):
            self.take_run()
            self.app.click(REPEAT_RECT)
            self.assertStart()


class KeyboardRun(AppCase):

    def test_whole_run_by_keyboard(self):
        app = self.app
        app.focus()
        self.assertFocus((EXIT_CAPTION, None))
        app.key("Tab")
        self.assertFocus((REPEAT_CAPTION, None))
        app.key("Tab")
        # Reaching a row chooses nothing.
        self.assertFocus((1, "1"))
        self.assertStart()

        app.key("Left")
        self.assertFocus((1, "5"))
        self.assertState([(True, 5), (True, None), (False, None), (False, None)], "")
        app.key("Right")
        self.assertFocus((1, "1"))
        app.key("Right")
        self.assertFocus((1, "2"))
        self.assertState([(True, 2), (True, None), (False, None), (False, None)], "")

        # Disabled rows are skipped; a row is re-entered at its chosen item.
        for expected in [(2, "1"), (EXIT_CAPTION, None), (REPEAT_CAPTION, None), (1, "2"),
                         (2, "1")]:
            app.key("Tab")
            self.assertFocus(expected)
        self.assertState([(True, 2), (True, None), (False, None), (False, None)], "")

        app.key("Down", "Down", "Down")
        self.assertFocus((2, "4"))
        self.assertState([(True, 2), (True, 4), (True, None), (False, None)], "")

        app.key("Tab")
        self.assertFocus((3, "1"))
        self.assertState([(True, 2), (True, 4), (True, None), (False, None)], "")
        app.key("space")
        self.assertState([(True, 2), (True, 4), (True, 1), (True, None)], "")
        app.key("Right", "Right")
        self.assertFocus((3, "3"))

        app.key("Tab")
        self.assertFocus((4, "1"))
        app.key("Up")
        _, box = app.wait_box()
        self.assertState(*behind_box(WHOLE_RUN))
        self.s.focus(box)
        self.s.key("Return")
        app.wait_no_box()
        self.assertState(*finished(WHOLE_RUN))

        # Only the buttons are left to reach.
        app.focus()
        for _ in range(3):
            if app.focused() == (REPEAT_CAPTION, None):
                break
            app.key("Tab")
        self.assertFocus((REPEAT_CAPTION, None))
        app.key("space")
        self.assertStart()

        # Enter on the focused repeat button, in the middle of a run.
        app.key("Tab")
        self.assertFocus((1, "1"))
        app.key("Right")
        self.assertState([(True, 2), (True, None), (False, None), (False, None)], "")
        for expected in [(2, "1"), (EXIT_CAPTION, None), (REPEAT_CAPTION, None)]:
            app.key("Tab")
            self.assertFocus(expected)
        app.key("Return")
        self.assertStart()
        self.assertTrue(app.running())


if __name__ == "__main__":
    unittest.main(verbosity=2)
