#!/usr/bin/env python3
"""The balance tool against a stand-in for the game that misbehaves on some seeds: each fault is
a row of the report with its seed and what happened, the other runs go on, and a run past its
time limit is killed, not left running."""
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import balance  # noqa: E402

# By --seed: 1 races and wins, 2 hangs (and says where it lives), 3 dies before a line, 4 cannot
# warm up its level, 5 prints half a line, 6 prints a race and then exits 1.
STAND_IN = r"""#!/bin/sh
seed=""; prev=""
for a in "$@"; do [ "$prev" = "--seed" ] && seed="$a"; prev="$a"; done
line='{"level":0,"seed":9,"result":"won","winner":"green","seconds":40.0,"score":1,"coins":1,"sections":["Meadow"],"eliminated":[],"stall":2.0,"stalled":"blue"}'
case "$seed" in
  1) echo "$line" ;;
  2) echo $$ > "$PIDS/hung"; exec sleep 60 ;;
  3) echo "something broke" >&2; exit 3 ;;
  4) echo '{"level":0,"seed":9,"result":"error","message":"no start marker in Meadow"}'; exit 1 ;;
  5) printf '{"level":0,"res' ;;
  6) echo "$line"; echo "late trouble" >&2; exit 1 ;;
esac
"""

EXPECTED = {
    1: None,
    2: "stuck: killed after 1 s of wall time",
    3: "error: exit code 3, no level line; something broke",
    4: "error: no start marker in Meadow",
    5: "error: exit code 0, a broken level line",
    6: "error: exit code 1 after the level; late trouble",
}


def main():
    work = tempfile.mkdtemp(prefix="tr-balance-test-")
    fake = os.path.join(work, "fake-game")
    with open(fake, "w") as f:
        f.write(STAND_IN)
    os.chmod(fake, 0o755)
    os.environ["PIDS"] = work
    out = os.path.join(work, "out")
    code = balance.main(["--binary", fake, "--seeds", "6", "--levels", "0", "--sections", "Meadow", "--time-limit", "1",
                         "--out", out, "--check", "--no-plots", "--jobs", "6"])
    report = open(os.path.join(out, "report.md")).read()
    failures = []
    if code != 1:
        failures.append(f"--check exited {code} with faulty runs, not 1")
    for seed, what in EXPECTED.items():
        rows = [l for l in report.splitlines() if l.startswith(f"| {seed} | Meadow | 0 |")]
        if what is None and rows:
            failures.append(f"seed {seed} raced well but has a row: {rows}")
        if what is not None and not any(what in r for r in rows):
            failures.append(f"seed {seed}: no row saying '{what}' (rows: {rows})")
    if "| Meadow | 6 | 1 | 0 | 0 | 4 | 1 |" not in report:
        failures.append("the section's row does not count 1 won, 4 errors and 1 stuck of 6 runs")
    try:
        with open(os.path.join(work, "hung")) as f:
            pid = int(f.read())
        os.kill(pid, 0)
        failures.append(f"the hung run {pid} is still running")
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    except OSError as e:
        failures.append(f"the hung run left no pid: {e}")
    for f in failures:
        print(f"FAIL: {f}")
    if failures:
        print(f"kept: {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
