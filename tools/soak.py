#!/usr/bin/env python3
"""A long soak of the game: many autoplayed levels in one process, under the sanitizers.

    python3 tools/soak.py                                # 500 levels of the test build
    python3 tools/soak.py --levels 20 --no-memory-check  # the short version the test command runs

The program runs headless with --autoplay --levels N. The soak fails when the program does not
exit 0, when its error stream holds any AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer
report, when a level cannot be warmed up, or (with the memory check) when the resident memory
after the last level is more than --growth above what it was after level --baseline. It prints
the results per kind, the races' lengths and the memory figures.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPORTS = re.compile(r"(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|SUMMARY: UndefinedBehaviorSanitizer)")


def resident_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build/test/app/tether-race"))
    p.add_argument("--levels", type=int, default=500)
    p.add_argument("--baseline", type=int, default=50, help="level after which memory is first read")
    p.add_argument("--growth", type=float, default=0.10, help="largest allowed growth of resident memory")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--no-memory-check", action="store_true")
    p.add_argument("--timeout", type=float, default=0, help="wall seconds before the run is stopped (0: none)")
    args = p.parse_args()

    data = tempfile.mkdtemp(prefix="tr-soak-")
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:intercept_tls_get_addr=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    cmd = [args.binary, "--headless", "--autoplay", "--levels", str(args.levels), "--seed", str(args.seed),
           "--data-dir", data, "--assets", os.path.join(ROOT, "assets"), "--log-level", "warning"]
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    errors = []
    drain = threading.Thread(target=lambda: errors.extend(proc.stderr), daemon=True)
    drain.start()
    if args.timeout > 0:
        threading.Timer(args.timeout, proc.kill).start()

    results, seconds, memory = {}, [], {}
    lines = 0
    for line in proc.stdout:
        lines += 1
        record = json.loads(line)
        results[record["result"]] = results.get(record["result"], 0) + 1
        if record["result"] != "error":
            seconds.append(record["seconds"])
        if lines in (args.baseline, args.levels):
            memory[lines] = resident_kib(proc.pid)
    code = proc.wait()
    drain.join()
    wall = time.monotonic() - start

    reports = [l.rstrip() for l in errors if REPORTS.search(l)]
    print(f"soak: {lines} levels in {wall:.0f} s wall, exit code {code}")
    print("results: " + ", ".join(f"{k} {v}" for k, v in sorted(results.items())))
    if seconds:
        seconds.sort()
        print(f"race seconds: min {seconds[0]:.1f}, median {seconds[len(seconds) // 2]:.1f}, max {seconds[-1]:.1f}")
    for level, kib in sorted(memory.items()):
        print(f"resident memory after level {level}: {kib / 1024:.1f} MiB" if kib else f"level {level}: memory unknown")
    failed = False
    if code != 0 or lines != args.levels:
        print(f"FAIL: the program exited {code} after {lines} of {args.levels} levels")
        failed = True
    if reports:
        print(f"FAIL: {len(reports)} sanitizer report line(s), the first: {reports[0]}")
        failed = True
    if results.get("error"):
        print("FAIL: a level could not be warmed up")
        failed = True
    if not args.no_memory_check:
        base, last = memory.get(args.baseline), memory.get(args.levels)
        if not base or not last:
            print("FAIL: resident memory could not be read")
            failed = True
        elif last > base * (1 + args.growth):
            print(f"FAIL: resident memory grew by {100 * (last / base - 1):.1f} % (limit {100 * args.growth:.0f} %)")
            failed = True
        else:
            print(f"memory: {100 * (last / base - 1):+.1f} % from level {args.baseline} to level {args.levels}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
