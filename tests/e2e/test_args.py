"""Command-line arguments, Qt's own included, change nothing."""

import time
import unittest

from session import (AppCase, EXIT_RECT, REPEAT_RECT, STATEMENTS, WINDOW_RECT,
                     row_rect, setUpModule)  # noqa: F401

ARGUMENTS = [
    ["-reverse", "-style", "windows", "-geometry", "100x100+0+0", "-platform", "offscreen"],
    ["-display", ":987", "-title", "Другое", "-name", "other", "-qwindowtitle", "Другое",
     "-qwindowgeometry", "100x100+0+0", "-stylesheet", "/nonexistent.qss",
     "-style=windows", "--reverse", "--platform", "offscreen"],
    ["-platformtheme", "gtk3", "-qwindowicon", "/nonexistent.png", "-session", "x",
     "-nograb", "-widgetcount", "extra", "words", "--", "-reverse"],
]


class Arguments(AppCase):
    start_each_test = False

    def settled_picture(self):
        """The window's pixels once two grabs in a row agree."""
        rect = self.s.geometry(self.app.wid)
        last = None
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            picture = self.s.pixels(rect)
            # A window not painted yet is one colour, and stays so for a while.
            if picture == last and len(set(picture[::4 * 31])) > 2:
                return picture
            last = picture
            time.sleep(0.15)
        self.fail("the window kept changing")

    def launch(self, args):
        # The pointer away from the window, so no hover look differs.
        self.s.move_pointer(0, 0)
        return self.start(args)

    def test_arguments_are_ignored(self):
        self.launch([])
        reference = self.settled_picture()
        self.app.kill()
        for args in ARGUMENTS:
            with self.subTest(" ".join(args)):
                app = self.launch(args)
                self.assertEqual(self.s.geometry(app.wid), WINDOW_RECT)
                # Left to right: the statements on the left, "1" before "5".
                self.assertEqual(app.extents(app.need(app.window, "label", STATEMENTS[0]))[0], 0)
                self.assertEqual(app.extents(app.row(1)), row_rect(1))
                self.assertEqual(app.extents(app.button("Выход")), EXIT_RECT)
                self.assertEqual(app.extents(app.button("Поторить")), REPEAT_RECT)
                first, last = app.items(1)[0][1], app.items(1)[-1][1]
                self.assertLess(app.extents(first)[0], app.extents(last)[0])
                if self.settled_picture() != reference:
                    path = app.screenshot("arguments-differ")
                    self.fail(f"looks different from a start without arguments: {path}")

                self.take_run()
                app.key("alt+Cyrillic_ve")
                self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
