#!/usr/bin/env python3
"""Writes the game's application icon, a bus seen from the front, in the sizes desktops ask for:
content/icons/wayfare-N.png for N in 16, 32, 48, 64, 128, 256 (RGBA). Standard library only; the
same run always gives the same bytes. The window uses the 64 px one, installs put all of them
into the hicolor theme."""
import importlib.util
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
spec = importlib.util.spec_from_file_location("pictures", HERE / "gen_profile_images.py")
pictures = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pictures)
render, rounded, disc, box = pictures.render, pictures.rounded, pictures.disc, pictures.box

OUT = HERE.parent / "content" / "icons"
SIZES = [16, 32, 48, 64, 128, 256]

YELLOW = (242, 184, 28)
DARK = (28, 36, 48)
GLASS = (92, 150, 200)
LAMP = (255, 246, 204)
SIGN = (255, 140, 0)
TYRE = (20, 20, 22)


def bus(u, v):
    """The picture in unit coordinates (0..1, y down)."""
    if disc(u, v, 0.27, 0.86, 0.09) or disc(u, v, 0.73, 0.86, 0.09):
        return TYRE
    if rounded(u, v, 0.12, 0.08, 0.88, 0.86, 0.1):
        if rounded(u, v, 0.2, 0.13, 0.8, 0.22, 0.03):
            return SIGN  # destination sign
        if rounded(u, v, 0.18, 0.27, 0.82, 0.58, 0.05):
            return GLASS if v > 0.3 + 0.08 * (u - 0.18) else DARK  # windscreen with a glint line
        if disc(u, v, 0.26, 0.69, 0.055) or disc(u, v, 0.74, 0.69, 0.055):
            return LAMP
        if box(u, v, 0.36, 0.66, 0.64, 0.72):
            return DARK  # grille
        return YELLOW
    return None


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for n in SIZES:
        data = render(n, lambda x, y: bus(x / n, y / n))
        (OUT / ("wayfare-%d.png" % n)).write_bytes(data)
    print("wrote", OUT)


if __name__ == "__main__":
    main()
