"""What a blind user hears: a whole test with Orca, in Russian, under openbox.

Run alone with: python3 tests/e2e/test_orca.py (after building; HALFBOTTLE
names another binary). Orca's speech is read from its debug log.
"""

import unittest

import session
from session import EXIT_CAPTION, QUESTION, REPEAT_CAPTION, STATEMENTS, TITLE, item_rect, wait_for
from screen_reader import ReaderSession

SCALE = session.SCALE + "."
FRAME = f"{TITLE} рамка."
EXIT = f"{EXIT_CAPTION} нажимаемая кнопка."
OK = "OK нажимаемая кнопка."
# Orca's echo of the keys pressed, which comes first.
KEY_ECHO = {"табуляция", "пробел", "return", "escape"}
# The debug log's line after Orca has handled a press of the left button.
PRESS_HANDLED = "^^^^^ PROCESS OBJECT EVENT mouse:button:1p ^^^^^"

_session = None


def setUpModule():
    global _session
    _session = ReaderSession().__enter__()
    unittest.addModuleCleanup(_session.stop)


def contains(said, part):
    """Whether part occurs in said, in order and without gaps."""
    return any(said[i:i + len(part)] == part for i in range(len(said) - len(part) + 1))


class ReaderCase(unittest.TestCase):

    def setUp(self):
        self.s = _session
        self.speech = self.s.speech
        # Openbox may hand the new window the focus before the program is
        # found on the accessibility bus: what Orca says then counts too.
        self.speech.quiet()
        self.arrival = self.speech.mark()
        self.app = self.s.launch()
        self.addCleanup(self.app.kill)

    def arrive(self):
        """Makes sure the window has the focus (once openbox or the test has
        given it, giving it again changes nothing) and returns what Orca said
        from the program's start. Orca says only the focused control, not the
        window, if the last key before was one of its own commands: it takes
        the activation for a side effect of its key grab."""
        self.activate()
        return [text for text in self.speech.wait_said(
            lambda said: EXIT in said, self.arrival, 15,
            what=f"Orca to say {EXIT!r}; it said {self.speech.spoken(self.arrival)}")
            if text not in KEY_ECHO]

    def hear(self, act, *last, timeout=15.0):
        """Does act() and returns what Orca said after it, once it has said
        the utterances `last` in a row and fallen quiet; key echo left out."""
        mark = self.speech.mark()
        act()
        said = self.speech.wait_said(lambda said: contains(said, list(last)), mark, timeout,
                                     what=f"Orca to say {list(last)}; it said "
                                          f"{self.speech.spoken(mark)}")
        return [text for text in said if text not in KEY_ECHO]

    def click(self, node=None, row=None, rating=None):
        """A click with the button held until Orca has handled the press.
        Orca learns of a press some time after it happened, and on a busy
        machine even a hand's click (about 0.1 s) may have opened the end
        message by then: Orca takes the box for the window clicked in and
        says only its button."""
        if node is not None:
            box = node.get_extents(self.app.pyatspi.DESKTOP_COORDS)
            x, y = box.x + box.width // 2, box.y + box.height // 2
        else:
            ix, iy, w, h = item_rect(row, rating)
            wx, wy, _, _ = self.s.geometry(self.app.wid)
            x, y = wx + ix + w // 2, wy + iy + h // 2
        self.s.move_pointer(x, y)
        mark = self.speech.mark()
        self.s.xdotool("mousedown", "1")
        try:
            self.speech.wait_logged(PRESS_HANDLED, mark, 10)
        finally:
            self.s.xdotool("mouseup", "1")

    def keys(self, *keys):
        return lambda: self.s.key(*keys)

    def activate(self):
        self.s.xdotool("windowactivate", "--sync", self.app.wid)

    def assertEndMessage(self, said, verdict):
        self.assertTrue(contains(said, ["тревога halfbottle.", "Конец теста.", f"{verdict}.", OK]), said)
        self.assertEqual(said.count("Конец теста."), 1, said)

    def assertBackInWindow(self, said, total, exactly=True):
        """The window's return ends with the total and the focus on the exit
        button. Closed by the mouse, Orca may first say the button on its own,
        depending on whether it hears the click or the window's activation first."""
        back = [FRAME, f"{total}. {QUESTION}", EXIT]
        self.assertEqual(said if exactly else said[-3:], back, said)
        self.assertFalse([text for text in said if "неактивно" in text], said)
        wait_for(lambda: self.app.focused() == (EXIT_CAPTION, None), 3,
                 what="the focus on the exit button")


class WholeRun(ReaderCase):

    def test_keyboard_run(self):
        self.assertEqual(self.arrive(), [FRAME, QUESTION, EXIT])
        self.hear(self.keys("Tab"), "Поторить нажимаемая кнопка.")

        # Each row is entered on its first item (nothing is chosen yet), and
        # chosen with the arrows; Left from 1 wraps round to 5.
        for k, keys, rating in [(1, ["Right"], 2), (2, ["Right"] * 3, 4), (3, ["Right"] * 2, 3)]:
            with self.subTest(row=k):
                said = self.hear(self.keys("Tab"), SCALE)
                self.assertEqual(said, [f"{STATEMENTS[k - 1]} панель.", "1.",
                                        "не выбрано радио-кнопка", SCALE])
                said = self.hear(self.keys(*keys), f"{rating}.", "выбрано радио-кнопка", SCALE)
                self.assertEqual(said[-3:], [f"{rating}.", "выбрано радио-кнопка", SCALE])
        said = self.hear(self.keys("Tab"), SCALE)
        self.assertEqual(said, [f"{STATEMENTS[3]} панель.", "1.", "не выбрано радио-кнопка", SCALE])

        self.assertEndMessage(self.hear(self.keys("Left"), OK), "Вы реалист")
        self.assertBackInWindow(self.hear(self.keys("Return"), EXIT), 14)
        self.assertEqual(self.hear(self.keys("Insert+KP_Enter"), TITLE), [TITLE])

    def test_mouse_run(self):
        self.arrive()
        # Orca says nothing of a click on an item: it takes the clicked item,
        # which already has the focus, as its own without a word, and speaks
        # a radio button's check only after Space. Where am I (KP_Enter)
        # says the row, the item, its state and the scale.
        for k in range(1, 4):
            self.click(row=k, rating=5)
            wait_for(lambda: self.app.has(self.app.row(k + 1), self.app.pyatspi.STATE_ENABLED),
                     3, what=f"row {k + 1} to open")
            self.speech.quiet()
            if k == 1:
                self.assertEqual(self.hear(self.keys("KP_Enter"), SCALE),
                                 [f"{STATEMENTS[0]}.", "5 радио-кнопка.", "выбрано.", SCALE])
        self.assertEndMessage(self.hear(lambda: self.click(row=4, rating=5), OK), "Вы оптимист")
        alert, _ = self.app.wait_box()
        ok = self.app.need(alert, "push button", "OK")
        self.assertBackInWindow(self.hear(lambda: self.click(ok), FRAME, f"20. {QUESTION}", EXIT),
                                20, exactly=False)


class FocusAfterTheFinish(ReaderCase):
    """Under a window manager the window gets its activation back some time
    after the box has gone: the focus must be on the exit button whatever
    the order."""

    def test_runs(self):
        app = self.app
        self.arrive()
        for n, (by_keys, close) in enumerate([(True, "Escape"), (False, "Return")]):
            with self.subTest(run=n, by_keys=by_keys, close=close):
                def answer():
                    if by_keys:
                        self.s.key(*(["Tab", "Tab"] if n == 0 else ["Tab"]), "Right", "Tab",
                                   "Right", "Tab", "Right", "Tab", "Left")
                        return
                    for k in range(1, 5):
                        self.click(row=k, rating=2 if k < 4 else 5)
                        if k < 4:
                            wait_for(lambda: app.has(app.row(k + 1), app.pyatspi.STATE_ENABLED),
                                     5, what=f"row {k + 1} to open")

                # Closed once it has been heard, as a user who listens does.
                self.assertEndMessage(self.hear(answer, OK), "Вы реалист")
                said = self.hear(self.keys(close), FRAME, f"11. {QUESTION}", EXIT)
                self.assertBackInWindow(said, 11)
                self.s.key("Tab", "space")
                wait_for(lambda: app.focused() == (REPEAT_CAPTION, None)
                         and not app.has(app.row(2), app.pyatspi.STATE_ENABLED), 3,
                         what="the repeat button to start again")
                self.speech.quiet()


if __name__ == "__main__":
    unittest.main(verbosity=2)
