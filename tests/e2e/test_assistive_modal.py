"""While the end message is up, assistive technology cannot act on the window
behind it any more than the mouse and the keyboard can."""

import time
import unittest

from session import (AppCase, EXIT_CAPTION, EXIT_RECT, REPEAT_CAPTION, WHOLE_RUN, behind_box,
                     finished, setUpModule)  # noqa: F401

# Longer than a pressed button takes to click (Qt's animated click: 100 ms).
CLICK_LANDED_S = 0.4


class ActionsBehindTheBox(AppCase):

    def try_everything(self, node, tried):
        """Every action, a focus grab and a new value on node; returns what failed to return."""
        stuck = []
        action = node.get_action_iface()
        for index in range(action.get_n_actions() if action else 0):
            name = action.get_action_name(index)
            tried.add((node.getRoleName(), name))
            try:
                action.do_action(index)
            except Exception as error:  # a handler that opened a box holds the reply back
                stuck.append(f"{node.getRoleName()} {node.name!r}: {name} ({error})")
        value = node.get_value_iface()
        if value is not None:
            tried.add((node.getRoleName(), "set value"))
            value.set_current_value(value.get_maximum_value())
        component = node.get_component_iface()
        if component is not None:
            tried.add((node.getRoleName(), "grab focus"))
            component.grab_focus()
        return stuck

    def test_no_action_reaches_the_window(self):
        app, pyatspi = self.app, self.pyatspi
        alert, _ = self.run_answers(WHOLE_RUN.answers)
        behind = behind_box(WHOLE_RUN)
        self.assertState(*behind)

        # Nodes ordered so that a focus grab that got through would leave the
        # focus on the repeat button, where nothing else puts it.
        nodes = [app.window] + app.find_all(app.window)
        nodes.sort(key=lambda node: node.name == REPEAT_CAPTION)
        tried, stuck = set(), []
        pyatspi.setTimeout(1000, 5000)
        try:
            for node in nodes:
                stuck += self.try_everything(node, tried)
        finally:
            pyatspi.setTimeout(2000, 5000)
        self.assertEqual(stuck, [])
        self.assertTrue({("push button", "Press"), ("radio button", "Toggle"),
                         ("radio button", "grab focus")} <= tried, tried)
        self.assertIsNotNone(app.box(), "the message box went away")
        self.assertState(*behind)

        # Pressed the same way, OK closes the box after anything started before it.
        ok = app.need(alert, "push button", "OK")
        action = ok.get_action_iface()
        action.do_action([action.get_action_name(i) for i in range(action.get_n_actions())]
                         .index("Press"))
        app.wait_no_box()
        self.assertState(*finished(WHOLE_RUN))
        self.assertNotEqual(app.focused(), (REPEAT_CAPTION, None))

        app.click(EXIT_RECT)
        self.assertEqual(app.wait_exit(), 0)


class PressedJustBeforeTheBox(AppCase):
    """A button pressed just before the last choice clicks once the box is up:
    then it must not act either."""

    start_each_test = False

    def test_press_then_last_choice(self):
        last = WHOLE_RUN.answers[3]
        for caption in (REPEAT_CAPTION, EXIT_CAPTION):
            for gap_ms in (0, 50):
                with self.subTest(caption=caption, gap_ms=gap_ms):
                    app = self.start()
                    for row, rating in enumerate(WHOLE_RUN.answers[:3], start=1):
                        app.choose(row, rating)
                        self.assertEnabled(row + 1)
                    item = dict(app.items(4))[last]
                    app.act(app.button(caption), "Press")
                    time.sleep(gap_ms / 1000)
                    app.act(item, "Toggle")
                    alert, _ = app.wait_box()
                    self.assertHolds(*behind_box(WHOLE_RUN), CLICK_LANDED_S)
                    app.act(app.need(alert, "push button", "OK"), "Press")
                    app.wait_no_box()
                    self.assertHolds(*finished(WHOLE_RUN), CLICK_LANDED_S)
                    app.click(EXIT_RECT)
                    self.assertEqual(app.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
