"""The end message under Qt's own frame on Wayland (weston): its minimise
and maximise neither lose it nor end the program."""

import unittest

from box_states import BoxOnWayland, qt_frame_button, start
from wayland import WaylandSession


def setUpModule():
    UnderQtsOwnFrame.session = start(WaylandSession)


class UnderQtsOwnFrame(BoxOnWayland, unittest.TestCase):

    buttons = {"minimise": lambda client: qt_frame_button(client, 2),
               "maximise": lambda client: qt_frame_button(client, 1)}

    def test_minimise(self):
        self.check("minimise")

    def test_maximise(self):
        self.check("maximise")


if __name__ == "__main__":
    unittest.main(verbosity=2)
