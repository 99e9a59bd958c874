"""What a screen reader finds in the window and in the message box."""

import unittest

import layout
from session import (AppCase, BOX_TEXT, EXIT_CAPTION, LABELS, PANEL_RECT, QUESTION, REPEAT_CAPTION,
                     REPEAT_RECT, SCALE, STATEMENTS, TITLE, WHOLE_RUN, Run, finished, item_rect,
                     row_rect, setUpModule, wait_for)  # noqa: F401


def names(nodes):
    return [node.name for node in nodes]


class Tree(AppCase):

    def states(self, node, *states):
        return [self.app.has(node, state) for state in states]

    def relation_targets(self, node, relation):
        return [rel.getTarget(i).name
                for rel in node.getRelationSet() if rel.getRelationType() == relation
                for i in range(rel.getNTargets())]

    def test_window_labels_and_buttons(self):
        app = self.app
        self.assertEqual(app.window.name, TITLE)
        for name, text in LABELS.items():
            with self.subTest(text):
                label = app.need(app.window, "label", text)
                self.assertEqual(app.extents(label)[:2], layout.bounds(name)[:2])
        self.assertEqual(app.extents(app.panel_label()), PANEL_RECT)
        self.assertEqual(app.panel_text(), "")

        self.assertEqual(app.actions(app.button(EXIT_CAPTION)).get("Press"), "Alt+В")
        self.assertIn("Press", app.actions(app.button(REPEAT_CAPTION)))
        self.assertEqual(sorted(names(app.find_all(app.window, "push button"))),
                         sorted([EXIT_CAPTION, REPEAT_CAPTION]))

    def test_rows_are_groups_named_by_their_statements(self):
        app = self.app
        enabled, sensitive, checked = (self.pyatspi.STATE_ENABLED, self.pyatspi.STATE_SENSITIVE,
                                       self.pyatspi.STATE_CHECKED)
        self.assertEqual(names(app.find_all(app.window, "panel")), STATEMENTS)
        for k, statement in enumerate(STATEMENTS, start=1):
            with self.subTest(row=k):
                row = app.row(k)
                self.assertEqual(app.extents(row), row_rect(k))
                self.assertEqual(self.relation_targets(row, self.pyatspi.RELATION_LABELLED_BY),
                                 [statement])
                items = app.find_all(row, "radio button", depth=1)
                self.assertEqual(names(items), ["1", "2", "3", "4", "5"])
                is_open = k == 1
                self.assertEqual(self.states(row, enabled, sensitive), [is_open, is_open])
                for rating, item in enumerate(items, start=1):
                    self.assertEqual(self.states(item, enabled, sensitive, checked),
                                     [is_open, is_open, False])
                    x, y, w, h = app.extents(item)
                    cx, cy, cw, ch = item_rect(k, rating)
                    self.assertTrue(cx <= x < cx + cw and cy <= y < cy + ch,
                                    f"item {rating} at {(x, y)} outside its cell")

        app.choose(1, 2)
        self.assertState([(True, 2), (True, None), (False, None), (False, None)], "")
        self.assertEqual([self.app.has(item, enabled) for _, item in app.items(2)], [True] * 5)

    def test_message_box(self):
        app = self.app
        alert, _ = self.run_answers(WHOLE_RUN.answers)
        self.assertEqual(names(app.find_all(alert, "push button")), ["OK"])
        self.assertIn("Press", app.actions(app.find(alert, "push button", "OK")))
        self.assertIn(BOX_TEXT, names(app.find_all(alert, "label")))
        self.assertEqual(app.panel_text(), WHOLE_RUN.verdict)
        # Named by its title, as the window shows it; its text is its label, and
        # the verdict the window shows behind it is its description.
        self.assertEqual(alert.name, "halfbottle")
        self.assertEqual(alert.description, WHOLE_RUN.verdict)

    def test_panel_text_after_the_box(self):
        self.take_run(Run((5, 5, 5, 5), "Вы оптимист", "20"))
        for k in range(1, 5):
            self.assertEqual([self.app.has(item, self.pyatspi.STATE_ENABLED)
                              for _, item in self.app.items(k)], [False] * 5)

    def test_window_is_a_frame_described_by_its_question_and_status(self):
        app = self.app
        self.assertEqual((app.window.getRoleName(), app.window.name), ("frame", TITLE))
        self.assertEqual(app.window.description, QUESTION)
        self.run_answers(WHOLE_RUN.answers)
        self.assertEqual(app.window.description, f"{WHOLE_RUN.verdict}. {QUESTION}")
        self.close_box("Return")
        wait_for(lambda: app.window.description == f"{WHOLE_RUN.total}. {QUESTION}", 3,
                 what=f"the total in the window's description, not {app.window.description!r}")
        app.click(REPEAT_RECT)
        wait_for(lambda: app.window.description == QUESTION, 3, what="the question alone")

    def test_rows_and_items_carry_the_scale(self):
        for k in range(1, 5):
            with self.subTest(row=k):
                self.assertEqual(self.app.row(k).description, SCALE)
                self.assertEqual([item.description for _, item in self.app.items(k)], [SCALE] * 5)


class FocusAfterTheFinish(AppCase):
    """The rows go grey under the focus: it moves on to the exit button, and
    the keyboard works from there."""

    def by_keys(self, first):
        # From the exit button on the first run, from the repeat button after.
        self.app.key(*(["Tab", "Tab"] if first else ["Tab"]), "Right", "Tab", "Right", "Right",
                     "Right", "Tab", "Right", "Right", "Tab", "Left")
        self.app.wait_box()

    def by_mouse(self, first):
        self.run_answers(WHOLE_RUN.answers)

    def test_runs(self):
        runs = [(self.by_keys, "Return"), (self.by_mouse, "OK"), (self.by_keys, "OK"),
                (self.by_mouse, "Escape"), (self.by_keys, "close box"), (self.by_mouse, "Return")]
        for n, (answer, close) in enumerate(runs):
            with self.subTest(run=n, answer=answer.__name__, close=close):
                answer(first=n == 0)
                self.close_box(close)
                self.assertState(*finished(WHOLE_RUN))
                self.assertFocus((EXIT_CAPTION, None))
                # No refocus by the test: the keyboard is where the focus shows.
                self.s.key("Tab", "space")
                self.assertStart()
                self.assertFocus((REPEAT_CAPTION, None))


if __name__ == "__main__":
    unittest.main(verbosity=2)
