#!/usr/bin/python3
"""Start-up of the program against a reference, on a private virtual X server.

For each run: the time from exec to the first complete paint of the window,
seen from outside (the window's picture equals the one it settles on), and
the peak RSS at that moment. Optionally the instructions executed from exec
to that paint, and to the end of a run closed right after it, counted by
callgrind. Measured on two profiles in turn: the lab's bare server, and a
desktop's (an icon theme that has the close glyph, the accessibility bus
running, a desktop's fonts).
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
import sys
import tempfile
import time

from Xlib import X, display, error
from Xlib.protocol import event as xevent

# The display, processes and pictures as the end-to-end tests have them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from base import save_png, start_xvfb, stop  # noqa: E402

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


def callgrind_totals(out_file):
    with open(out_file) as data:
        for line in data:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise BenchError(f"no instruction count in {out_file}")


def callgrind_count(screen, binary, env, expected, out_file, log):
    """Instructions from exec to the first complete paint, and from then to the end of the run.

    The first count is dumped the moment the settled picture is seen (give or
    take what the program does while idle in the moment it takes to ask); the
    run is then closed as its close box does, and the rest is counted to the end.
    """
    command = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out_file}", binary]
    for stale in (out_file, out_file + ".1"):
        if os.path.exists(stale):
            os.remove(stale)
    launch = Launch(screen, command, env, log)
    try:
        launch.wait_picture(expected, time.monotonic() + 300)
        asked = subprocess.run(["callgrind_control", "--dump=picture", str(launch.process.pid)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=60)
        if asked.returncode != 0 or not os.path.exists(out_file + ".1"):
            raise BenchError("callgrind did not dump its counts at the picture")
        launch.finish(timeout=120)
    finally:
        stop(launch.process)  # nothing to do once it has ended
    to_picture = out_file.removesuffix(".out") + ".to-picture.out"
    os.replace(out_file + ".1", to_picture)
    until_picture = callgrind_totals(to_picture)
    return until_picture, until_picture + callgrind_totals(out_file)


# What the program must come to against the reference, on every profile.
TARGETS = {"time_median": 0.90, "time_p90": 0.90, "rss_median": 1.00, "rss_p90": 1.00, "instructions": 0.85}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the program's binary")
    parser.add_argument("reference", help="the reference binary")
    parser.add_argument("--floor", help="a floor program measured alongside (one label: what any Qt window costs)")
    parser.add_argument("--variant", action="append", default=[], metavar="NAME=BINARY",
                        help="another build of the program measured alongside, e.g. one without a workaround")
    parser.add_argument("--profile", action="append", choices=list(PROFILES),
                        help="measure only these profiles (default: all, in turn)")
    parser.add_argument("--desktop-fonts", help="a folder of the fonts a desktop installs, for the desktop profile")
    parser.add_argument("--json", default=os.path.join(ROOT, "build", "bench", "startup.json"),
                        help="where to write the figures (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=30, help="measured runs of each (default: %(default)s)")
    parser.add_argument("--warmups", type=int, default=5, help="unmeasured runs of each first (default: %(default)s)")
    parser.add_argument("--callgrind-runs", type=int, default=1,
                        help="callgrind runs of each, 0 to skip (default: %(default)s; skipped without valgrind)")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def programs_of(args):
    programs = {"program": os.path.abspath(args.program), "reference": os.path.abspath(args.reference)}
    if args.floor:
        programs["floor"] = os.path.abspath(args.floor)
    for variant in args.variant:
        name, _, binary = variant.partition("=")
        if not name or not binary or name in programs:
            raise BenchError(f"--variant {variant}: give NAME=BINARY with a new name")
        programs[name] = os.path.abspath(binary)
    for path in programs.values():
        if not os.access(path, os.X_OK):
            raise BenchError(f"not an executable: {path}")
    return programs


class Profile:
    """The session the programs start in: a server, a session bus, and what the desktop adds."""

    name = ""
    description = ""

    def __init__(self, folder, args):
        self.folder = folder
        self.args = args
        self.processes = []

    def start(self):
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.home)
        server, self.display = start_xvfb(options=["-br"])
        self.processes.append(server)
        bus, address = start_bus(self.runtime)
        if bus:
            self.processes.append(bus)
        # The same small environment for every program: nothing of the caller's Qt settings.
        self.env = {"DISPLAY": self.display, "PATH": "/usr/bin:/bin", "HOME": self.home,
                    "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "DBUS_SESSION_BUS_ADDRESS": address}

    def stop(self):
        for process in reversed(self.processes):
            stop(process)
        self.processes.clear()


class LabProfile(Profile):
    name = "lab"
    description = "bare Xvfb, a session bus, no icon theme selected, the machine's fonts"


class DesktopProfile(Profile):
    name = "desktop"
    description = ("Xvfb with a desktop's settings: the Adwaita icon theme selected (QT_QPA_PLATFORMTHEME=gnome), "
                   "the accessibility bus and registry running with no screen reader, a desktop's fonts")

    def start(self):
        super().start()
        for path in (ADWAITA_CLOSE, AT_SPI_LAUNCHER, AT_SPI_REGISTRY):
            if not os.path.exists(path):
                raise BenchError(f"the desktop profile needs {path} (bench/run installs it)")
        # Qt's own theme for this desktop, whose icon theme is Adwaita. XDG_CURRENT_DESKTOP stays unset:
        # with it Qt would take the GTK theme plugin, where installed, which costs both programs alike.
        self.env["QT_QPA_PLATFORMTHEME"] = "gnome"
        if self.args.desktop_fonts:
            # Fontconfig reads the user's fonts from here: the desktop's fonts for this profile only.
            data = os.path.join(self.folder, "share")
            os.makedirs(data)
            os.symlink(os.path.abspath(self.args.desktop_fonts), os.path.join(data, "fonts"))
            self.env["XDG_DATA_HOME"] = data
            subprocess.run(["fc-cache"], env=self.env, check=True, stdout=subprocess.DEVNULL)
        log = open(os.path.join(self.folder, "atspi.log"), "w")
        self.processes.append(subprocess.Popen([AT_SPI_LAUNCHER, "--launch-immediately"], env=self.env,
                                               stdin=subprocess.DEVNULL, stdout=log, stderr=log))
        deadline = time.monotonic() + 10
        while subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                raise BenchError("the accessibility bus did not start")
            time.sleep(0.05)
        self.processes.append(subprocess.Popen([AT_SPI_REGISTRY], env=self.env, stdin=subprocess.DEVNULL,
                                               stdout=log, stderr=log))
        log.close()


ADWAITA_CLOSE = "/usr/share/icons/Adwaita/24x24/legacy/window-close.png"
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
AT_SPI_REGISTRY = "/usr/libexec/at-spi2-registryd"
PROFILES = {profile.name: profile for profile in (LabProfile, DesktopProfile)}


class Bench:
    """The programs measured in one profile's session."""

    def __init__(self, profile, programs, out_dir, args):
        self.profile, self.programs, self.args = profile, programs, args
        self.out_dir = out_dir
        self.screen = Screen(profile.display)
        self.logs = {key: open(os.path.join(out_dir, f"{profile.name}.{key}.log"), "w+") for key in programs}
        self.settled = {}

    def close(self):
        for log in self.logs.values():
            log.close()

    def launch(self, key, expected=None):
        """A run until the window settles, or, given its settled picture, until it shows it: (ms, RSS, CPU)."""
        run = Launch(self.screen, [self.programs[key]], self.profile.env, self.logs[key])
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
            raise BenchError(f"{self.profile.name}: {self.programs[key]}: {problem}") from None
        finally:
            stop(run.process)  # nothing to do once it has ended

    def settle_pictures(self):
        """Every program's final picture; the program's builds must show the reference's, pixel for pixel."""
        for key in self.programs:
            self.settled[key] = picture = self.launch(key)
            save_png(os.path.join(self.out_dir, f"{self.profile.name}.{key}.png"), picture.width, picture.height,
                      picture.pixels)
        theirs = self.settled["reference"]
        for key, mine in self.settled.items():
            if key in ("reference", "floor"):
                continue
            if (mine.width, mine.height, mine.pixels) != (theirs.width, theirs.height, theirs.pixels):
                # Figures of two different pictures compare nothing.
                raise BenchError(f"FAILED on the {self.profile.name} profile: {key}'s settled picture differs from "
                                 f"the reference's (see {self.profile.name}.{key}.png and "
                                 f"{self.profile.name}.reference.png in {self.out_dir})")

    def time_runs(self):
        for _ in range(self.args.warmups):
            for key in self.programs:
                self.launch(key, self.settled[key])
        samples = {what: {key: [] for key in self.programs} for what in ("time_ms", "peak_rss_mib", "cpu_ms")}
        keys = list(self.programs)
        for i in range(self.args.runs):
            # Rotate which one goes first, so that none always follows the same one.
            shift = i % len(keys)
            for key in keys[shift:] + keys[:shift]:
                elapsed, peak, used = self.launch(key, self.settled[key])
                samples["time_ms"][key].append(elapsed / 1e6)
                samples["peak_rss_mib"][key].append(peak / 1024)
                samples["cpu_ms"][key].append(used)
        return samples

    def count_instructions(self):
        if self.args.callgrind_runs <= 0 or not shutil.which("valgrind"):
            return None
        counts = {"instructions": {key: [] for key in self.programs},
                  "instructions_run": {key: [] for key in self.programs}}
        for i in range(self.args.callgrind_runs):
            for key in self.programs:
                out_file = os.path.join(self.out_dir, f"callgrind.{self.profile.name}.{key}.{i}.out")
                try:
                    to_picture, whole = callgrind_count(self.screen, self.programs[key], self.profile.env,
                                                        self.settled[key], out_file, self.logs[key])
                    counts["instructions"][key].append(to_picture)
                    counts["instructions_run"][key].append(whole)
                except BenchError as problem:
                    raise BenchError(f"{self.programs[key]} under callgrind: {problem}") from None
        return counts

    def complaints(self):
        found = {}
        for key, log in self.logs.items():
            log.flush()
            log.seek(0)
            # Valgrind's own lines start with ==PID==.
            lines = [line for line in log.read().splitlines() if not line.startswith("==")]
            if lines:
                found[key] = lines[:5]
        return found


def measure(profile_class, programs, private, out_dir, args):
    """One profile's figures: its session started, every program measured in it, the session stopped."""
    folder = os.path.join(private, profile_class.name)
    os.mkdir(folder)
    profile = profile_class(folder, args)
    load_before = os.getloadavg()
    bench = None
    try:
        profile.start()
        bench = Bench(profile, programs, out_dir, args)
        bench.settle_pictures()
        samples = bench.time_runs()
        instructions = bench.count_instructions()
        complaints = bench.complaints()
    finally:
        if bench:
            bench.close()
        profile.stop()
    result = {
        "description": profile.description,
        "load_average_before": load_before,
        "load_average_after": os.getloadavg(),
        "detection": "damage events" if bench.screen.has_damage else f"polling every {POLL_INTERVAL * 1000:g} ms",
        "pictures_identical": True,
        "samples": samples,
    }
    for what, values in samples.items():
        result[what] = {key: summary(v) for key, v in values.items()}
    for what, counts in (instructions or {}).items():
        result[what] = {key: {"median": statistics.median(v), "runs": v} for key, v in counts.items()}
    if complaints:
        result["output"] = complaints
    result["ratio"] = {key: ratios(result, key) for key in programs if key != "reference"}
    return result


def ratios(result, key):
    """A program's figures over the reference's."""
    t, m, c = result["time_ms"], result["peak_rss_mib"], result["cpu_ms"]
    ratio = {
        "time_median": t[key]["median"] / t["reference"]["median"],
        "time_p90": t[key]["p90"] / t["reference"]["p90"],
        "rss_median": m[key]["median"] / m["reference"]["median"],
        "rss_p90": m[key]["p90"] / m["reference"]["p90"],
        "cpu_median": c[key]["median"] / c["reference"]["median"],
    }
    for what in ("instructions", "instructions_run"):
        if what in result:
            i = result[what]
            ratio[what] = i[key]["median"] / i["reference"]["median"]
    return ratio


def print_profile(name, result, args):
    t, m, c = result["time_ms"], result["peak_rss_mib"], result["cpu_ms"]
    ratio = result["ratio"]["program"]
    print(f"profile {name}: {result['description']}")
    print(f"{args.runs} runs each after {args.warmups} warm-ups, {result['detection']}; load average "
          f"{result['load_average_before'][0]:.1f} before, {result['load_average_after'][0]:.1f} after")
    rows = [
        ("time to paint, median (ms)", t, "median", "time_median"),
        ("time to paint, p90 (ms)", t, "p90", "time_p90"),
        ("peak RSS, median (MiB)", m, "median", "rss_median"),
        ("peak RSS, p90 (MiB)", m, "p90", "rss_p90"),
        ("CPU time to paint, median (ms)", c, "median", "cpu_median"),
    ]
    for what, label in (("instructions", "instructions to paint (M)"), ("instructions_run", "instructions, whole run (M)")):
        if what in result:
            millions = {key: {"median": v["median"] / 1e6} for key, v in result[what].items()}
            rows.append((label, millions, "median", what))
    print(f"{'':32} {'program':>10} {'reference':>10} {'ratio':>7} {'target':>8}")
    for label, figures, column, key in rows:
        target = TARGETS.get(key)
        verdict = "" if target is None else f"<= {target:.2f} " + ("ok" if ratio[key] <= target else "MISSED")
        print(f"{label:32} {figures['program'][column]:10.1f} {figures['reference'][column]:10.1f} "
              f"{ratio[key]:7.3f}  {verdict}")
    if "floor" in t:
        f = "instructions" in result and result["instructions"]["floor"]["median"] / 1e6
        print(f"floor, one bold-italic label: {t['floor']['median']:.1f} ms median, {t['floor']['p90']:.1f} ms p90, "
              f"{m['floor']['median']:.1f} MiB" + (f", {f:.1f} M instructions" if f else ""))
    variants = [key for key in t if key not in ("program", "reference", "floor")]
    if variants:
        print(f"{'variant, ratio to the reference':32} {'paint':>7} {'p90':>7} {'RSS':>7} {'CPU':>7} {'instr':>7}")
        for key in ["program"] + variants:
            r = result["ratio"][key]
            print(f"{key:32} {r['time_median']:7.3f} {r['time_p90']:7.3f} {r['rss_median']:7.3f} "
                  f"{r['cpu_median']:7.3f} {r.get('instructions', float('nan')):7.3f}")
    for key, lines in result.get("output", {}).items():
        print(f"note: {key} printed: {lines[0]}")
    print()


def main():
    args = parse_args()
    programs = programs_of(args)
    out_dir = os.path.dirname(os.path.abspath(args.json))
    os.makedirs(out_dir, exist_ok=True)
    # A SIGTERM ends the run through the same clean-up as an error.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    private = tempfile.mkdtemp(prefix="halfbottle-bench-")
    profiles = {}
    try:
        for name in args.profile or list(PROFILES):
            profiles[name] = measure(PROFILES[name], programs, private, out_dir, args)
    finally:
        shutil.rmtree(private, ignore_errors=True)
    result = {
        "machine": {"cores": os.cpu_count(), "usable_cores": len(os.sched_getaffinity(0))},
        "display": "Xvfb 1280x1024x24",
        "runs": args.runs,
        "warmups": args.warmups,
        "binaries": programs,
        "targets": TARGETS,
        "profiles": profiles,
    }
    with open(args.json, "w") as out:
        json.dump(result, out, indent=2)
        out.write("\n")
    machine = result["machine"]
    print(f"{machine['cores']} cores ({machine['usable_cores']} usable)\n")
    for name, figures in profiles.items():
        print_profile(name, figures, args)
    print(f"figures written to {args.json}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BenchError as problem:
        print(f"startup.py: {problem}", file=sys.stderr)
        sys.exit(1)
