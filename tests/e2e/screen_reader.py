"""A real screen reader on the private session: openbox, speech-dispatcher
and Orca in Russian, with what Orca says read from its debug log.

Everything the reader, the speech server and glib write goes into the
session's temporary folder: HOME, the XDG folders and the locale are its own.
No sound device is needed: the speech module appends what it is given to a
file and libao's null driver swallows the audio.
"""

import fcntl
import os
import pty
import re
import subprocess
import threading
import time
import unittest

from session import Session, wait_for

# The text, then the voice's settings or name when they are not the default's.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{.*\}| voice=\S+)?$")
LOCALE = "ru_RU.UTF-8"


class Speech:
    """Orca's debug log as it is written, line by line, from a pseudo-terminal
    (Orca writes its log line-buffered only to a terminal)."""

    def __init__(self, master_fd, path):
        self._fd = master_fd
        self._lines = []
        self._last = time.monotonic()
        self._lock = threading.Lock()
        self._log = open(path, "w", encoding="utf-8")
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            with self._lock:
                for raw in lines:
                    line = raw.decode("utf-8", "replace").rstrip("\r")
                    self._lines.append(line)
                    self._log.write(line + "\n")
                self._last = time.monotonic()
            self._log.flush()

    def close(self):
        os.close(self._fd)
        self._thread.join(2)
        self._log.close()

    def mark(self):
        """A position in the log, for what is said from now on."""
        with self._lock:
            return len(self._lines)

    def lines(self, since=0):
        with self._lock:
            return self._lines[since:]

    def spoken(self, since=0):
        """The SPEECH OUTPUT strings since the mark, in order."""
        return [m.group(1).strip() for m in map(SPEECH.search, self.lines(since)) if m]

    def quiet(self, seconds=0.8, timeout=10.0):
        """Waits until the log has been still for the given time."""
        deadline = time.monotonic() + timeout
        while True:
            with self._lock:
                still = time.monotonic() - self._last
            if still >= seconds:
                return
            if time.monotonic() > deadline:
                raise AssertionError("Orca did not fall quiet")
            time.sleep(min(0.1, seconds - still))

    def wait_logged(self, text, since=0, timeout=10.0):
        """Waits until a line of the log since the mark contains text."""
        wait_for(lambda: any(text in line for line in self.lines(since)), timeout,
                 what=f"Orca to log {text!r}")

    def wait_said(self, predicate, since=0, timeout=10.0, what="speech"):
        """Waits until predicate(list of strings said since the mark) holds,
        then for quiet; returns everything said since the mark."""
        wait_for(lambda: predicate(self.spoken(since)), timeout, what=what)
        self.quiet()
        return self.spoken(since)


class ReaderSession(Session):
    """Session + window manager + speech server + Orca."""

    framed = True

    def __init__(self):
        super().__init__()
        self.speech = None
        self._lock = None

    def __enter__(self):
        # Orca refuses to start while another Orca of the same user runs:
        # runs of this test take turns.
        self._lock = open(f"/tmp/halfbottle-orca-{os.getuid()}.lock", "w")
        fcntl.flock(self._lock, fcntl.LOCK_EX)
        running = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                                 stdout=subprocess.DEVNULL).returncode == 0
        if running:
            self.stop()
            raise unittest.SkipTest("another Orca runs for this user")
        return super().__enter__()

    def _unlock(self):
        if self._lock is not None:
            self._lock.close()
            self._lock = None

    def _start_xvfb(self):
        super()._start_xvfb()
        home = self.home
        self.env.update(
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            XDG_DATA_HOME=os.path.join(home, ".local", "share"),
            XDG_CACHE_HOME=os.path.join(home, ".cache"),
            XDG_STATE_HOME=os.path.join(home, ".local", "state"),
            GSETTINGS_BACKEND="keyfile",
            LOCPATH=os.path.join(self.tmp, "locale"),
            LANG=LOCALE, LANGUAGE="ru", LC_ALL=LOCALE,
            SPEECHD_ADDRESS="unix_socket:" + os.path.join(self.runtime, "speechd.sock"))
        self._make_locale()

    def _make_locale(self):
        os.makedirs(self.env["LOCPATH"])
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                        os.path.join(self.env["LOCPATH"], LOCALE)],
                       check=True, timeout=60, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def start(self):
        super().start()
        self._start_window_manager()
        self._start_speech_server()
        self._start_orca()

    def _start_window_manager(self):
        self.spawn(["openbox", "--sm-disable"], log="openbox.log")
        root = self.x.screen().root
        wait_for(lambda: root.get_full_property(self._atom("_NET_SUPPORTING_WM_CHECK"), 0),
                 10, what="the window manager")

    def _start_speech_server(self):
        home = self.env["HOME"]
        with open(os.path.join(home, ".libao"), "w") as out:
            out.write("default_driver=null\n")
        config = os.path.join(self.tmp, "speechd")
        os.makedirs(os.path.join(config, "modules"))
        self.synthesised = os.path.join(self.tmp, "synthesised.txt")
        with open(os.path.join(config, "speechd.conf"), "w") as out:
            out.write('AudioOutputMethod "libao"\n'
                      'AddModule "file" "sd_generic" "file.conf"\n'
                      'DefaultModule file\n'
                      'DefaultLanguage "ru"\n'
                      'LanguageDefaultModule "ru" "file"\n'
                      'LanguageDefaultModule "en" "file"\n')
        with open(os.path.join(config, "modules", "file.conf"), "w") as out:
            out.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {self.synthesised}"\n'
                      'GenericLanguage "ru" "ru" "utf-8"\n'
                      'GenericLanguage "en" "en" "utf-8"\n'
                      'AddVoice "ru" "MALE1" "ru"\n'
                      'AddVoice "en" "MALE1" "en"\n')
        socket = self.env["SPEECHD_ADDRESS"].split(":", 1)[1]
        self.spawn(["speech-dispatcher", "--run-single", "--config-dir", config,
                    "--communication-method", "unix_socket", "--socket-path", socket,
                    "--timeout", "0", "--log-dir", self.tmp,
                    "--pid-file", os.path.join(self.tmp, "speechd.pid")], log="speechd.log")
        wait_for(lambda: os.path.exists(socket), 10, what="speech-dispatcher")

    def _start_orca(self):
        prefs = os.path.join(self.tmp, "orca")
        os.makedirs(prefs)
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface",
                        "toolkit-accessibility", "true"], env=self.env, check=False,
                       timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        master, slave = pty.openpty()
        self.spawn(["orca", "-u", prefs, "--debug-file", "/dev/stdout"],
                   stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.STDOUT)
        os.close(slave)
        self.speech = Speech(master, os.path.join(self.tmp, "orca.log"))
        # Its first words say that it is on.
        wait_for(self.speech.spoken, 30, what="Orca to start")
        self.speech.quiet(1.0, 30)

    def stop(self):
        super().stop()
        if self.speech is not None:
            self.speech.close()
            self.speech = None
        self._unlock()
