#!/usr/bin/env python3
"""Writes the menu's pictures, standard library only; the same run always gives the same bytes:
- content/sprites/ProfileImages/profile_0.png .. profile_3.png: a smiling face with hair on a
  coloured disc, 128x128 RGBA;
- content/sprites/menu/*.png: the menu's white icons (lock, coin, pointing hand, tick, sun, snow,
  rain), 64x64 RGBA, tinted by the Image colour where they are drawn (the coin keeps its gold).
Shapes are drawn at four samples per pixel, so edges are smooth."""
import math
import pathlib
import struct
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "content" / "sprites"

COLOURS = [(242, 194, 48), (217, 65, 43), (43, 111, 217), (58, 166, 85)]
SKIN = [(255, 224, 189), (241, 194, 125), (198, 134, 66), (141, 85, 36)]
HAIR = [(92, 58, 30), (35, 30, 28), (20, 20, 24), (215, 170, 80)]
WHITE = (255, 255, 255)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(size, pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def render(size, shade):
    """shade(x, y) -> (r, g, b) or None at a point in 0..size; four samples make one pixel."""
    rows = []
    offsets = [(0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)]
    for y in range(size):
        row = []
        for x in range(size):
            hits = [c for c in (shade(x + dx, y + dy) for dx, dy in offsets) if c is not None]
            if not hits:
                row.append((0, 0, 0, 0))
                continue
            n = len(hits)
            rgb = tuple(int(round(sum(c[i] for c in hits) / n)) for i in range(3))
            row.append(rgb + (int(round(255 * n / 4)),))
        rows.append(row)
    return png(size, rows)


def disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def box(x, y, x0, y0, x1, y1):
    return x0 <= x <= x1 and y0 <= y <= y1


def rounded(x, y, x0, y0, x1, y1, r):
    if not box(x, y, x0, y0, x1, y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return disc(x, y, cx, cy, r)


def ring(x, y, cx, cy, r0, r1):
    d = (x - cx) ** 2 + (y - cy) ** 2
    return r0 * r0 <= d <= r1 * r1


def segment(x, y, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= w * w / 4


# --- profile pictures --------------------------------------------------------------------------

def face(n):
    bg, skin, hair = COLOURS[n], SKIN[n], HAIR[n]

    def shade(x, y):
        if not disc(x, y, 64, 64, 62):
            return None
        c = bg
        if y > 92 and disc(x, y, 64, 134, 46):
            c = tuple(int(v * 0.8) for v in bg) if y < 100 else (250, 250, 250)  # collar, shirt
            if disc(x, y, 64, 134, 46) and y >= 100 and abs(x - 64) < 5:
                c = tuple(int(v * 0.7) for v in bg)  # tie
        if disc(x, y, 64, 56, 30) or (box(x, y, 56, 80, 72, 96)):
            c = skin
        # Hair: a cap over the top of the head.
        if disc(x, y, 64, 50, 32) and y < 44 and not disc(x, y, 64, 60, 26) or \
                (disc(x, y, 64, 52, 31) and y < 36):
            c = hair
        if disc(x, y, 53, 54, 3.5) or disc(x, y, 75, 54, 3.5):
            c = (30, 30, 30)
        if ring(x, y, 64, 62, 11, 14) and y > 66:
            c = (150, 50, 50)  # smile
        return c

    return render(128, shade)


# --- icons -------------------------------------------------------------------------------------

def lock(x, y):
    if rounded(x, y, 14, 28, 50, 58, 5):
        return None if (disc(x, y, 32, 40, 4.5) or box(x, y, 30, 40, 34, 50)) else WHITE
    if ring(x, y, 32, 26, 9, 15) and y <= 30:
        return WHITE
    if (box(x, y, 17, 26, 23, 30) or box(x, y, 41, 26, 47, 30)):
        return WHITE
    return None


def coin(x, y):
    if not disc(x, y, 32, 32, 28):
        return None
    if ring(x, y, 32, 32, 20, 23):
        return (196, 140, 20)
    # A dollar mark: an S of two arcs and a bar.
    if box(x, y, 30.5, 15, 33.5, 49):
        return (196, 140, 20)
    if ring(x, y, 32, 26, 5, 8.5) and not (x > 32 and 26 < y < 30):
        return (196, 140, 20)
    if ring(x, y, 32, 38, 5, 8.5) and not (x < 32 and 34 < y < 38):
        return (196, 140, 20)
    return (245, 196, 50)


def hand(x, y):
    # A hand pointing to the right: the index finger along the top, a fist behind it.
    if rounded(x, y, 28, 18, 60, 28, 5):
        return WHITE
    if rounded(x, y, 8, 20, 40, 54, 8):
        if 37 < y < 40 or 45 < y < 48 or (x > 30 and 30 < y < 33):
            return None  # the folded fingers' gaps
        return WHITE
    return None


def tick(x, y):
    if segment(x, y, 12, 34, 26, 48, 9) or segment(x, y, 26, 48, 52, 18, 9):
        return WHITE
    return None


def sun(x, y):
    if disc(x, y, 32, 32, 13):
        return WHITE
    for k in range(8):
        a = k * math.pi / 4
        if segment(x, y, 32 + 19 * math.cos(a), 32 + 19 * math.sin(a),
                   32 + 28 * math.cos(a), 32 + 28 * math.sin(a), 5):
            return WHITE
    return None


def snow(x, y):
    for k in range(3):
        a = k * math.pi / 3
        ca, sa = math.cos(a), math.sin(a)
        if segment(x, y, 32 - 27 * ca, 32 - 27 * sa, 32 + 27 * ca, 32 + 27 * sa, 4.5):
            return WHITE
        for s in (-1, 1):
            bx, by = 32 + s * 17 * ca, 32 + s * 17 * sa
            for b in (-1, 1):
                ang = a + b * math.pi / 4
                if segment(x, y, bx, by, bx + s * 8 * math.cos(ang), by + s * 8 * math.sin(ang), 4):
                    return WHITE
    return None


def rain(x, y):
    if disc(x, y, 24, 26, 12) or disc(x, y, 38, 22, 14) or rounded(x, y, 10, 24, 54, 38, 7):
        return WHITE
    for dx in (16, 30, 44):
        if segment(x, y, dx, 44, dx - 4, 56, 4):
            return WHITE
    return None


ICONS = {"lock": lock, "coin": coin, "hand": hand, "tick": tick, "sun": sun, "snow": snow,
         "rain": rain}


def main():
    faces = ROOT / "ProfileImages"
    faces.mkdir(parents=True, exist_ok=True)
    for n in range(len(COLOURS)):
        (faces / f"profile_{n}.png").write_bytes(face(n))
    icons = ROOT / "menu"
    icons.mkdir(parents=True, exist_ok=True)
    for name, shade in ICONS.items():
        (icons / f"{name}.png").write_bytes(render(64, shade))


if __name__ == "__main__":
    main()
