#!/usr/bin/env python3
"""The balance report: real autoplayed races, measured.

    python3 tools/balance.py                        # 20 seeds x every section x levels 0, 1, 2, 3
    python3 tools/balance.py --seeds 2 --check      # the short version the test command runs
    python3 tools/balance.py --sections Meadow,Summit --levels 2 --seeds 50

Every run is one process of the game, headless, with --autoplay --levels 1 --level L --section S
--seed K and a data folder of its own, so runs are independent and run in parallel (--jobs, all
cores by default). A run that passes --time-limit seconds of wall time is killed and counted as
stuck; one that exits with an error, prints no level line or a broken one is counted as error,
with what it said. Neither stops the others.

It writes to --out (default build/balance):
  report.md          the goals and whether they hold, a table per section and per level index,
                     the win rate of every section at every level, and every race that broke a
                     goal or did not end (seed, section, level, what happened)
  runs.jsonl         one line per run: what was asked and what came back
  race_lengths.png   race length per section (every race a dot, the median a bar)
  win_rates.png      the autopilot's win rate per section and level index

The goals (--check exits 1 when one fails):
  - every run ends as a race (no error, no stuck run) within --max-race game seconds (180);
  - no racer in the race goes --max-stall game seconds (15) without progress (the level line's
    `stall`: a socket taken, or half a metre further along the course than before);
  - on levels 0 and 1 the autopilot wins unless it was eliminated;
  - the median race of every section lies within --median (30 to 90 s), and from level 2 on the
    autopilot wins --win-rate (40 to 70 %) of the races of every section.
The last two are judged only over --min-sample races or more (20): a rate over a handful of
seeds says nothing, so a short run checks the bounds every single race must keep.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RESULTS = ("won", "lost", "timeout", "error", "stuck")


def range_arg(text):
    low, _, high = text.partition(":")
    return float(low), float(high)


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build/release/app/tether-race"))
    p.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    p.add_argument("--seeds", type=int, default=20, help="seeds per section and level (1 to N)")
    p.add_argument("--first-seed", type=int, default=1)
    p.add_argument("--levels", default="0,1,2,3", help="level indices, comma-separated")
    p.add_argument("--sections", default="", help="section names, comma-separated (default: the progression's)")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    p.add_argument("--time-limit", type=float, default=300.0, help="wall seconds before a run is killed as stuck")
    p.add_argument("--out", default=os.path.join(ROOT, "build/balance"))
    p.add_argument("--check", action="store_true", help="exit 1 when a goal fails")
    p.add_argument("--no-plots", action="store_true")
    p.add_argument("--max-race", type=float, default=180.0, help="game seconds")
    p.add_argument("--max-stall", type=float, default=15.0, help="game seconds")
    p.add_argument("--median", type=range_arg, default=(30.0, 90.0), help="LOW:HIGH game seconds")
    p.add_argument("--win-rate", type=range_arg, default=(0.40, 0.70), help="LOW:HIGH share, from level 2 on")
    p.add_argument("--min-sample", type=int, default=20, help="races a median or a rate is judged over, at least")
    return p.parse_args(argv)


def pack_sections(assets):
    """The names of the progression's sections, in pool order, and the player's colour."""
    with open(os.path.join(assets, "defs/progression.json")) as f:
        progression = json.load(f)
    names = []
    for path in progression.get("sections", []):
        with open(os.path.join(assets, path)) as f:
            names.append(json.load(f)["root"]["name"])
    with open(os.path.join(assets, "defs/core.json")) as f:
        player = json.load(f).get("playerColor", "green")
    return names, player


def program_seed(level, seed):
    """The --seed of a run. A level index other than 0 draws its level's seed from the one that
    --seed starts, the same for every index: without a share of the index in --seed, levels 1, 2
    and 3 of a seed would be one race played three times."""
    return level * 100003 + seed


def run_one(args, section, level, seed):
    """Plays one level; returns the run's record (always: a fault is a result, not an exception)."""
    # "seed" is what --seed replays the race with: tether-race --headless --autoplay --levels 1
    # --level L --section S --seed SEED.
    run = {"section": section, "level": level, "seed": program_seed(level, seed), "sample": seed}
    data = tempfile.mkdtemp(prefix="tr-balance-")
    cmd = [args.binary, "--headless", "--autoplay", "--levels", "1", "--level", str(level), "--section", section,
           "--seed", str(run["seed"]), "--data-dir", data, "--assets", args.assets, "--log-level", "warning"]
    started = time.monotonic()
    try:
        proc = subprocess.run(cmd, capture_output=True, text=True, timeout=args.time_limit)
    except subprocess.TimeoutExpired:
        # subprocess.run has killed it and waited for it: nothing is left running.
        run.update(result="stuck", what=f"killed after {args.time_limit:g} s of wall time")
        return run
    except OSError as e:
        run.update(result="error", what=f"cannot start {args.binary}: {e.strerror}")
        return run
    finally:
        run["wall"] = round(time.monotonic() - started, 2)
        shutil.rmtree(data, ignore_errors=True)
    lines = [l for l in proc.stdout.splitlines() if l.strip()]
    said = [l for l in proc.stderr.splitlines() if l.strip()]
    last_said = said[-1][:200] if said else "nothing on stderr"
    if not lines:
        run.update(result="error", what=f"exit code {proc.returncode}, no level line; {last_said}")
        return run
    try:
        record = json.loads(lines[-1])
    except json.JSONDecodeError:
        run.update(result="error", what=f"exit code {proc.returncode}, a broken level line: {lines[-1][:120]}")
        return run
    run["record"] = record
    result = record.get("result")
    if result == "error":
        run.update(result="error", what=record.get("message", "error without a message"))
    elif result not in RESULTS or "seconds" not in record:
        run.update(result="error", what=f"an unknown level line: {lines[-1][:120]}")
    elif proc.returncode != 0:
        run.update(result="error", what=f"exit code {proc.returncode} after the level; {last_said}")
    else:
        run.update(result=result, seconds=record["seconds"], stall=record.get("stall", 0.0),
                   stalled=record.get("stalled"), eliminated=record.get("eliminated", []), winner=record.get("winner"))
    return run


def problems_of(run, args, player):
    """What this one race did wrong, as short texts (empty: nothing)."""
    r = run["result"]
    if r in ("error", "stuck"):
        return [f"{r}: {run['what']}"]
    out = []
    if r == "timeout":
        out.append(f"timeout: not ended after {run['seconds']:g} s")
    elif run["seconds"] > args.max_race:
        out.append(f"race of {run['seconds']:g} s, over {args.max_race:g} s")
    if run["stall"] > args.max_stall:
        out.append(f"{run['stalled']} went {run['stall']:g} s without progress")
    if run["level"] <= 1 and r == "lost" and player not in run["eliminated"]:
        out.append(f"lost level {run['level']} without being eliminated (winner {run['winner']})")
    return out


def level_group(level):
    return str(level) if level <= 1 else "2+"


def summary(runs):
    """Counts and figures of a group of runs."""
    counts = {k: sum(1 for r in runs if r["result"] == k) for k in RESULTS}
    seconds = sorted(r["seconds"] for r in runs if "seconds" in r)
    raced = [r for r in runs if r["result"] in ("won", "lost", "timeout")]
    stalls = [r for r in runs if "stall" in r]
    worst = max(stalls, key=lambda r: r["stall"], default=None)
    return {
        "runs": len(runs), **counts,
        "median": statistics.median(seconds) if seconds else None,
        "max": seconds[-1] if seconds else None,
        "raced": len(raced),
        "win_rate": counts["won"] / len(raced) if raced else None,
        "stall": worst,
    }


def fmt(value, pattern="{:.1f}"):
    return "–" if value is None else pattern.format(value)


def table(rows, title_key):
    head = f"| {title_key} | runs | won | lost | timeout | error | stuck | median s | max s | win rate | longest stall |"
    out = [head, "|" + "---|" * (head.count("|") - 1)]
    for name, s in rows:
        stall = s["stall"]
        stall_text = f"{stall['stall']:.1f} s ({stall['stalled']}, seed {stall['seed']}, level {stall['level']})" if stall and stall["stalled"] else "0"
        out.append(f"| {name} | {s['runs']} | {s['won']} | {s['lost']} | {s['timeout']} | {s['error']} | {s['stuck']} | "
                   f"{fmt(s['median'])} | {fmt(s['max'])} | {fmt(s['win_rate'], '{:.0%}')} | {stall_text} |")
    return out


def judge(runs, sections, args, player):
    """The goals, each with whether it holds and the figures behind it."""
    goals = []
    broken = [(r, p) for r in runs for p in problems_of(r, args, player)]
    def races_with(pred):
        return [(r, p) for r, p in broken if pred(p)]
    ended = races_with(lambda p: p.startswith(("error", "stuck", "timeout", "race of")))
    goals.append((not ended, f"every run ends as a race within {args.max_race:g} s", f"{len(ended)} did not"))
    stalled = races_with(lambda p: "without progress" in p)
    goals.append((not stalled, f"no racer goes {args.max_stall:g} s without progress", f"{len(stalled)} races with a longer stall"))
    easy = races_with(lambda p: p.startswith("lost level"))
    goals.append((not easy, "the autopilot wins levels 0 and 1 unless eliminated", f"{len(easy)} lost otherwise"))
    lo, hi = args.median
    wlo, whi = args.win_rate
    for name in sections:
        mine = [r for r in runs if r["section"] == name]
        s = summary(mine)
        if len([r for r in mine if "seconds" in r]) >= args.min_sample:
            ok = s["median"] is not None and lo <= s["median"] <= hi
            goals.append((ok, f"{name}: median race {lo:g} to {hi:g} s", f"{fmt(s['median'])} s"))
        hard = summary([r for r in mine if r["level"] >= 2])
        if hard["raced"] >= args.min_sample:
            ok = wlo <= hard["win_rate"] <= whi
            goals.append((ok, f"{name}: wins {wlo:.0%} to {whi:.0%} from level 2", f"{hard['won']} of {hard['raced']}, {hard['win_rate']:.0%}"))
    return goals, broken


def write_report(path, runs, sections, levels, args, player, goals, broken, wall):
    out = ["# Balance report", ""]
    out.append(f"{len(runs)} runs: seeds {args.first_seed} to {args.first_seed + args.seeds - 1} x {len(sections)} sections x "
               f"levels {', '.join(map(str, levels))}; {args.jobs} at a time, {wall:.0f} s of wall time; `{args.binary}`.")
    out.append(f"Win rates count the races that ended (won, lost or timeout); the player is {player}. A seed below replays "
               "its race: `tether-race --headless --autoplay --levels 1 --level LEVEL --section SECTION --seed SEED`.")
    out += ["", "## Goals", ""]
    for ok, what, figure in goals:
        out.append(f"- {'PASS' if ok else 'FAIL'}: {what} ({figure})")
    out.append(f"- medians and win rates are judged over {args.min_sample} races or more only")
    out += ["", "## Per section", ""]
    out += table([(name, summary([r for r in runs if r["section"] == name])) for name in sections], "section")
    out += ["", "## Per level index", ""]
    groups = sorted({level_group(l) for l in levels}, key=lambda g: (len(g), g))
    out += table([(g, summary([r for r in runs if level_group(r["level"]) == g])) for g in groups], "level")
    out += ["", "## Win rate per section and level", ""]
    out.append("| section | " + " | ".join(f"level {l}" for l in levels) + " |")
    out.append("|---|" + "---|" * len(levels))
    for name in sections:
        cells = []
        for l in levels:
            s = summary([r for r in runs if r["section"] == name and r["level"] == l])
            cells.append(f"{fmt(s['win_rate'], '{:.0%}')} of {s['raced']}")
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    out += ["", "## Races that broke a goal or did not end", ""]
    if not broken:
        out.append("None.")
    else:
        out += ["| seed | section | level | what happened |", "|---|---|---|---|"]
        for r, p in sorted(broken, key=lambda b: (b[0]["section"], b[0]["level"], b[0]["seed"])):
            out.append(f"| {r['seed']} | {r['section']} | {r['level']} | {p} |")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def write_plots(out_dir, runs, sections, levels):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("balance: no plots: matplotlib is missing (Debian: python3-matplotlib)", file=sys.stderr)
        return []
    written = []

    def finish(fig, ax, ylabel, title, legend_at, name):
        ax.set_xticks(range(len(sections)), sections)
        ax.set_ylabel(ylabel)
        ax.set_title(title)
        ax.legend(fontsize=8, loc=legend_at)
        fig.tight_layout()
        path = os.path.join(out_dir, name)
        fig.savefig(path, dpi=110)
        plt.close(fig)
        written.append(path)

    fig, ax = plt.subplots(figsize=(9, 4.8))
    for i, name in enumerate(sections):
        for j, l in enumerate(levels):
            secs = [r["seconds"] for r in runs if r["section"] == name and r["level"] == l and "seconds" in r]
            x = i + (j - (len(levels) - 1) / 2) * 0.8 / max(1, len(levels))
            ax.scatter([x] * len(secs), secs, s=10, alpha=0.6, color=f"C{j}", label=f"level {l}" if i == 0 else None)
        secs = [r["seconds"] for r in runs if r["section"] == name and "seconds" in r]
        if secs:
            ax.hlines(statistics.median(secs), i - 0.4, i + 0.4, color="black", linewidth=2)
    ax.axhspan(30, 90, color="green", alpha=0.08, label="median goal")
    ax.axhline(180, color="red", linestyle="--", linewidth=1, label="longest race allowed")
    finish(fig, ax, "race length, game seconds", "Race length per section (black bar: median)", "upper left", "race_lengths.png")

    fig, ax = plt.subplots(figsize=(9, 4.8))
    width = 0.8 / max(1, len(levels))
    for j, l in enumerate(levels):
        rates = []
        for name in sections:
            s = summary([r for r in runs if r["section"] == name and r["level"] == l])
            rates.append(100 * s["win_rate"] if s["win_rate"] is not None else 0)
        xs = [i + (j - (len(levels) - 1) / 2) * width for i in range(len(sections))]
        ax.bar(xs, rates, width=width, color=f"C{j}", label=f"level {l}")
    ax.axhspan(40, 70, color="green", alpha=0.08, label="goal from level 2")
    for edge in (40, 70):  # above the bars, which would hide the band
        ax.axhline(edge, color="green", linestyle="--", linewidth=1, zorder=3)
    ax.set_ylim(0, 100)
    finish(fig, ax, "autopilot wins, % of races", "Win rate per section and level index", "lower right", "win_rates.png")
    return written


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    pack, player = pack_sections(args.assets)
    sections = [s for s in args.sections.split(",") if s] or pack
    levels = sorted({int(l) for l in args.levels.split(",") if l.strip()})
    os.makedirs(args.out, exist_ok=True)
    jobs = [(s, l, k) for s in sections for l in levels for k in range(args.first_seed, args.first_seed + args.seeds)]
    started = time.monotonic()
    runs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for run in pool.map(lambda j: run_one(args, *j), jobs):
            runs.append(run)
    wall = time.monotonic() - started
    with open(os.path.join(args.out, "runs.jsonl"), "w") as f:
        for run in runs:
            f.write(json.dumps(run) + "\n")
    goals, broken = judge(runs, sections, args, player)
    report = os.path.join(args.out, "report.md")
    write_report(report, runs, sections, levels, args, player, goals, broken, wall)
    plots = [] if args.no_plots else write_plots(args.out, runs, sections, levels)
    failed = [g for g in goals if not g[0]]
    print(f"balance: {len(runs)} runs in {wall:.0f} s; {report}" + "".join(f", {p}" for p in plots))
    for ok, what, figure in goals:
        print(f"  {'PASS' if ok else 'FAIL'}: {what} ({figure})")
    for r, p in broken[:20]:
        print(f"  seed {r['seed']} {r['section']} level {r['level']}: {p}")
    if len(broken) > 20:
        print(f"  ... and {len(broken) - 20} more in the report")
    return 1 if args.check and failed else 0


if __name__ == "__main__":
    sys.exit(main())
