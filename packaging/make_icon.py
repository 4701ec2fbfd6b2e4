#!/usr/bin/env python3
"""Draws the game's icon: a racer on a green course trailing its coloured cable back to a
socket, on a rounded square. Writes packaging/icons/tether-race-<size>.png for each size.

Pure Python (zlib for the PNG), shapes as signed distances, sampled 4x4 per pixel so edges are
smooth at every size. Run it again after changing a colour or a shape:
    python3 packaging/make_icon.py
"""
import math
import os
import struct
import zlib

SIZES = (48, 64, 128, 256)
SAMPLES = 4  # per pixel side

SKY_TOP = (0.20, 0.55, 0.95)
SKY_BOTTOM = (0.36, 0.78, 0.98)
GRASS = (0.36, 0.74, 0.30)
GRASS_EDGE = (0.25, 0.56, 0.22)
SOCKET = (0.30, 0.32, 0.38)
SOCKET_RIM = (1.00, 0.62, 0.10)
CABLE = (1.00, 0.35, 0.55)
CABLE_SHINE = (1.00, 0.70, 0.80)
RACER = (0.88, 0.20, 0.42)
FACE = (1.00, 0.93, 0.85)
EYE = (0.10, 0.10, 0.14)


def box_rounded(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - hw + r
    qy = abs(y - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def bezier(t, p0, p1, p2, p3):
    u = 1.0 - t
    return tuple(u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d for a, b, c, d in zip(p0, p1, p2, p3))


# The cable: a sagging cubic from the socket to the racer's hand, as a polyline.
CABLE_POINTS = [bezier(i / 48.0, (0.26, 0.74), (0.30, 0.50), (0.48, 0.66), (0.64, 0.50)) for i in range(49)]


def segment_distance(x, y, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def cable_distance(x, y):
    return min(segment_distance(x, y, CABLE_POINTS[i], CABLE_POINTS[i + 1]) for i in range(len(CABLE_POINTS) - 1))


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def sample(x, y):
    """Colour and coverage of one point of the unit square (y down)."""
    if box_rounded(x, y, 0.5, 0.5, 0.47, 0.47, 0.18) > 0.0:
        return None
    colour = mix(SKY_TOP, SKY_BOTTOM, y)
    # The course: a hill whose top edge curves across the lower half.
    ground = 0.56 + 0.06 * math.cos((x - 0.5) * 3.0)
    if y > ground:
        colour = GRASS_EDGE if y < ground + 0.025 else GRASS
    # The socket the cable is pinned to.
    if circle(x, y, 0.26, 0.76, 0.095) < 0.0:
        colour = SOCKET_RIM
    if circle(x, y, 0.26, 0.76, 0.06) < 0.0:
        colour = SOCKET
    # The cable, with a thin highlight along its upper side.
    if cable_distance(x, y) < 0.035:
        colour = CABLE
        if cable_distance(x, y + 0.018) < 0.009:
            colour = CABLE_SHINE
    # The racer: legs, a round body and a head, running right.
    for leg_x, leg_tilt in ((0.67, -0.03), (0.75, 0.03)):
        t = max(0.0, min(1.0, (y - 0.56) / 0.09))
        if math.hypot(x - (leg_x + leg_tilt * t), y - (0.56 + 0.09 * t)) < 0.028:
            colour = EYE
    if box_rounded(x, y, 0.71, 0.49, 0.085, 0.10, 0.085) < 0.0:
        colour = RACER
    if circle(x, y, 0.73, 0.31, 0.085) < 0.0:
        colour = FACE
    if circle(x, y, 0.765, 0.30, 0.016) < 0.0:
        colour = EYE
    return colour


def render(size):
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray([0])  # filter type: none
        for px in range(size):
            r = g = b = 0.0
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = sample((px * SAMPLES + sx + 0.5) * step, (py * SAMPLES + sy + 0.5) * step)
                    if c is None:
                        continue
                    covered += 1
                    r, g, b = r + c[0], g + c[1], b + c[2]
            n = SAMPLES * SAMPLES
            if covered:
                row += bytes([round(255 * r / covered), round(255 * g / covered), round(255 * b / covered), round(255 * covered / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        path = os.path.join(folder, f"tether-race-{size}.png")
        with open(path, "wb") as out:
            out.write(png(size, render(size)))
        print(path)


if __name__ == "__main__":
    main()
