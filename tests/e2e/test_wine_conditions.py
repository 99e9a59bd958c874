"""halfbottle.exe under Wine when something other than its user acts: the
session ending, another process closing it or pressing its controls while
the end message is up, and a second copy started beside it."""

import subprocess
import unittest

import session as e2e
import wine

PROGRAM = wine.PROGRAM
RUN = e2e.WHOLE_RUN


class Program:
    """One running copy, read through its own window's handle."""

    def __init__(self, session, others=()):
        self.session = session
        self.process = session.wine(PROGRAM, log=f"wine-{id(self)}.log")
        # Its window: the one of that title that is none of the others'.
        taken = {other.hwnd for other in others}
        self.hwnd = e2e.wait_for(lambda: next(
            (w["hwnd"] for w in wine.parse_lines(self._windows()) if w["hwnd"] not in taken), None),
            10, what="the copy's window")
        self.start = self.read()
        self.panel = next(c for c in self.start.controls if tuple(c["placed"]) == e2e.PANEL_RECT)

    def _windows(self):
        done = subprocess.run(["wine", wine.INSPECTOR, "--title", e2e.TITLE, "windows"], env=self.session.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=30)
        return done.stdout

    def read(self):
        return wine.Inspection(self.session.inspect("--wait", 10000, "--hwnd", self.hwnd, "window"))

    def item(self, row, rating):
        return next(c for c in self.start.controls if tuple(c["placed"]) == e2e.item_rect(row, rating))

    def button(self, text):
        return self.start.control(text)

    def state(self):
        """(each row's enabled and chosen rating, the panel's text)."""
        now = self.read()
        rows = []
        for row in range(1, 5):
            chosen = [r for r in range(1, 6) if now.by_handle(self.item(row, r)["hwnd"])["checked"]]
            rows.append((now.by_handle(self.item(row, 1)["hwnd"])["enabled"], chosen[0] if chosen else None))
        return rows, now.by_handle(self.panel["hwnd"])["text"]

    def shown(self):
        """Everything the window shows: its title, and each control's text and look."""
        now = self.read()
        return now.window["text"], [(c["text"], c["enabled"], c["checked"], c["pushed"]) for c in now.controls]

    def choose(self, row, rating):
        # The last row's click opens the box, and its answer waits for it.
        self.session.inspect("--timeout", 500, "send", "click", self.item(row, rating)["hwnd"])

    def open_box(self):
        for row, rating in enumerate(RUN.answers, start=1):
            if row > 1:
                e2e.wait_equal(lambda: self.read().by_handle(self.item(row, 1)["hwnd"])["enabled"], True,
                               what=f"row {row} unlocked")
            self.choose(row, rating)
        return self.box()

    def box(self):
        boxes = wine.Inspection(self.session.inspect("--wait", 10000, "--hwnd", self.hwnd, "box")).boxes
        assert len(boxes) == 1, boxes
        return boxes[0]

    def boxes(self):
        # Asked for boxes, the inspector fails where there are none; the dump has them all.
        return wine.Inspection(self.session.inspect("--hwnd", self.hwnd, "dump")).boxes

    def answer_box(self):
        self.session.send("click", self.box()["buttons"][0]["hwnd"])
        e2e.wait_equal(lambda: self.state(), e2e.finished(RUN), what="the total after the box")

    def close(self):
        self.session.send("close", self.hwnd)
        return self.process.wait(10)


class ConditionsUnderWine(wine.WineCase):

    def setUp(self):
        self.programs = []

    def tearDown(self):
        for program in self.programs:
            if program.process.poll() is None:
                program.process.kill()
                program.process.wait(10)

    def program(self, **kwargs):
        program = Program(self.session, **kwargs)
        self.programs.append(program)
        return program

    def test_the_session_ends(self):
        """Log-off ends the program with 0, with or without the box up; by
        the messages alone, and by Wine's own end of the session."""
        for box, how in ((False, "messages"), (True, "messages"), (True, "wineboot")):
            with self.subTest(box=box, how=how):
                program = self.program()
                if box:
                    program.open_box()
                if how == "messages":
                    self.session.inspect("--timeout", 5000, "send", "endsession", program.hwnd)
                else:
                    subprocess.run(["wineboot", "--end-session"], env=self.session.env, timeout=60, check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.assertEqual(program.process.wait(10), 0)

    def test_a_cancelled_log_off_keeps_the_answers(self):
        """A log-off that another program refused (WM_ENDSESSION with FALSE)
        ends nothing: mid-run the answers given stay, and the run goes on."""
        program = self.program()
        for row, rating in enumerate(RUN.answers[:2], start=1):
            if row > 1:
                e2e.wait_equal(lambda: program.read().by_handle(program.item(row, 1)["hwnd"])["enabled"], True,
                               what=f"row {row} unlocked")
            program.choose(row, rating)
        e2e.wait_equal(lambda: program.state()[0][2][0], True, what="row 3 unlocked")
        before = program.state()
        self.session.inspect("--timeout", 5000, "send", "cancelledsession", program.hwnd)
        self.assertEqual(program.state(), before)
        self.assertIsNone(program.process.poll(), "the program still runs")
        self.assertEqual(program.open_box()["text"], e2e.BOX_TEXT)
        program.answer_box()
        self.assertEqual(program.close(), 0)

    def test_a_locked_row_takes_nothing(self):
        """Whatever another process sends to a rating of a row not yet open
        chooses nothing and opens no row; the first row's answer then opens
        the second as before."""
        program = self.program()
        start = ([(True, None)] + [(False, None)] * 3, "")
        for message in ("click", "command", "mouse", "space", "check"):
            with self.subTest(message=message):
                self.session.inspect("--timeout", 1000, "send", message, program.item(2, 3)["hwnd"])
                self.assertEqual(program.state(), start)
        program.choose(1, 2)
        e2e.wait_equal(lambda: program.state()[0][:3], [(True, 2), (True, None), (False, None)],
                       what="the rows after the first answer")
        self.assertEqual(program.close(), 0)

    def test_nothing_acts_behind_the_box(self):
        """Whatever another process sends to the window or a control behind
        the box changes nothing: the box stays up, the rows and the panel
        keep what they show, and once it is answered the program goes on as
        if nothing had been sent. A close stays undone after the box too,
        as the close box does nothing while the box is up."""
        program = self.program()
        program.open_box()
        expected = e2e.behind_box(RUN)
        self.assertEqual(program.state(), expected)
        shown = program.shown()
        targets = {
            "the exit button": program.button("&Выход"),
            "the repeat button": program.button("Поторить"),
            "a rating not chosen": program.item(1, 5),
            "the rating chosen": program.item(4, RUN.answers[3]),
        }
        targets["the panel"] = program.panel
        cases = [(message, name) for message in ("click", "command", "mouse", "space", "check", "text", "state")
                 for name in targets]
        cases += [("close", "the window"), ("sysclose", "the window"), ("text", "the window")]
        for message, name in cases:
            with self.subTest(message=message, to=name):
                hwnd = program.hwnd if name == "the window" else targets[name]["hwnd"]
                self.session.inspect("--timeout", 1000, "send", message, hwnd)
                self.assertEqual(program.process.poll(), None, "the program still runs")
                self.assertEqual(len(program.boxes()), 1, "the box still up")
                self.assertEqual(program.state(), expected)
                self.assertEqual(program.shown(), shown)
        program.answer_box()
        self.assertEqual(program.process.poll(), None, "the program still runs after the box")
        self.assertTrue(program.read().window["visible"])
        self.assertEqual(program.close(), 0)

    def test_a_second_copy(self):
        """A second copy is a window of its own: a choice in one leaves the
        other as it was, and either closes alone with 0."""
        first = self.program()
        second = self.program(others=[first])
        self.assertNotEqual(first.start.window["pid"], second.start.window["pid"])
        second.choose(1, 3)
        e2e.wait_equal(lambda: second.state()[0][:2], [(True, 3), (True, None)], what="the second copy's choice")
        self.assertEqual(first.state(), ([(True, None)] + [(False, None)] * 3, ""))
        first.open_box()
        self.assertEqual(second.boxes(), [])
        self.assertTrue(second.read().window["enabled"], "the second copy's window takes input")
        first.answer_box()
        self.assertEqual(first.close(), 0)
        self.assertEqual(second.process.poll(), None, "the second copy still runs")
        self.assertEqual(second.state()[0][0], (True, 3))
        self.assertEqual(second.close(), 0)


if __name__ == "__main__":
    unittest.main()
