#!/usr/bin/python3
"""Start-up of Windows programs under Wine against a reference, on a private virtual X server.

The same measurement as startup.py's, with its display, launches and
reporting: for each run the time from exec to the first complete paint of
the window (the picture it settles on, seen from outside), the peak RSS and
the CPU time at that moment. All programs run in one Wine prefix whose server
and services are kept up for the whole session, as they are on a desktop
where Windows itself is running; a run starts only the program.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import wine  # noqa: E402
from base import save_png, start_xvfb, stop  # noqa: E402
from startup import PAINT_TIMEOUT, BenchError, Launch, Screen, cpu_ms, peak_rss_kib, summary  # noqa: E402


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reference", help="the reference .exe")
    parser.add_argument("program", nargs="*", metavar="NAME=EXE",
                        help="programs measured alongside; each must show the reference's picture")
    parser.add_argument("--runs", type=int, default=30, help="measured runs of each (default: %(default)s)")
    parser.add_argument("--warmups", type=int, default=3, help="unmeasured runs of each first (default: %(default)s)")
    parser.add_argument("--template", default=wine.TEMPLATE, help="the template Wine prefix (default: %(default)s)")
    parser.add_argument("--json", default=os.path.join(HERE, "..", "build-win32", "bench", "startup_wine.json"),
                        help="where to write the figures (default: %(default)s)")
    args = parser.parse_args()
    if args.runs < 1:
        parser.error("--runs must be at least 1")
    return args


def programs_of(args):
    programs = {"reference": os.path.abspath(args.reference)}
    for item in args.program:
        name, _, exe = item.partition("=")
        if not name or not exe or name in programs:
            raise BenchError(f"{item}: give NAME=EXE with a new name")
        programs[name] = os.path.abspath(exe)
    for path in programs.values():
        if not os.path.isfile(path):
            raise BenchError(f"no such program: {path}")
    return programs


class WineBench:
    """A private Xvfb and Wine prefix, and the programs measured in them."""

    def __init__(self, folder, programs, args):
        self.folder, self.programs, self.args = folder, programs, args
        self.processes = []
        self.settled = {}

    def start(self):
        home = os.path.join(self.folder, "home")
        runtime = os.path.join(self.folder, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        server, display = start_xvfb(options=["-br"])
        self.processes.append(server)
        env = {"DISPLAY": display, "PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime}
        self.env = wine.wine_env(env, wine.new_prefix(os.path.join(self.folder, "prefix"), self.args.template))
        self.processes.append(subprocess.Popen(["wineserver", "-f", "-p"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # Wine's services start with the prefix's first program: before any run, not in one.
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60, check=False)
        self.screen = Screen(display)
        self.log = open(os.path.join(self.folder, "programs.log"), "w+")

    def stop(self):
        wine.stop_prefix(self.env)
        for process in reversed(self.processes):
            stop(process)

    def launch(self, key, expected=None):
        run = Launch(self.screen, ["wine", self.programs[key]], self.env, self.log)
        try:
            if expected is None:
                picture = run.settle(time.monotonic() + PAINT_TIMEOUT)
                run.finish()
                return picture
            elapsed = run.wait_picture(expected, time.monotonic() + PAINT_TIMEOUT)
            rss, cpu = peak_rss_kib(run.process.pid), cpu_ms(run.process.pid)
            run.finish()
            return elapsed, rss, cpu
        except BenchError as problem:
            raise BenchError(f"{self.programs[key]}: {problem}") from None
        finally:
            stop(run.process)

    def settle_pictures(self, out_dir):
        for key in self.programs:
            self.settled[key] = picture = self.launch(key)
            save_png(os.path.join(out_dir, f"wine.{key}.png"), picture.width, picture.height, picture.pixels)
        theirs = self.settled["reference"]
        for key, mine in self.settled.items():
            if (mine.width, mine.height, mine.pixels) != (theirs.width, theirs.height, theirs.pixels):
                raise BenchError(f"{key}'s settled picture differs from the reference's "
                                 f"(see wine.{key}.png and wine.reference.png in {out_dir})")

    def time_runs(self):
        keys = list(self.programs)
        for _ in range(self.args.warmups):
            for key in keys:
                self.launch(key, self.settled[key])
        samples = {what: {key: [] for key in keys} for what in ("time_ms", "peak_rss_mib", "cpu_ms")}
        for i in range(self.args.runs):
            shift = i % len(keys)
            for key in keys[shift:] + keys[:shift]:
                elapsed, rss, cpu = self.launch(key, self.settled[key])
                samples["time_ms"][key].append(elapsed / 1e6)
                samples["peak_rss_mib"][key].append(rss / 1024)
                samples["cpu_ms"][key].append(cpu)
        return samples


def report(samples, programs, args, load):
    print(f"{args.runs} runs each after {args.warmups} warm-ups under {wine_version()}, "
          f"one Wine prefix kept up; load average {load[0]:.1f} before, {os.getloadavg()[0]:.1f} after")
    print(f"{'':14} {'paint median':>13} {'p90':>8} {'ratio':>7} {'RSS MiB':>8} {'ratio':>7} {'CPU ms':>8} {'ratio':>7}")
    figures = {}
    for key in programs:
        t, m, c = (summary(samples[what][key]) for what in ("time_ms", "peak_rss_mib", "cpu_ms"))
        figures[key] = {"time_ms": t, "peak_rss_mib": m, "cpu_ms": c}
    ref = figures["reference"]
    for key, f in figures.items():
        tr = f["time_ms"]["median"] / ref["time_ms"]["median"]
        mr = f["peak_rss_mib"]["median"] / ref["peak_rss_mib"]["median"]
        cr = f["cpu_ms"]["median"] / ref["cpu_ms"]["median"]
        f["ratio"] = {"time_median": tr, "rss_median": mr, "cpu_median": cr}
        print(f"{key:14} {f['time_ms']['median']:13.1f} {f['time_ms']['p90']:8.1f} {tr:7.3f} "
              f"{f['peak_rss_mib']['median']:8.1f} {mr:7.3f} {f['cpu_ms']['median']:8.1f} {cr:7.3f}")
    return figures


def wine_version():
    done = subprocess.run(["wine", "--version"], stdout=subprocess.PIPE, text=True, check=False)
    return done.stdout.strip() or "Wine"


def main():
    args = parse_args()
    programs = programs_of(args)
    out_dir = os.path.dirname(os.path.abspath(args.json))
    os.makedirs(out_dir, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    folder = tempfile.mkdtemp(prefix="halfbottle-bench-wine-")
    load = os.getloadavg()
    bench = WineBench(folder, programs, args)
    try:
        bench.start()
        bench.settle_pictures(out_dir)
        samples = bench.time_runs()
    finally:
        bench.stop()
        shutil.rmtree(folder, ignore_errors=True)
    figures = report(samples, programs, args, load)
    with open(args.json, "w") as out:
        json.dump({"wine": wine_version(), "runs": args.runs, "warmups": args.warmups, "binaries": programs,
                   "figures": figures, "samples": samples, "sizes": {k: os.path.getsize(v) for k, v in programs.items()}},
                  out, indent=2)
        out.write("\n")
    print(f"figures written to {args.json}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BenchError as problem:
        print(f"startup_wine.py: {problem}", file=sys.stderr)
        sys.exit(1)
