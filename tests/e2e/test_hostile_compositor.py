"""A Wayland compositor that breaks the connection while the program starts
(hangs up, answers garbage, a message larger than any, a flood of file
descriptors), and a socket name too long for its address: the program says
why on one line of its own and ends with exit code 1, at once."""

import os
import shutil
import subprocess
import tempfile
import unittest

from base import clean_env
from fake_compositor import HOSTILE, FakeCompositor
from session import PROGRAM

CANNOT_START = "halfbottle: the display platform 'wayland' cannot start: "
BROKE = {
    "close": "The Wayland connection broke. Did the Wayland compositor die?",
    "garbage": "The Wayland connection experienced a fatal error: Value too large for defined data type",
    "huge": "The Wayland connection experienced a fatal error: Value too large for defined data type",
    "fds": "The Wayland connection experienced a fatal error: Invalid argument",
}
# The client library's own word on a message it cannot take, a line before
# the program's; and Qt's, where it has finished its start before it reads the
# break (with no screen from the compositor, it makes one), after which its own
# line says why.
LIBRARY_SAYS = {"fds": "NULL object received on non-nullable type, message error(ous)"}
FAKE_SCREEN = "qt.qpa.wayland: Creating a fake screen in order for Qt not to crash"


class HostileCompositor(unittest.TestCase):

    def setUp(self):
        self.runtime = tempfile.mkdtemp(prefix="halfbottle-hostile-")
        os.chmod(self.runtime, 0o700)
        self.addCleanup(shutil.rmtree, self.runtime, ignore_errors=True)

    def start(self, socket):
        env = clean_env(HOME=self.runtime, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=socket,
                        QT_QPA_PLATFORM="wayland")
        done = subprocess.run([PROGRAM], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        return done.returncode, done.stdout, done.stderr.decode(errors="replace").splitlines()

    def test_connection_breaks_at_the_start(self):
        for mode in HOSTILE:
            with self.subTest(mode):
                fake = FakeCompositor(self.runtime, f"hostile-{mode}", mode)
                self.addCleanup(fake.stop)
                status, out, lines = self.start(f"hostile-{mode}")
                said = [line for line in lines if line not in (LIBRARY_SAYS.get(mode), FAKE_SCREEN)]
                if FAKE_SCREEN in lines and said == [BROKE[mode]]:
                    said = [CANNOT_START + BROKE[mode]]
                self.assertEqual((status, out, said), (1, b"", [CANNOT_START + BROKE[mode]]))

    def test_a_socket_name_too_long_is_told_once(self):
        name = "w" * 120
        status, out, lines = self.start(name)
        too_long = f'error: socket path "{self.runtime}/{name}" plus null terminator exceeds 108 bytes'
        self.assertEqual((status, out, lines),
                         (1, b"", [too_long, CANNOT_START + "Failed to create wl_display (File name too long)"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
