"""An assistive tool that acts on the window is answered at once, even when its
action brings up the end message; the run then goes on by the usual rules."""

import unittest

from session import AppCase, WHOLE_RUN, behind_box, finished, setUpModule  # noqa: F401

# Well under the time a user takes to read and close the end message.
ANSWER_WITHIN_MS = 1000


class AnsweredBeforeTheBox(AppCase):

    def act(self, node, name):
        """Does the node's action on AT-SPI; returns its answer or the error that came instead."""
        action = node.get_action_iface()
        index = [action.get_action_name(i) for i in range(action.get_n_actions())].index(name)
        self.pyatspi.setTimeout(ANSWER_WITHIN_MS, 5000)
        try:
            return action.do_action(index)
        except Exception as error:
            return error
        finally:
            self.pyatspi.setTimeout(2000, 5000)

    def test_last_choice_and_the_box_by_actions(self):
        app = self.app
        for row, rating in enumerate(WHOLE_RUN.answers[:3], start=1):
            app.choose(row, rating)
            self.assertEnabled(row + 1)
        item = dict(app.items(4))[WHOLE_RUN.answers[3]]
        answer = self.act(item, "Toggle")
        self.assertIs(answer, True, f"Toggle on row 4 answered {answer!r}")
        alert, _ = app.wait_box()
        self.assertState(*behind_box(WHOLE_RUN))
        self.assertIs(self.act(app.need(alert, "push button", "OK"), "Press"), True)
        app.wait_no_box()
        self.assertState(*finished(WHOLE_RUN))


if __name__ == "__main__":
    unittest.main(verbosity=2)
