#!/usr/bin/env python3
"""Writes the cockpit's pictures, standard library only; the same run always gives the same bytes:
- content/sprites/dash/<name>_off.png and <name>_on.png: the dashboard buttons' icon pairs, 64x64.
  Off is a light symbol on a dark plate; on is a dark symbol on a bright plate with a lit bar
  along the top, so the two read apart by brightness and shape, not by colour alone;
- content/sprites/dash/<name>.png: single icons (control type, pause, the radio's keys);
- content/sprites/dash/dial.png, needle.png: the instrument dial face (ticks along a 240 degree
  sweep, numbers are texts in the scene) and its needle, pointing up from the middle;
- content/sprites/dash/track_<n>.png: the radio's track pictures.
Shapes are drawn at four samples per pixel (see gen_profile_images.py)."""
import math
import pathlib
import sys

from gen_profile_images import render, disc, box, rounded, ring, segment

OUT = pathlib.Path(__file__).resolve().parent.parent / "content" / "sprites" / "dash"

PLATE_OFF = (38, 42, 50)
RIM_OFF = (120, 126, 138)
SYMBOL_OFF = (214, 218, 224)
SYMBOL_ON = (16, 18, 22)
BAR_ON = (255, 255, 255)
AMBER, GREEN, BLUE, RED = (255, 196, 48), (92, 214, 104), (110, 180, 255), (255, 110, 90)


def arc(x, y, cx, cy, r, w, a0, a1):
    """A stroke of width w along the circle of radius r, angles in degrees (0 = right, ccw,
    y up)."""
    d = math.hypot(x - cx, y - cy)
    if abs(d - r) > w / 2:
        return False
    a = math.degrees(math.atan2(cy - y, x - cx)) % 360
    a0, a1 = a0 % 360, a1 % 360
    return a0 <= a <= a1 if a0 <= a1 else (a >= a0 or a <= a1)


def tri(x, y, ax, ay, bx, by, cx, cy):
    def side(px, py, qx, qy):
        return (x - qx) * (py - qy) - (px - qx) * (y - qy)
    d1, d2, d3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def lines(x, y, pts, w):
    return any(segment(x, y, *pts[i], *pts[i + 1], w) for i in range(len(pts) - 1))


# --- symbols: f(x, y, on) -> True where the symbol is, on a 64 x 64 canvas ----------------------

def restart(x, y, on):
    return arc(x, y, 32, 34, 15, 5, 120, 420) or tri(x, y, 14, 20, 28, 14, 22, 30)


def engine(x, y, on):
    block = (box(x, y, 17, 24, 45, 44) and not box(x, y, 22, 29, 40, 39)) or \
        box(x, y, 24, 18, 38, 23) or box(x, y, 11, 30, 17, 38) or box(x, y, 45, 28, 51, 40)
    # Stopped: a bar across the block.
    return block or (on and segment(x, y, 12, 52, 52, 12, 5))


def camera(x, y, on):
    body = rounded(x, y, 10, 22, 54, 48, 5) and not disc(x, y, 32, 35, 9)
    return body or disc(x, y, 32, 35, 5) or box(x, y, 22, 17, 36, 22)


def letter_d(x, y, on):
    return box(x, y, 20, 14, 26, 50) or arc(x, y, 26, 32, 15, 6, -90, 90) or \
        segment(x, y, 20, 17, 27, 17, 6) or segment(x, y, 20, 47, 27, 47, 6)


def letter_r(x, y, on):
    return box(x, y, 20, 14, 26, 50) or arc(x, y, 30, 24, 9, 6, -90, 90) or \
        segment(x, y, 20, 15, 30, 15, 6) or segment(x, y, 20, 33, 30, 33, 6) or \
        segment(x, y, 30, 33, 44, 50, 6)


def headlight(x, y, on):
    lamp = (arc(x, y, 34, 32, 13, 5, -90, 90) or segment(x, y, 34, 19, 34, 45, 5))
    beams = any(segment(x, y, 12, yy, 25, yy, 4) for yy in (22, 32, 42))
    return lamp or beams


def music(x, y, on):
    return disc(x, y, 22, 44, 7) or disc(x, y, 42, 40, 7) or box(x, y, 26, 16, 30, 44) or \
        box(x, y, 46, 12, 50, 40) or segment(x, y, 28, 17, 48, 13, 6)


def hazard(x, y, on):
    outer = tri(x, y, 32, 9, 8, 52, 56, 52) and not tri(x, y, 32, 19, 16, 47, 48, 47)
    inner = tri(x, y, 32, 27, 24, 42, 40, 42) and not tri(x, y, 32, 32, 28, 39, 36, 39)
    return outer or inner


def horn(x, y, on):
    cone = tri(x, y, 14, 32, 36, 14, 36, 50) or box(x, y, 10, 26, 20, 38)
    waves = arc(x, y, 36, 32, 10, 4, -50, 50) or arc(x, y, 36, 32, 18, 4, -50, 50)
    return cone or waves


def info(x, y, on):
    return ring(x, y, 32, 32, 20, 25) or disc(x, y, 32, 21, 3.5) or box(x, y, 29, 27, 35, 44)


def aircon(x, y, on):
    for k in range(3):
        a = k * math.pi / 3
        ca, sa = math.cos(a), math.sin(a)
        if segment(x, y, 32 - 20 * ca, 32 - 20 * sa, 32 + 20 * ca, 32 + 20 * sa, 4):
            return True
        for s in (-1, 1):
            bx, by = 32 + s * 12 * ca, 32 + s * 12 * sa
            for b in (-1, 1):
                ang = a + b * math.pi / 4
                if segment(x, y, bx, by, bx + s * 6 * math.cos(ang), by + s * 6 * math.sin(ang), 3.5):
                    return True
    return False


def mirrors(x, y, on):
    left = rounded(x, y, 8, 16, 26, 40, 5) and not rounded(x, y, 12, 20, 22, 36, 3)
    right = rounded(x, y, 38, 16, 56, 40, 5) and not rounded(x, y, 42, 20, 52, 36, 3)
    return left or right or segment(x, y, 17, 40, 22, 50, 4) or segment(x, y, 47, 40, 42, 50, 4)


def panel_switch(x, y, on):
    # A tray and a chevron: up while the tray shows (press to hide), down while it is hidden.
    tray = box(x, y, 12, 40, 52, 50) and not box(x, y, 16, 44, 48, 46)
    if on:
        chev = lines(x, y, [(18, 16), (32, 30), (46, 16)], 5)
    else:
        chev = lines(x, y, [(18, 30), (32, 16), (46, 30)], 5)
    return tray or chev


def radio(x, y, on):
    body = rounded(x, y, 8, 24, 56, 52, 5) and not rounded(x, y, 13, 29, 51, 47, 2)
    return body or disc(x, y, 40, 38, 6) or box(x, y, 17, 33, 30, 36) or box(x, y, 17, 40, 30, 43) \
        or segment(x, y, 18, 24, 42, 10, 3)


def seat(x, y, on):
    return segment(x, y, 22, 14, 26, 40, 8) or segment(x, y, 24, 44, 46, 44, 8) or \
        segment(x, y, 36, 48, 36, 54, 4) or segment(x, y, 26, 54, 46, 54, 4)


def arrow_left(x, y, on):
    return tri(x, y, 8, 32, 30, 12, 30, 52) or box(x, y, 28, 25, 54, 39)


def arrow_right(x, y, on):
    return tri(x, y, 56, 32, 34, 12, 34, 52) or box(x, y, 10, 25, 36, 39)


def race(x, y, on):
    if segment(x, y, 14, 10, 14, 56, 4):
        return True
    if box(x, y, 16, 12, 52, 36):
        cx, cy = int((x - 16) // 6), int((y - 12) // 6)
        return (cx + cy) % 2 == 0 or not box(x, y, 18, 14, 50, 34)
    return False


def warning_circle(x, y, mark):
    frame = ring(x, y, 32, 32, 14, 18) or arc(x, y, 32, 32, 24, 4, 130, 230) or \
        arc(x, y, 32, 32, 24, 4, -50, 50)
    return frame or mark(x, y)


def brake(x, y, on):
    return warning_circle(x, y, lambda x, y: box(x, y, 30, 22, 34, 35) or disc(x, y, 32, 40, 2.5))


def handbrake(x, y, on):
    return warning_circle(x, y, lambda x, y: box(x, y, 27, 22, 31, 42) or
                          arc(x, y, 32, 27, 5, 4, -90, 90) or segment(x, y, 28, 22, 32, 22, 4) or
                          segment(x, y, 28, 32, 32, 32, 4))


def bulb(x, y, on):
    glass = ring(x, y, 32, 26, 11, 15)
    base = box(x, y, 26, 40, 38, 44) or box(x, y, 27, 46, 37, 49) or box(x, y, 29, 51, 35, 54)
    rays = on and any(segment(x, y, 32 + 19 * math.cos(a), 26 - 19 * math.sin(a),
                              32 + 25 * math.cos(a), 26 - 25 * math.sin(a), 3)
                      for a in (0.3, 1.0, math.pi / 2, math.pi - 1.0, math.pi - 0.3))
    return glass or base or rays


def microphone(x, y, on):
    capsule = rounded(x, y, 25, 10, 39, 36, 7)
    return capsule or arc(x, y, 32, 28, 13, 4, 180, 360) or box(x, y, 30, 41, 34, 50) or \
        box(x, y, 22, 50, 42, 54)


def wiper(x, y, on):
    screen = arc(x, y, 32, 52, 26, 4, 20, 160) or segment(x, y, 8, 52, 56, 52, 4)
    blade = segment(x, y, 32, 52, 48 if on else 14, 30 if on else 34, 5)
    spray = on and any(disc(x, y, px, py, 2.5) for px, py in ((20, 22), (28, 16), (38, 18)))
    return screen or blade or spray or disc(x, y, 32, 52, 4)


# name -> (symbol, accent colour of the on plate)
PAIRS = {
    "restart": (restart, AMBER), "engine": (engine, RED), "camera": (camera, BLUE),
    "drive": (letter_d, GREEN), "reverse": (letter_r, AMBER), "headlights": (headlight, BLUE),
    "music": (music, AMBER), "hazard": (hazard, RED), "horn": (horn, AMBER),
    "info": (info, BLUE), "aircon": (aircon, BLUE), "mirrors": (mirrors, AMBER),
    "panel": (panel_switch, AMBER), "radio": (radio, AMBER), "seat": (seat, AMBER),
    "left": (arrow_left, GREEN), "right": (arrow_right, GREEN), "race": (race, AMBER),
    "brake": (brake, RED), "handbrake": (handbrake, RED), "lights": (bulb, AMBER),
    "mic": (microphone, AMBER), "wiper": (wiper, BLUE),
}


def icon(symbol, on, accent):
    def shade(x, y):
        if not rounded(x, y, 2, 2, 62, 62, 10):
            return None
        if on:
            if symbol(x, y, True):
                return SYMBOL_ON
            if box(x, y, 20, 5, 44, 9):
                return BAR_ON
            return accent
        if symbol(x, y, False):
            return SYMBOL_OFF
        if not rounded(x, y, 5, 5, 59, 59, 8):
            return RIM_OFF
        return PLATE_OFF
    return render(64, shade)


# --- single icons ------------------------------------------------------------------------------

def steering_wheel(x, y, on):
    return ring(x, y, 32, 32, 18, 23) or disc(x, y, 32, 32, 6) or segment(x, y, 10, 30, 54, 30, 5) \
        or segment(x, y, 32, 32, 32, 52, 5)


def pause(x, y, on):
    return box(x, y, 20, 16, 28, 48) or box(x, y, 36, 16, 44, 48)


def prev_track(x, y, on):
    return box(x, y, 14, 18, 19, 46) or tri(x, y, 20, 32, 38, 18, 38, 46) or \
        tri(x, y, 36, 32, 54, 18, 54, 46)


def next_track(x, y, on):
    return box(x, y, 45, 18, 50, 46) or tri(x, y, 44, 32, 26, 18, 26, 46) or \
        tri(x, y, 28, 32, 10, 18, 10, 46)


def play_pause(x, y, on):
    return tri(x, y, 12, 16, 12, 48, 32, 32) or box(x, y, 38, 16, 43, 48) or box(x, y, 49, 16, 54, 48)


SINGLES = {"control": steering_wheel, "pause": pause, "prev": prev_track, "next": next_track,
           "playpause": play_pause}


# --- instruments -------------------------------------------------------------------------------

SWEEP = 240  # degrees from the zero mark (lower left) to full scale (lower right)


def dial(x, y):
    c, r = 128, 124
    d = math.hypot(x - c, y - c)
    if d > r:
        return None
    if d > r - 6:
        return (150, 156, 168)
    # Ticks: 10 major ones along the sweep with 4 minor ones between.
    ang = math.degrees(math.atan2(x - c, c - y))  # 0 up, clockwise positive
    t = (ang + SWEEP / 2) / SWEEP
    if -0.002 <= t <= 1.002:
        k = t * 50
        near = abs(k - round(k)) * SWEEP / 50 * math.pi / 180 * d
        major = round(k) % 5 == 0
        if near < (2.6 if major else 1.4) and r - (30 if major else 20) < d < r - 10:
            return (240, 240, 240) if t < 0.8 or not major else (255, 120, 100)
        if r - 12 < d < r - 9:
            return (200, 204, 212)
    # A slate face rather than black, so white numbers read and the dial never passes for a
    # shadow on the road behind it.
    return (64, 70, 84) if d < r - 40 or d > r - 8 else (72, 78, 92)


def needle(x, y):
    c = 128
    if disc(x, y, c, c, 12):
        return (96, 100, 110) if not disc(x, y, c, c, 6) else (210, 210, 210)
    # Tapered, from a little behind the hub up to near the rim.
    if 20 <= y <= c + 18:
        half = 1.5 + 4.5 * (y - 20) / (c + 18 - 20)
        if abs(x - c) <= half:
            return (255, 80, 50)
    return None


def track_picture(n):
    palettes = [((40, 90, 200), (250, 220, 90)), ((170, 40, 90), (255, 255, 255)),
                ((30, 130, 90), (230, 250, 160))]
    bg, fg = palettes[n]

    def shade(x, y):
        if not rounded(x, y, 1, 1, 95, 95, 12):
            return None
        if n == 0:  # waves
            return fg if any(abs(y - (30 + 18 * k + 8 * math.sin(x / 9 + k))) < 3 for k in range(3)) else bg
        if n == 1:  # a star
            a = math.atan2(y - 48, x - 48)
            rr = 20 + 14 * math.cos(5 * a)
            return fg if math.hypot(x - 48, y - 48) < rr else bg
        # rising bars
        for k in range(5):
            if box(x, y, 12 + 15 * k, 80 - 12 * (k + 1), 22 + 15 * k, 82):
                return fg
        return bg
    return render(96, shade)


def pictures():
    for name, (symbol, accent) in PAIRS.items():
        yield f"{name}_off.png", icon(symbol, False, accent)
        yield f"{name}_on.png", icon(symbol, True, accent)
    for name, symbol in SINGLES.items():
        yield f"{name}.png", icon(symbol, False, AMBER)
    yield "dial.png", render(256, dial)
    yield "needle.png", render(256, needle)
    for n in range(3):
        yield f"track_{n}.png", track_picture(n)


def main():
    """Writes the pictures; with --check, only says which committed ones differ (exit 1)."""
    check = "--check" in sys.argv[1:]
    stale = []
    OUT.mkdir(parents=True, exist_ok=True)
    for name, data in pictures():
        path = OUT / name
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.write_bytes(data)
    if stale:
        print("out of date (rerun tools/gen_dashboard_icons.py):", ", ".join(stale))
        sys.exit(1)


if __name__ == "__main__":
    main()
