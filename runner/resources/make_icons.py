#!/usr/bin/env python3
"""Draws the program's icon (a white K on the brand-green circle) and writes it as
app_icon.ico (16, 32, 48 and 256 px) here, and as the application's tray icon and logo.
Standard library only; run again after changing the drawing."""
import math
import os
import struct
import zlib

GREEN = (0x20, 0xA0, 0x78)
WHITE = (0xFF, 0xFF, 0xFF)
# The K as three strokes in unit coordinates: (x0, y0, x1, y1, half width).
STROKES = [
    (0.36, 0.27, 0.36, 0.73, 0.065),
    (0.40, 0.53, 0.67, 0.27, 0.06),
    (0.47, 0.47, 0.69, 0.73, 0.06),
]


def distance_to_segment(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))


def sample(x, y):
    """RGBA of the drawing at a unit-square point."""
    if math.hypot(x - 0.5, y - 0.5) > 0.48:
        return (0, 0, 0, 0)
    for x0, y0, x1, y1, w in STROKES:
        if distance_to_segment(x, y, x0, y0, x1, y1) <= w:
            return WHITE + (255,)
    return GREEN + (255,)


def render(size, oversample=4):
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            acc = [0, 0, 0, 0]
            for sj in range(oversample):
                for si in range(oversample):
                    r, g, b, a = sample((i + (si + 0.5) / oversample) / size, (j + (sj + 0.5) / oversample) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = oversample * oversample
            alpha = acc[3] / n
            if acc[3]:
                row += bytes(round(c / acc[3]) for c in acc[:3])
            else:
                row += b"\0\0\0"
            row.append(round(alpha))
        rows.append(bytes(row))
    return rows


def png(size):
    rows = render(size)
    raw = b"".join(b"\0" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(sizes):
    images = [png(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    images = os.path.join(here, "..", "..", "src", "assets", "images")
    with open(os.path.join(here, "app_icon.ico"), "wb") as f:
        f.write(ico([16, 32, 48, 256]))
    with open(os.path.join(images, "kova_tray.ico"), "wb") as f:
        f.write(ico([16, 32, 48]))
    with open(os.path.join(images, "kova_icon.png"), "wb") as f:
        f.write(png(256))
