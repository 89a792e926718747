"""A small PNG writer and reader (8-bit RGB/RGBA, no filters), enough for generated atlases."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode(width, height, rows, alpha=False):
    """rows: height bytes objects of width*3 (or *4) bytes, top row first."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    colour = 6 if alpha else 2
    head = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", head) + _chunk(b"IDAT", zlib.compress(raw, 9))
            + _chunk(b"IEND", b""))


def decode_pixels(data):
    """The IHDR fields and the unfiltered scanlines of a PNG this module wrote (to compare files by
    their pixels: another zlib may pack the same pixels into other bytes)."""
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        if kind == b"IHDR":
            head = data[pos + 8:pos + 8 + n]
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    return head, zlib.decompress(idat)
