"""What a blind user hears: a whole test with Orca, in Russian, under openbox.

Run alone with: python3 tests/e2e/test_orca.py (after building; HALFBOTTLE
names another binary). Orca's speech is read from its debug log.
"""

import unittest

from session import EXIT_CAPTION, STATEMENTS, TITLE, wait_for
from screen_reader import ReaderSession

QUESTION = "Перед вами бутылка какого-нибудь напитка. Как вы считаете бутылка..."
SCALE = "1 — Уверен, 5 — Не уверен."
FRAME = f"{TITLE} рамка."
EXIT = f"{EXIT_CAPTION} нажимаемая кнопка."
OK = "OK нажимаемая кнопка."
# Orca's echo of the keys pressed, which comes first.
KEY_ECHO = {"табуляция", "пробел", "return"}

_session = None


def setUpModule():
    global _session
    _session = ReaderSession().__enter__()
    unittest.addModuleCleanup(_session.stop)


def contains(said, part):
    """Whether part occurs in said, in order and without gaps."""
    return any(said[i:i + len(part)] == part for i in range(len(said) - len(part) + 1))


class WholeRun(unittest.TestCase):

    def setUp(self):
        self.s = _session
        self.speech = self.s.speech
        self.app = self.s.launch()
        self.addCleanup(self.app.kill)

    def hear(self, act, *last, timeout=15.0):
        """Does act() and returns what Orca said after it, once it has said
        the utterances `last` in a row and fallen quiet; key echo left out."""
        mark = self.speech.mark()
        act()
        said = self.speech.wait_said(lambda said: contains(said, list(last)), mark, timeout,
                                     what=f"Orca to say {list(last)}; it said "
                                          f"{self.speech.spoken(mark)}")
        return [text for text in said if text not in KEY_ECHO]

    def keys(self, *keys):
        return lambda: self.s.key(*keys)

    def activate(self):
        self.s.xdotool("windowactivate", "--sync", self.app.wid)

    def assertEndMessage(self, said, verdict):
        self.assertTrue(contains(said, ["тревога halfbottle.", "Конец теста.", f"{verdict}.", OK]), said)
        self.assertEqual(said.count("Конец теста."), 1, said)

    def assertBackInWindow(self, said, total):
        self.assertEqual(said, [FRAME, f"{total}. {QUESTION}", EXIT])
        wait_for(lambda: self.app.focused() == (EXIT_CAPTION, None), 3,
                 what="the focus on the exit button")

    def test_keyboard_run(self):
        self.assertEqual(self.hear(self.activate, EXIT), [FRAME, QUESTION, EXIT])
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
        self.hear(self.activate, EXIT)
        # What a click on an item says depends on Orca's own timing: it keeps
        # quiet when the focus has moved by the time it handles the click. A
        # click that Orca handles only once the end message is up makes it
        # take the box as known and say only its button: wait for quiet, as a
        # user does who listens.
        for k in range(1, 4):
            self.app.choose(k, 5)
            wait_for(lambda: self.app.has(self.app.row(k + 1), self.app.pyatspi.STATE_ENABLED),
                     3, what=f"row {k + 1} to open")
            self.speech.quiet()
        self.assertEndMessage(self.hear(lambda: self.app.choose(4, 5), OK), "Вы оптимист")
        alert, _ = self.app.wait_box()
        ok = self.app.need(alert, "push button", "OK")
        self.assertBackInWindow(self.hear(lambda: self.app.click_node(ok), EXIT), 20)


if __name__ == "__main__":
    unittest.main(verbosity=2)
