#!/usr/bin/env python3
"""Writes the profile pictures content/sprites/ProfileImages/profile_0.png .. profile_3.png:
a plain face on a coloured disc, 128x128 RGBA. Standard library only; the same run always gives
the same bytes."""
import pathlib
import struct
import zlib

SIZE = 128
COLOURS = [(242, 194, 48), (217, 65, 43), (43, 111, 217), (58, 166, 85)]
SKIN = [(255, 224, 189), (241, 194, 125), (198, 134, 66), (141, 85, 36)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(pixels):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def picture(n):
    bg, skin = COLOURS[n], SKIN[n]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px = (0, 0, 0, 0)
            if inside(x, y, 64, 64, 62):
                px = bg + (255,)
            if inside(x, y, 64, 54, 30) or (y > 88 and inside(x, y, 64, 130, 44)):
                px = skin + (255,)
            if inside(x, y, 53, 50, 4) or inside(x, y, 75, 50, 4):
                px = (30, 30, 30, 255)
            if 62 <= y <= 66 and 52 <= x <= 76 and inside(x, y, 64, 54, 18):
                px = (120, 40, 40, 255)
            row.append(px)
        rows.append(row)
    return png(rows)


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "content" / "sprites" / "ProfileImages"
    out.mkdir(parents=True, exist_ok=True)
    for n in range(len(COLOURS)):
        (out / f"profile_{n}.png").write_bytes(picture(n))


if __name__ == "__main__":
    main()
