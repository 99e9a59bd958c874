"""The end message under KWin's frame on Wayland: its minimise neither
loses it nor leaves the program stuck. The box cannot be resized, so KWin
offers no maximise."""

import unittest

from box_states import BoxOnWayland, breeze_button, start
from wayland import KWinSession


def setUpModule():
    UnderKWinOnWayland.session = start(KWinSession)


class UnderKWinOnWayland(BoxOnWayland, unittest.TestCase):

    buttons = {"minimise": lambda client: breeze_button(client, 1)}

    def test_minimise(self):
        self.check("minimise")


if __name__ == "__main__":
    unittest.main(verbosity=2)
