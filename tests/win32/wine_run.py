#!/usr/bin/python3
"""Runs a Windows program under Wine in a Wine prefix of its own, and ends
with the program's status: the Windows builds' CMAKE_CROSSCOMPILING_EMULATOR,
through which ctest runs their test programs.

    wine_run.py [--template DIR] -- PROGRAM.exe [ARGS...]

The prefix is made from the template (prepared on first use) and removed
afterwards, with every Wine process started in it. Wine creates no window
without an X display, and none of a test's may reach the caller's desktop:
each run has a private Xvfb.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import base  # noqa: E402
import wine  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--template", default=wine.TEMPLATE, help="the template prefix (default: %(default)s)")
    parser.add_argument("program", nargs=argparse.REMAINDER, help="-- PROGRAM.exe [ARGS...]")
    args = parser.parse_args()
    command = args.program[1:] if args.program[:1] == ["--"] else args.program
    if not command:
        parser.error("no program given")
    # ctest ends a test that runs too long with SIGTERM: clean up as on any other end.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    folder = tempfile.mkdtemp(prefix="halfbottle-wine-run-")
    env = wine.wine_env(base.clean_env(), os.path.join(folder, "prefix"))
    xvfb = None
    try:
        xvfb, env["DISPLAY"] = base.start_xvfb()
        try:
            wine.new_prefix(env["WINEPREFIX"], args.template)
        except (OSError, subprocess.SubprocessError) as error:
            print(f"wine_run.py: no Wine prefix from {args.template}: {error}", file=sys.stderr)
            return 1
        return subprocess.run(["wine", *command], env=env).returncode
    finally:
        wine.stop_prefix(env)
        base.stop(xvfb)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
