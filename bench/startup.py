#!/usr/bin/python3
"""Start-up of the program against a reference, on a private virtual X server.

For each run: the time from exec to the first complete paint of the window,
seen from outside (the window's picture equals the one it settles on), and
the peak RSS at that moment. Optionally the instructions executed from exec
to the close that follows the paint, counted by callgrind.
"""

import argparse
import json
import math
import os
import select
import shutil
import signal
import statistics
import subprocess
import struct
import sys
import tempfile
import time
import zlib

from Xlib import X, display, error
from Xlib.protocol import event as xevent

try:
    from Xlib.ext import damage
except ImportError:  # older python3-xlib: plain polling only
    damage = None

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAINT_TIMEOUT = 20.0
EXIT_TIMEOUT = 10.0
POLL_INTERVAL = 0.002  # used only when the server has no DAMAGE extension


class BenchError(Exception):
    pass


def now():
    return time.perf_counter_ns()


def start_xvfb():
    """A private server on a display number it picks itself."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp", "-noreset", "-br"],
        pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 10
    while not number.endswith(b"\n"):
        if select.select([read_end], [], [], 0.2)[0]:
            chunk = os.read(read_end, 16)
            number += chunk
            if chunk:
                continue
        if server.poll() is not None or time.monotonic() > deadline:
            stop(server)
            os.close(read_end)
            raise BenchError("Xvfb did not start")
    os.close(read_end)
    return server, ":" + number.decode().strip()


BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start_bus(folder):
    """A private session bus that starts no services, as a desktop has one.

    Without any bus, each start of a Qt program would launch a bus of its own."""
    if not shutil.which("dbus-daemon"):
        return None, "disabled:"
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as out:
        out.write(BUS_CONFIG.format(folder=folder))
    bus = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    if not select.select([bus.stdout], [], [], 10)[0]:
        stop(bus)
        raise BenchError("dbus-daemon did not start")
    address = bus.stdout.readline().decode().strip()
    if not address:
        stop(bus)
        raise BenchError("dbus-daemon did not start")
    return bus, address


def stop(process, timeout=5):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise BenchError(f"no VmHWM for process {pid}")


def cpu_ms(pid):
    """CPU time of the process's threads so far: less disturbed by other load than the elapsed time."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that just ended
    return total / 1e6


def write_png(path, width, height, bgrx):
    rows = b"".join(
        b"\0" + bytes(c for i in range(y * width * 4, (y + 1) * width * 4, 4)
                      for c in (bgrx[i + 2], bgrx[i + 1], bgrx[i]))
        for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n"
                  + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows))
                  + chunk(b"IEND", b""))


class Screen:
    """Our own connection to the server: sees windows appear and change."""

    def __init__(self, name):
        self.display = display.Display(name)
        self.root = self.display.screen().root
        # With the pointer over no window, no window gets the focus: the picture stays that of an inactive window.
        self.root.warp_pointer(0, 0)
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.has_damage = damage is not None and self.display.has_extension("DAMAGE")
        self.damage_event = None
        if self.has_damage:
            self.display.damage_query_version()
            self.damage_event = self.display.query_extension("DAMAGE").first_event + damage.DamageNotifyCode
        self.wm_protocols = self.display.intern_atom("WM_PROTOCOLS")
        self.wm_delete = self.display.intern_atom("WM_DELETE_WINDOW")
        self.display.sync()
        self.drain()

    def drain(self):
        while self.display.pending_events():
            self.display.next_event()

    def next_events(self, timeout):
        """The events that arrive within timeout seconds (none if nothing does)."""
        if not self.display.pending_events():
            select.select([self.display], [], [], max(0.0, timeout))
        events = []
        while self.display.pending_events():
            events.append(self.display.next_event())
        return events

    def picture(self, window, width, height, top=0, rows=None):
        try:
            return window.get_image(0, top, width, rows or height, X.ZPixmap, 0xFFFFFFFF).data
        except (error.BadMatch, error.BadDrawable, error.BadWindow):
            return None  # not viewable (yet, or any more)

    def close(self, window):
        message = xevent.ClientMessage(
            window=window, client_type=self.wm_protocols,
            data=(32, [self.wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=0)
        self.display.flush()


class Picture:
    """A window's settled picture, and the band of it most worth checking first."""

    BAND = 32

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels
        stride = width * 4
        # A partial paint or a cleared background rarely matches the busiest band: a mismatch
        # is found by fetching a tenth of the window, which keeps the server free for the program.
        best = -1
        for top in range(0, max(1, height - self.BAND + 1), self.BAND):
            band = pixels[top * stride:(top + self.BAND) * stride]
            distinct = len({band[i:i + 4] for i in range(0, len(band), 4)})
            if distinct > best:
                best, self.band_top = distinct, top
        self.band_rows = min(self.BAND, height - self.band_top)
        self.band = pixels[self.band_top * stride:(self.band_top + self.band_rows) * stride]

    def shown_by(self, screen, window):
        return (screen.picture(window, self.width, self.height, self.band_top, self.band_rows) == self.band
                and screen.picture(window, self.width, self.height) == self.pixels)


class Launch:
    """One start of a program, watched until its window shows a given picture."""

    def __init__(self, screen, command, env, log):
        self.screen = screen
        screen.drain()
        self.start = now()
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=log, stderr=subprocess.STDOUT)
        self.window = None
        self.size = None
        self.damage = None

    def _alive(self, what):
        if self.process.poll() is not None:
            raise BenchError(f"{what}: the program ended (status {self.process.returncode}) before its window painted")

    def _watch(self, window):
        self.window = window
        if self.screen.has_damage:
            self.damage = window.damage_create(damage.DamageReportRawRectangles)
        geometry = window.get_geometry()
        self.size = (geometry.width, geometry.height)

    def wait_window(self, deadline):
        while self.window is None:
            self._alive("waiting for the window")
            if time.monotonic() > deadline:
                raise BenchError("no window appeared")
            for ev in self.screen.next_events(0.05):
                if ev.type == X.MapNotify and not ev.override and self.window is None:
                    self._watch(ev.window)
        return self.window

    def wait_picture(self, expected, deadline):
        """Time in ns from exec until the window equals expected."""
        self.wait_window(deadline)
        if self.size != (expected.width, expected.height):
            raise BenchError(f"window is {self.size[0]}x{self.size[1]}, expected {expected.width}x{expected.height}")
        changed_at = now()
        while True:
            if expected.shown_by(self.screen, self.window):
                return changed_at - self.start
            while True:
                self._alive("waiting for the paint")
                if time.monotonic() > deadline:
                    raise BenchError("the window never showed its settled picture")
                events = self.screen.next_events(0.05 if self.screen.has_damage else POLL_INTERVAL)
                # The moment the last change was seen: the picture was complete no later than this.
                changed_at = now()
                if not self.screen.has_damage or any(ev.type == self.screen.damage_event for ev in events):
                    break

    def settle(self, deadline, quiet=1.0):
        """The picture the window keeps for quiet seconds."""
        self.wait_window(deadline)
        width, height = self.size
        last, since = None, time.monotonic()
        while True:
            self._alive("waiting for the window to settle")
            current = self.screen.picture(self.window, width, height)
            if current != last:
                last, since = current, time.monotonic()
            elif current is not None and time.monotonic() - since >= quiet:
                return Picture(width, height, current)
            if time.monotonic() > deadline:
                raise BenchError("the window never settled")
            time.sleep(0.05)

    def finish(self, timeout=EXIT_TIMEOUT):
        """Closes the window as its close box does and waits for the program to end."""
        if self.damage is not None:
            try:
                self.screen.display.damage_destroy(self.damage)
            except error.XError:
                pass
            self.damage = None
        if self.window is not None and self.process.poll() is None:
            self.screen.close(self.window)
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            stop(self.process)
            raise BenchError("the program did not end after its window was closed")
        self.screen.display.sync()
        self.screen.drain()
        if status != 0:
            raise BenchError(f"the program ended with status {status}")


def percentile(values, fraction):
    """Nearest rank."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def summary(values):
    return {
        "median": statistics.median(values),
        "p90": percentile(values, 0.9),
        "min": min(values),
        "max": max(values),
    }


def callgrind_count(screen, binary, env, expected, out_file, log):
    """Instructions from exec to the end of a run closed right after its first complete paint."""
    command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", binary]
    launch = Launch(screen, command, env, log)
    try:
        launch.wait_picture(expected, time.monotonic() + 300)
        launch.finish(timeout=120)
    finally:
        stop(launch.process)  # nothing to do once it has ended
    with open(out_file) as data:
        for line in data:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise BenchError(f"no instruction count in {out_file}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the program's binary")
    parser.add_argument("reference", help="the reference binary")
    parser.add_argument("--floor", help="a floor program measured alongside (one label: what any Qt window costs)")
    parser.add_argument("--json", default=os.path.join(ROOT, "build", "bench", "startup.json"),
                        help="where to write the figures (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=30, help="measured runs of each (default: %(default)s)")
    parser.add_argument("--warmups", type=int, default=5, help="unmeasured runs of each first (default: %(default)s)")
    parser.add_argument("--callgrind-runs", type=int, default=1,
                        help="callgrind runs of each, 0 to skip (default: %(default)s; skipped without valgrind)")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")

    programs = {"program": os.path.abspath(args.program), "reference": os.path.abspath(args.reference)}
    if args.floor:
        programs["floor"] = os.path.abspath(args.floor)
    for path in programs.values():
        if not os.access(path, os.X_OK):
            raise BenchError(f"not an executable: {path}")
    out_dir = os.path.dirname(os.path.abspath(args.json))
    os.makedirs(out_dir, exist_ok=True)

    # A SIGTERM ends the run through the same clean-up as an error.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    private = tempfile.mkdtemp(prefix="halfbottle-bench-")
    runtime = os.path.join(private, "runtime")
    os.mkdir(runtime, 0o700)
    load_before = os.getloadavg()
    server, display_name = start_xvfb()
    bus = None
    logs = {}
    try:
        bus, bus_address = start_bus(runtime)
        # The same small environment for both: nothing of the caller's Qt settings.
        env = {"DISPLAY": display_name, "PATH": "/usr/bin:/bin", "HOME": private,
               "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": bus_address}
        screen = Screen(display_name)
        logs = {key: open(os.path.join(out_dir, f"{key}.log"), "w+") for key in programs}

        def launch(key, expected=None):
            run = Launch(screen, [programs[key]], env, logs[key])
            try:
                if expected is None:
                    result = run.settle(time.monotonic() + PAINT_TIMEOUT)
                    run.finish()
                    return result
                elapsed = run.wait_picture(expected, time.monotonic() + PAINT_TIMEOUT)
                rss = peak_rss_kib(run.process.pid)
                cpu = cpu_ms(run.process.pid)
                run.finish()
                return elapsed, rss, cpu
            except BenchError as problem:
                raise BenchError(f"{programs[key]}: {problem}") from None
            finally:
                stop(run.process)  # nothing to do once it has ended

        settled = {}
        for key in programs:
            settled[key] = launch(key)
            write_png(os.path.join(out_dir, f"{key}.png"), settled[key].width, settled[key].height,
                      settled[key].pixels)
        mine, theirs = settled["program"], settled["reference"]
        identical = (mine.width, mine.height, mine.pixels) == (theirs.width, theirs.height, theirs.pixels)
        if not identical:
            # Figures of two different pictures compare nothing.
            raise BenchError("FAILED: the program's settled picture differs from the reference's "
                             f"(see program.png and reference.png in {out_dir})")

        for _ in range(args.warmups):
            for key in programs:
                launch(key, settled[key])

        times = {key: [] for key in programs}
        rss = {key: [] for key in programs}
        cpu = {key: [] for key in programs}
        keys = list(programs)
        for i in range(args.runs):
            # Rotate which one goes first, so that none always follows the same one.
            shift = i % len(keys)
            for key in keys[shift:] + keys[:shift]:
                elapsed, peak, used = launch(key, settled[key])
                times[key].append(elapsed / 1e6)
                rss[key].append(peak / 1024)
                cpu[key].append(used)

        instructions = None
        if args.callgrind_runs > 0 and shutil.which("valgrind"):
            instructions = {key: [] for key in programs}
            for i in range(args.callgrind_runs):
                for key in programs:
                    out_file = os.path.join(out_dir, f"callgrind.{key}.{i}.out")
                    try:
                        count = callgrind_count(screen, programs[key], env, settled[key], out_file, logs[key])
                    except BenchError as problem:
                        raise BenchError(f"{programs[key]} under callgrind: {problem}") from None
                    instructions[key].append(count)

        complaints = {}
        for key, log in logs.items():
            log.flush()
            log.seek(0)
            text = log.read()
            # Valgrind's own lines start with ==PID==.
            lines = [line for line in text.splitlines() if not line.startswith("==")]
            if lines:
                complaints[key] = lines[:5]
    finally:
        for log in logs.values():
            log.close()
        if bus is not None:
            stop(bus)
        stop(server)
        shutil.rmtree(private, ignore_errors=True)

    result = {
        "machine": {"cores": os.cpu_count(), "usable_cores": len(os.sched_getaffinity(0)),
                    "load_average_before": load_before, "load_average_after": os.getloadavg()},
        "display": "Xvfb 1280x1024x24",
        "runs": args.runs,
        "warmups": args.warmups,
        "session_bus": "private" if bus else "none",
        "detection": "damage events" if screen.has_damage else f"polling every {POLL_INTERVAL * 1000:g} ms",
        "pictures_identical": identical,
        "binaries": programs,
        "time_ms": {key: summary(values) for key, values in times.items()},
        "peak_rss_mib": {key: summary(values) for key, values in rss.items()},
        "cpu_ms": {key: summary(values) for key, values in cpu.items()},
        "samples": {"time_ms": times, "peak_rss_mib": rss, "cpu_ms": cpu},
    }
    ratio = {
        "time_median": result["time_ms"]["program"]["median"] / result["time_ms"]["reference"]["median"],
        "time_p90": result["time_ms"]["program"]["p90"] / result["time_ms"]["reference"]["p90"],
        "rss_median": result["peak_rss_mib"]["program"]["median"] / result["peak_rss_mib"]["reference"]["median"],
        "rss_p90": result["peak_rss_mib"]["program"]["p90"] / result["peak_rss_mib"]["reference"]["p90"],
        "cpu_median": result["cpu_ms"]["program"]["median"] / result["cpu_ms"]["reference"]["median"],
    }
    if instructions:
        result["instructions"] = {key: {"median": statistics.median(v), "runs": v} for key, v in instructions.items()}
        ratio["instructions"] = (result["instructions"]["program"]["median"]
                                 / result["instructions"]["reference"]["median"])
    result["ratio"] = ratio
    if complaints:
        result["output"] = complaints
    with open(args.json, "w") as out:
        json.dump(result, out, indent=2)
        out.write("\n")

    t, m, c = result["time_ms"], result["peak_rss_mib"], result["cpu_ms"]
    rows = [
        ("time to paint, median (ms)", t["program"]["median"], t["reference"]["median"], ratio["time_median"]),
        ("time to paint, p90 (ms)", t["program"]["p90"], t["reference"]["p90"], ratio["time_p90"]),
        ("peak RSS, median (MiB)", m["program"]["median"], m["reference"]["median"], ratio["rss_median"]),
        ("peak RSS, p90 (MiB)", m["program"]["p90"], m["reference"]["p90"], ratio["rss_p90"]),
        ("CPU time to paint, median (ms)", c["program"]["median"], c["reference"]["median"], ratio["cpu_median"]),
    ]
    machine = result["machine"]
    print(f"{args.runs} runs each after {args.warmups} warm-ups, {result['detection']}; "
          f"{machine['cores']} cores ({machine['usable_cores']} usable), "
          f"load average {machine['load_average_before'][0]:.1f} before, {machine['load_average_after'][0]:.1f} after")
    print(f"{'':30} {'program':>10} {'reference':>10} {'ratio':>7}")
    for name, a, b, r in rows:
        print(f"{name:30} {a:10.1f} {b:10.1f} {r:7.2f}")
    if instructions:
        i = result["instructions"]
        print(f"{'instructions (millions)':30} {i['program']['median'] / 1e6:10.1f} "
              f"{i['reference']['median'] / 1e6:10.1f} {ratio['instructions']:7.2f}")
    if "floor" in programs:
        f = "instructions" in result and result["instructions"]["floor"]["median"] / 1e6
        print(f"floor, one bold-italic label: {t['floor']['median']:.1f} ms median, {t['floor']['p90']:.1f} ms p90, "
              f"{m['floor']['median']:.1f} MiB"
              + (f", {f:.1f} M instructions" if f else ""))
    for key, lines in complaints.items():
        print(f"note: {key} printed: {lines[0]}")
    print(f"figures written to {args.json}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BenchError as problem:
        print(f"startup.py: {problem}", file=sys.stderr)
        sys.exit(1)
