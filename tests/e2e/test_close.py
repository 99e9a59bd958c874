"""Every way of closing the window ends the program with exit code 0."""

import unittest

from session import (AppCase, EXIT_CAPTION, EXIT_RECT, REPEAT_CAPTION,
                     setUpModule)  # noqa: F401


def by_keys(focus_path, *keys):
    """Tabs along focus_path (the focus expected after each Tab), then keys."""
    def close(case):
        case.app.focus()
        case.assertFocus((EXIT_CAPTION, None))
        for expected in focus_path:
            case.app.key("Tab")
            case.assertFocus(expected)
        case.app.key(*keys)
    return close


def click_exit(case):
    case.app.click(EXIT_RECT)


def delete_window(case):
    case.s.delete_window(case.app.wid)


def after_run(close):
    def run_then_close(case):
        case.take_run()
        close(case)
    return run_then_close


TO_REPEAT = [(REPEAT_CAPTION, None)]
TO_ROW = TO_REPEAT + [(1, "1")]

CASES = {
    "exit button click": click_exit,
    "Enter at start": by_keys([], "Return"),
    "Alt+В at start": by_keys([], "alt+Cyrillic_ve"),
    "Alt+В on the repeat button": by_keys(TO_REPEAT, "alt+Cyrillic_ve"),
    "Alt+В on a rating item": by_keys(TO_ROW, "alt+Cyrillic_ve"),
    "В on the exit button": by_keys([], "Cyrillic_ve"),
    "В on the repeat button": by_keys(TO_REPEAT, "Cyrillic_ve"),
    "В on a rating item": by_keys(TO_ROW, "Cyrillic_ve"),
    "close box at start": delete_window,
    "close box after a run": after_run(delete_window),
    "exit button after a run": after_run(click_exit),
}


class Closing(AppCase):

    start_each_test = False

    def test_ways_of_closing(self):
        for name, close in CASES.items():
            with self.subTest(name):
                self.start()
                close(self)
                self.assertEqual(self.app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
