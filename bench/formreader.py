#!/usr/bin/python3
"""The form reader's cost by the size of the description, shape by shape.

Runs build/bench/formreader for every shape and size in fresh processes, keeps
the best of three, and prints one table: parse and load time, the parser's
peak heap (the syntax tree) against the description's size, and each shape's
1 MiB / 100 KiB ratios. A linear reader shows ratios near 10.
With --instructions, the load's instructions too, which a busy machine does
not move.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

SHAPES = ["labels", "described", "radiogroups", "longstrings", "nestedlists", "failatend"]
SIZES = [1024, 10 * 1024, 100 * 1024, 1024 * 1024]


def size_name(n):
    return f"{n // 1024 // 1024} MiB" if n >= 1024 * 1024 else f"{n // 1024} KiB"


def measure(program, shape, size, runs):
    best = None
    for _ in range(runs):
        out = subprocess.run([program, shape, str(size)], check=True, capture_output=True, text=True).stdout
        sample = json.loads(out.strip().splitlines()[-1])
        if best is None:
            best = sample
        else:
            best["parse_ms"] = min(best["parse_ms"], sample["parse_ms"])
            best["load_ms"] = min(best["load_ms"], sample["load_ms"])
    return best


def instructions(program, shape, size):
    """The instructions of the load alone, counted by callgrind: they hardly vary between runs."""
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind", "--collect-atstart=no", "--toggle-collect=*measureLoad*",
                        f"--callgrind-out-file={out}", program, shape, str(size)],
                       check=True, capture_output=True)
        with open(out) as f:
            for line in f:
                if line.startswith("totals:") or line.startswith("summary:"):
                    return int(line.split()[1])
    raise RuntimeError("callgrind wrote no totals")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("program", help="the formreader binary")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--shapes", nargs="*", default=SHAPES)
    parser.add_argument("--json", help="write every best sample here")
    parser.add_argument("--instructions", action="store_true",
                        help="also count the load's instructions at 100 KiB and 1 MiB with callgrind (minutes)")
    args = parser.parse_args()

    results = {}
    print("| shape | size | parse | load | tree peak | tree / size |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    for shape in args.shapes:
        for size in SIZES:
            s = measure(args.program, shape, size, args.runs)
            results[(shape, size)] = s
            load = "—" if shape == "nestedlists" else f"{s['load_ms']:.1f} ms"
            print(f"| {shape} | {size_name(size)} | {s['parse_ms']:.2f} ms | {load} | "
                  f"{s['tree_peak'] / 1024:.0f} KiB | {s['tree_peak'] / s['bytes']:.1f}x |", flush=True)
    print()
    print("| shape | load 100 KiB | load 1 MiB | ratio | parse ratio | tree / size at 1 MiB |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    worst = 0.0
    for shape in args.shapes:
        small, large = results[(shape, 100 * 1024)], results[(shape, 1024 * 1024)]
        parse_ratio = large["parse_ms"] / small["parse_ms"]
        if shape == "nestedlists":
            load = "— | — | —"
        else:
            ratio = large["load_ms"] / small["load_ms"]
            worst = max(worst, ratio)
            load = f"{small['load_ms']:.1f} ms | {large['load_ms']:.1f} ms | {ratio:.1f}x"
        print(f"| {shape} | {load} | {parse_ratio:.1f}x | {large['tree_peak'] / large['bytes']:.1f}x |")
    if args.instructions:
        print()
        print("| shape | load instructions 100 KiB | 1 MiB | ratio |")
        print("| --- | ---: | ---: | ---: |")
        for shape in args.shapes:
            if shape == "nestedlists":
                continue
            small = instructions(args.program, shape, 100 * 1024)
            large = instructions(args.program, shape, 1024 * 1024)
            results[(shape, 100 * 1024)]["load_instructions"] = small
            results[(shape, 1024 * 1024)]["load_instructions"] = large
            print(f"| {shape} | {small / 1e6:.0f} M | {large / 1e6:.0f} M | {large / small:.1f}x |", flush=True)
    for shape in args.shapes:
        if results[(shape, 1024 * 1024)]["error"]:
            print(f"{shape} stops with: {results[(shape, 1024 * 1024)]['error']}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump([dict(v, shape=k[0]) for k, v in results.items()], f, indent=1)


if __name__ == "__main__":
    main()
