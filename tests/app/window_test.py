#!/usr/bin/env python3
"""The game in a real window, played with the real X pointer, closed as a window manager would.

    python3 tests/app/window_test.py --binary build/test/app/tether-race [--shots DIR]

Starts a virtual X server (Xvfb), opens the game in a window there (not headless, no autoplay),
and with xdotool taps the main menu's play button (low in the middle), then presses, drags
forward and holds as a finger steering the racer would, and lets go. Then it sends the window a
close request (WM_DELETE_WINDOW, the message a window manager's close button sends) and checks
that the game exits 0 within a few seconds, that the saved file is there and reads as JSON, and
that its log says the player's racer got forward. Screenshots of the screen before and during
the drag go to --shots (default: the temporary folder, kept when the test fails).

Exits 77 (skipped) when Xvfb or xdotool is missing or the X server does not start.
"""
import argparse
import ctypes
import ctypes.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


def start_x():
    """A fresh Xvfb on a free display; (process, display name)."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "720x1080x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        proc.kill()
        proc.wait()
        skip("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def xdotool(display, *args):
    out = subprocess.run(["xdotool", *map(str, args)], env=dict(os.environ, DISPLAY=display), capture_output=True, text=True, timeout=30)
    return out.stdout.strip()


def close_request(display, window):
    """Sends WM_DELETE_WINDOW to `window`, as a window manager does for its close button."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):  # XClientMessageEvent, format 32
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):  # XEvent is 24 longs
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError(f"cannot open the display {display}")
    e = Event()
    e.message.type = 33  # ClientMessage
    e.message.window = window
    e.message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    e.message.format = 32
    e.message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    e.message.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(e))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def shoot(env, path):
    """A screenshot of the whole X screen, when ImageMagick's import is there."""
    try:
        subprocess.run(["import", "-window", "root", path], env=env, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        print(f"no screenshot {os.path.basename(path)}: ImageMagick's import is not installed")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", default=os.path.join(ROOT, "build/test/app/tether-race"))
    p.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    p.add_argument("--shots", default="")
    args = p.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (Debian: apt-get install xvfb xdotool; scripts/install-deps.sh does)")

    work = tempfile.mkdtemp(prefix="tr-window-")
    shots = args.shots or work
    os.makedirs(shots, exist_ok=True)
    data = os.path.join(work, "data")
    xserver, display = start_x()
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11")
    # No leak check in a window: the desktop's message bus library (which SDL opens under X) and
    # the GL driver, unloaded before the check runs, leave blocks that are reported from outside
    # the program (libdbus, "unknown module"). Every headless test checks the program's own heap;
    # the address checks stay on here.
    env["ASAN_OPTIONS"] = "detect_leaks=0:intercept_tls_get_addr=0"
    err_path = os.path.join(work, "stderr.txt")
    game = None
    failures = []
    try:
        with open(err_path, "w") as err:
            game = subprocess.Popen([args.binary, "--data-dir", data, "--assets", args.assets, "--log-level", "info"],
                                    env=env, stdout=subprocess.DEVNULL, stderr=err)
        window = ""
        deadline = time.monotonic() + 60
        while not window and time.monotonic() < deadline and game.poll() is None:
            window = xdotool(display, "search", "--name", "^Tether Race$").split("\n")[0]
            time.sleep(0.2)
        if not window:
            failures.append("no window named Tether Race appeared within 60 s")
            return 1
        geometry = xdotool(display, "getwindowgeometry", "--shell", window)
        g = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        left, top, width, height = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        def at(fx, fy):  # a point of the window, as fractions of its size, in screen pixels
            return left + int(fx * width), top + int(fy * height)

        time.sleep(2)  # the first frames (the sanitizer build is slow)
        shoot(env, os.path.join(shots, "window_start.png"))
        # The main menu's play button starts the level (its middle stands at 0.78 of the height).
        # On a loaded machine the menu may not take taps yet when the window appears: click
        # again until the log says the race began.
        started = False
        deadline = time.monotonic() + 60
        while not started and time.monotonic() < deadline and game.poll() is None:
            xdotool(display, "mousemove", *at(0.5, 0.78), "click", "1")
            for _ in range(15):
                time.sleep(0.2)
                if "Enter Game" in open(err_path).read():
                    started = True
                    break
        if not started:
            failures.append("the race did not begin within 60 s of clicking the play button")
            return 1
        time.sleep(1.5)
        # Press low on the screen, drag up (forward) a finger's length, hold, let go.
        xdotool(display, "mousemove", *at(0.5, 0.9), "mousedown", "1")
        for i in range(1, 11):
            xdotool(display, "mousemove", *at(0.5, 0.9 - 0.016 * i))
            time.sleep(0.05)
        time.sleep(4)
        shoot(env, os.path.join(shots, "window_drag.png"))
        xdotool(display, "mouseup", "1")
        time.sleep(0.5)

        close_request(display, int(window))
        try:
            code = game.wait(timeout=30)
        except subprocess.TimeoutExpired:
            failures.append("the game did not exit within 30 s of the close request")
            return 1
        if code != 0:
            failures.append(f"the game exited {code} after the close request")
        log = open(err_path).read()
        moved = re.search(r"the player's racer \((\w+)\) got ([0-9.]+) m forward", log)
        if not moved:
            failures.append("no line in the log on how far the player's racer got: the race did not start")
        elif float(moved.group(2)) < 2.0:
            failures.append(f"the player's racer got only {moved.group(2)} m forward under the drag")
        else:
            print(f"the player's racer ({moved.group(1)}) got {moved.group(2)} m forward")
        if "Stopped by signal" in log:
            failures.append("the game was stopped by a signal, not by the close request")
        save = os.path.join(data, "save.json")
        try:
            with open(save) as f:
                json.load(f)
        except (OSError, ValueError) as e:
            failures.append(f"no readable saved file {save}: {e}")
        return 1 if failures else 0
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        xserver.terminate()
        xserver.wait()
        for f in failures:
            print(f"FAIL: {f}")
        if failures:
            print(f"log and screenshots kept in {work}; the log's end:")
            print("".join(open(err_path).readlines()[-15:]) if os.path.exists(err_path) else "(none)")
        else:
            print(f"screenshots: {shots}")
            if not args.shots:
                shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
