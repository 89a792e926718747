#!/usr/bin/env python3
"""Writes the pointer pictures, content/sprites/cursors/{hand,grab,click}.png (32x32 RGBA): a
pointing hand for what reacts, a closed hand while dragging and a pressing hand while the button
is held, white with a dark outline so they read on sky, grass and panels alike. Standard library
only; the same run always gives the same bytes. The tip of each (the hotspot) is where the
Cursors component says: hand (9, 2), grab (16, 14), click (9, 6).

Run from anywhere: python3 tools/gen_cursors.py [--check]
"""
import importlib.util
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
spec = importlib.util.spec_from_file_location("pictures", HERE / "gen_profile_images.py")
pictures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pictures)
render, rounded, disc = pictures.render, pictures.rounded, pictures.disc
sys.path.insert(0, str(HERE))
from models.png import decode_pixels  # noqa: E402

OUT = HERE.parent / "content" / "sprites" / "cursors"
SIZE = 32
FILL = (250, 250, 250)
INK = (20, 24, 32)
OUTLINE = 1.6  # pixels
AROUND = [(OUTLINE * dx, OUTLINE * dy) for dx, dy in
          ((1, 0), (-1, 0), (0, 1), (0, -1), (0.7, 0.7), (-0.7, 0.7), (0.7, -0.7), (-0.7, -0.7))]


def folded_fingers(x, y, top):
    return (rounded(x, y, 12, top, 16.5, top + 9, 2) or rounded(x, y, 16, top + 1, 20.5, top + 10, 2)
            or rounded(x, y, 20, top + 2, 24.5, top + 11, 2))


def pointing(x, y, tip):
    return (rounded(x, y, 7, tip, 12.4, 18, 2.6) or folded_fingers(x, y, 10)
            or rounded(x, y, 7, 15, 24.5, 29, 4) or rounded(x, y, 2.5, 14, 10, 20.5, 3))


def hand(x, y):
    return pointing(x, y, 1)


def click(x, y):
    # The finger a little lower, as if pressing, and a short flash about its tip.
    return (pointing(x, y, 5) or rounded(x, y, 2, 1.5, 4.5, 3.5, 1)
            or rounded(x, y, 14, 1.5, 16.5, 3.5, 1) or rounded(x, y, 8.6, 0, 10.6, 2.2, 1))


def grab(x, y):
    knuckles = any(disc(x, y, cx, cy, 2.8) for cx, cy in ((9.5, 12), (14, 11), (18.5, 11), (23, 12)))
    return knuckles or rounded(x, y, 6.5, 11.5, 26, 28, 5) or rounded(x, y, 3.5, 16, 12.5, 21.5, 2.7)


def band(x, y, x0, y0, y1):
    return x0 <= x <= x0 + 1 and y0 <= y <= y1


def hand_seams(x, y):
    return band(x, y, 11.8, 10, 17) or band(x, y, 15.8, 11, 17.5) or band(x, y, 19.8, 12, 18.5)


def grab_seams(x, y):
    return band(x, y, 11.3, 9, 15) or band(x, y, 15.8, 8.5, 14.5) or band(x, y, 20.3, 9, 15)


def outlined(shape, seams):
    def shade(x, y):
        if shape(x, y):
            edge = any(not shape(x + dx, y + dy) for dx, dy in AROUND)
            return INK if edge or seams(x, y) else FILL
        return None
    return shade


PICTURES = {"hand": (hand, hand_seams), "grab": (grab, grab_seams), "click": (click, hand_seams)}


def main():
    check = "--check" in sys.argv[1:]
    OUT.mkdir(parents=True, exist_ok=True)
    stale = []
    for name, (shape, seams) in PICTURES.items():
        data = render(SIZE, outlined(shape, seams))
        path = OUT / f"{name}.png"
        if check:
            # By pixels: another zlib may pack the same pixels into other bytes.
            if not path.exists() or decode_pixels(path.read_bytes()) != decode_pixels(data):
                stale.append(str(path.relative_to(HERE.parent)))
        else:
            path.write_bytes(data)
    if stale:
        print("not what tools/gen_cursors.py makes now:", ", ".join(stale))
        sys.exit(1)


if __name__ == "__main__":
    main()
