#!/usr/bin/env python3
"""Compares benchmark programs on a shared, noisy machine by running them in turns.

Each round runs every program once (short runs, one after another), so a slow spell of the
machine hits all of them alike; the table gives each benchmark's minimum and median wall time
over the rounds, and the main thread's CPU time. Compare the builds' ratios within one run;
figures from different runs or sessions are not comparable.

    scripts/bench-ab.py --rounds 6 --filter 'BM_Frame/0/1/1' \
        before=/tmp/bench_render.old after=build/bench/bench/render/bench_render

A program may be given environment settings after a comma: name=path,VAR=value,VAR=value.
"""
import argparse
import collections
import os
import re
import statistics
import subprocess
import sys

LINE = re.compile(r"^(BM_\S+?)(?:/min_time:[\d.]+)?\s+([\d.]+) (ns|us|ms|s)\s+([\d.]+) (ns|us|ms|s)")
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default=".", help="--benchmark_filter for every program")
    parser.add_argument("--min-time", default="0.7",
                        help="--benchmark_min_time per run, seconds (benchmarks registered with their own "
                             "MinTime, as the renderer's are, keep theirs)")
    parser.add_argument("programs", nargs="+", metavar="name=path[,VAR=value...]")
    args = parser.parse_args()

    programs = []
    for spec in args.programs:
        name, _, rest = spec.partition("=")
        path, *settings = rest.split(",")
        if not name or not path or not os.access(path, os.X_OK):
            sys.exit(f"bench-ab: '{spec}' is not name=path to an executable benchmark program")
        env = dict(os.environ)
        for setting in settings:
            key, eq, value = setting.partition("=")
            if not eq:
                sys.exit(f"bench-ab: '{setting}' in '{spec}' is not VAR=value")
            env[key] = value
        programs.append((name, path, env))

    wall = collections.defaultdict(list)
    cpu = collections.defaultdict(list)
    for _ in range(args.rounds):
        for name, path, env in programs:
            run = subprocess.run([path, f"--benchmark_filter={args.filter}", f"--benchmark_min_time={args.min_time}"],
                                 capture_output=True, text=True, env=env)
            if run.returncode != 0:
                sys.exit(f"bench-ab: {name} failed ({run.returncode}):\n{run.stderr}")
            for line in run.stdout.splitlines():
                m = LINE.match(line)
                if m and not m.group(1).endswith(("_mean", "_median", "_stddev", "_cv")):
                    wall[(m.group(1), name)].append(float(m.group(2)) * TO_MS[m.group(3)])
                    cpu[(m.group(1), name)].append(float(m.group(4)) * TO_MS[m.group(5)])
    if not wall:
        sys.exit("bench-ab: no benchmark matched the filter")
    width = max(len(b) for b, _ in wall)
    print(f"{'benchmark':{width}}  {'build':10} {'min ms':>8} {'median ms':>10} {'main cpu ms':>12}")
    for key in sorted(wall):
        w = wall[key]
        print(f"{key[0]:{width}}  {key[1]:10} {min(w):8.2f} {statistics.median(w):10.2f} "
              f"{statistics.median(cpu[key]):12.2f}")


if __name__ == "__main__":
    main()
