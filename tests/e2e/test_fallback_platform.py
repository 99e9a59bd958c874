"""A start on the second of the platforms asked for: what Qt said of the first
reaches stderr as Qt wrote it, and the program runs on the second."""

import contextlib
import os
import subprocess
import unittest

from session import PROGRAM, TITLE, Session, wait_for

# Type and category shown, so that a message passed on changed is seen.
PATTERN = "[%{type}|%{category}] %{message}"

NO_X = ['[warning|qt.qpa.xcb] could not connect to display ',
        '[info|qt.qpa.plugin] Could not load the Qt platform plugin "xcb" in "" '
        'even though it was found.']
NO_WAYLAND = ['[critical|] Failed to create wl_display (No such file or directory)',
              '[info|qt.qpa.plugin] Could not load the Qt platform plugin "wayland" in "" '
              'even though it was found.']
# The offscreen platform's own remark when the window is shown.
SHOWN_OFFSCREEN = ['[warning|default] This plugin does not support propagateSizeHints()']


class FallbackPlatform(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.s = Session().__enter__()
        cls.addClassCleanup(cls.s.stop)
        cls.runtime = cls.s.runtime

    def launch(self, **env):
        base = {k: v for k, v in self.s.env.items() if k != "DISPLAY"}
        env = dict(base, XDG_RUNTIME_DIR=self.runtime, QT_MESSAGE_PATTERN=PATTERN, **env)
        log = os.path.join(self.s.tmp, f"stderr-{self.id().rsplit('.', 1)[-1]}")
        with open(log, "w") as err:
            program = subprocess.Popen([PROGRAM], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=err)
        self.addCleanup(lambda: program.poll() is None and (program.kill(), program.wait()))

        def lines():
            with open(log) as err:
                return err.read().splitlines()
        return program, lines

    def test_offscreen_after_xcb_without_a_display(self):
        program, lines = self.launch(QT_QPA_PLATFORM="xcb;offscreen")
        expected = NO_X + SHOWN_OFFSCREEN
        # Offscreen there is nothing else to wait for; the checks below say what was seen.
        with contextlib.suppress(AssertionError):
            wait_for(lambda: len(lines()) >= len(expected) or program.poll() is not None, 10)
        self.assertIsNone(program.poll(), lines())
        self.assertEqual(lines(), expected)

    def test_xcb_after_wayland_without_a_compositor(self):
        program, lines = self.launch(QT_QPA_PLATFORM="wayland;xcb", DISPLAY=self.s.display,
                                     WAYLAND_DISPLAY="halfbottle-none")
        wid = wait_for(lambda: program.poll() is None and next(
            (w for w, name in self.s.windows_of(program.pid).items() if name == TITLE), None),
            10, what="the program's window on X")
        self.s.delete_window(wid)
        self.assertEqual(program.wait(10), 0)
        self.assertEqual(lines(), NO_WAYLAND)


if __name__ == "__main__":
    unittest.main(verbosity=2)
