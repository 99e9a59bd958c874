"""The X server goes away under the running program: it says so on one line
and ends with exit code 1, at the start and behind the end message alike,
with no crash and no core."""

import signal
import subprocess
import unittest

import session as e2e
from base import stop
from session import AppCase, PROGRAM, TITLE, WHOLE_RUN, setUpModule  # noqa: F401

GONE = "The X11 connection broke (error 1). Did the X11 server die?\n"


def kill_server(server):
    xvfb = server.processes[0]
    xvfb.send_signal(signal.SIGKILL)
    xvfb.wait(5)


class DisplayLost(AppCase):
    start_each_test = False

    def test_at_the_start(self):
        # A display of its own: the module's is needed whole by the other test.
        display = e2e.start_bare_display()
        self.addCleanup(display.stop)
        process = subprocess.Popen([PROGRAM], env=dict(display.env, QT_QPA_PLATFORM="xcb"),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(stop, process)
        display.wait_window(process, TITLE)
        kill_server(display)
        out, err = process.communicate(timeout=10)
        self.assertEqual((process.returncode, out, err.decode()), (1, b"", GONE))

    def test_behind_the_box(self):
        self.start()
        self.run_answers(WHOLE_RUN.answers)
        kill_server(self.s)
        self.assertEqual((self.app.wait_exit(10), self.app.output()), (1, GONE))


if __name__ == "__main__":
    unittest.main(verbosity=2)
