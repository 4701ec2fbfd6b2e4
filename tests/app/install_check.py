#!/usr/bin/env python3
"""Installs a build into a temporary prefix and runs the installed program as a user would.

    python3 tests/app/install_check.py --build-dir build/test

Fails (exit 1, one line per fault) when:
  - cmake --install leaves out the program, the content pack, the desktop entry or an icon;
  - an icon is not a square PNG of the size its folder names;
  - the desktop entry does not validate (desktop-file-validate), or its Exec or Icon names
    nothing that was installed;
  - the installed program, started from another working directory with no --assets and no
    TR_ASSETS, does not print the same --version as the build tree's, or cannot play a headless
    autoplayed level to a result, or keeps its saved data anywhere but $XDG_DATA_HOME/tether-race;
  - a copy of the program with no pack anywhere around it does not stop with exit 1 and a
    message naming the places it tried;
  - the build tree's program, started from another working directory, does not find its pack.
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

PROGRAM = "tether-race"
ICON_SIZES = (48, 64, 128, 256)


def run(cmd, cwd, env, timeout=600):
    return subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                values.setdefault(key.strip(), value.strip())
    return values


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--build-dir", required=True)
    p.add_argument("--cmake", default="cmake")
    args = p.parse_args()
    build = os.path.abspath(args.build_dir)
    faults = []

    work = tempfile.mkdtemp(prefix="tr-install-")
    try:
        prefix = os.path.join(work, "prefix")
        elsewhere = os.path.join(work, "elsewhere")  # a working directory with nothing of the game
        os.makedirs(elsewhere)
        env = {k: v for k, v in os.environ.items() if k != "TR_ASSETS"}
        env["HOME"] = os.path.join(work, "home")
        env["XDG_DATA_HOME"] = os.path.join(work, "xdg-data")

        r = run([args.cmake, "--install", build, "--prefix", prefix], elsewhere, env)
        if r.returncode != 0:
            print(f"FAIL: cmake --install exited {r.returncode}:\n{r.stdout}{r.stderr}")
            return 1

        # 1. What is installed, and where.
        binary = os.path.join(prefix, "bin", PROGRAM)
        share = os.path.join(prefix, "share")
        desktop = os.path.join(share, "applications", PROGRAM + ".desktop")
        for path, what in ((binary, "the program"), (os.path.join(share, PROGRAM, "scenes", "main.json"), "the content pack"),
                           (os.path.join(share, PROGRAM, "resources", "Version.json"), "the version record"),
                           (desktop, "the desktop entry")):
            if not os.path.isfile(path):
                faults.append(f"{what} is not installed at {os.path.relpath(path, prefix)}")
        if os.path.isfile(binary) and not os.access(binary, os.X_OK):
            faults.append("the installed program is not executable")
        for size in ICON_SIZES:
            icon = os.path.join(share, "icons", "hicolor", f"{size}x{size}", "apps", PROGRAM + ".png")
            if not os.path.isfile(icon):
                faults.append(f"no {size}x{size} icon at {os.path.relpath(icon, prefix)}")
            elif png_size(icon) != (size, size):
                faults.append(f"the {size}x{size} icon is {png_size(icon) or 'not a PNG'}")
        if faults:
            raise SystemExit(report(faults))

        # 2. The desktop entry: valid, and naming what was installed.
        validator = shutil.which("desktop-file-validate")
        if not validator:
            faults.append("desktop-file-validate is missing: scripts/install-deps.sh installs desktop-file-utils")
        else:
            r = run([validator, desktop], elsewhere, env)
            if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
                faults.append(f"desktop-file-validate: {(r.stdout + r.stderr).strip()}")
        entry = desktop_entry(desktop)
        exec_name = entry.get("Exec", "").split(" ")[0]
        if not os.path.isfile(os.path.join(prefix, "bin", exec_name)):
            faults.append(f"the desktop entry's Exec={entry.get('Exec')} names no installed program")
        if entry.get("Icon") != PROGRAM:
            faults.append(f"the desktop entry's Icon={entry.get('Icon')} names no installed icon")

        # 3. The installed program from another working directory: no --assets, no TR_ASSETS.
        built = os.path.join(build, "app", PROGRAM)
        expected = run([built, "--version", "--log-level", "off"], elsewhere, env)
        got = run([binary, "--version", "--log-level", "off"], elsewhere, env)
        if expected.returncode != 0:
            faults.append(f"the build tree's program does not find its pack from elsewhere: {expected.stderr.strip()}")
        if got.returncode != 0 or not got.stdout.strip() or got.stdout != expected.stdout:
            faults.append(f"installed --version: exit {got.returncode}, {got.stdout.strip()!r} "
                          f"(the build tree's: {expected.stdout.strip()!r}); {got.stderr.strip()}")

        r = run([binary, "--headless", "--autoplay", "--levels", "1", "--seed", "5", "--log-level", "warning"], elsewhere, env)
        lines = [line for line in r.stdout.splitlines() if line.startswith("{")]
        result = json.loads(lines[0]).get("result") if len(lines) == 1 else None
        if r.returncode != 0 or result not in ("won", "lost"):
            faults.append(f"installed headless level: exit {r.returncode}, result {result!r}, stdout {r.stdout.strip()!r}, "
                          f"stderr {r.stderr.strip()[-2000:]}")
        data = os.path.join(env["XDG_DATA_HOME"], PROGRAM)
        if not os.path.isfile(os.path.join(data, "log.txt")):
            faults.append(f"the installed program kept no log in $XDG_DATA_HOME/{PROGRAM}")
        stray = [f for f in os.listdir(elsewhere)]
        if stray:
            faults.append(f"the installed program wrote into its working directory: {stray}")

        # 4. A program with no pack around it says where it looked.
        lonely = os.path.join(work, "lonely", "bin")
        os.makedirs(lonely)
        shutil.copy2(binary, lonely)
        r = run([os.path.join(lonely, PROGRAM), "--version"], elsewhere, env)
        if r.returncode != 1 or "no content pack found" not in r.stderr or "share/tether-race" not in r.stderr:
            faults.append(f"a program without a pack: exit {r.returncode}, stderr {r.stderr.strip()!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report(faults)


def report(faults):
    for f in faults:
        print("FAIL:", f)
    if not faults:
        print("installed program: files, desktop entry, --version, a headless level and the missing-pack message all hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
