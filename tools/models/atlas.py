"""Texture atlases: a palette of flat colour swatches plus painted regions (windows, signs,
markings), shelf-packed into one PNG per kit. Faces take a swatch's centre as their UV, so one
material and one texture draw a whole model."""
from . import font, png


def hex_rgb(c):
    c = c.lstrip("#")
    return (int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16))


class Rng:
    """A small deterministic generator (xorshift32), the same on every machine."""

    def __init__(self, seed):
        self.s = (seed * 2654435761 + 1) & 0xFFFFFFFF or 1

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def uniform(self, a=0.0, b=1.0):
        return a + (b - a) * (self.next() / 4294967296.0)

    def int(self, a, b):
        return a + self.next() % (b - a + 1)


class Canvas:
    def __init__(self, w, h, background=(128, 128, 128)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(background) * (w * h))

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def get(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.px[i:i + 3])

    def fill(self, x, y, w, h, c):
        c = hex_rgb(c) if isinstance(c, str) else tuple(c)
        x0, y0, x1, y1 = max(0, x), max(0, y), min(self.w, x + w), min(self.h, y + h)
        if x1 <= x0:
            return
        row = bytes(c) * (x1 - x0)
        for yy in range(y0, y1):
            i = (yy * self.w + x0) * 3
            self.px[i:i + len(row)] = row

    def noise(self, x, y, w, h, amount, seed):
        """Darkens and lightens each pixel of the rectangle a little: grain for asphalt, bark, stone."""
        r = Rng(seed)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                c = self.get(xx, yy)
                d = int(r.uniform(-amount, amount))
                self.put(xx, yy, tuple(max(0, min(255, v + d)) for v in c))

    def text(self, x, y, s, colour, scale=1):
        font.draw_text(self, x, y, s, hex_rgb(colour) if isinstance(colour, str) else colour, scale)

    def png(self):
        rows = [self.px[y * self.w * 3:(y + 1) * self.w * 3] for y in range(self.h)]
        return png.encode(self.w, self.h, rows)


SWATCH = 8  # pixels: big enough that mip levels down to 1/8 keep each colour pure


class Atlas:
    """Swatches fill the top rows; regions are packed on shelves below them."""

    def __init__(self, name, size=256, swatch_rows=2):
        self.name = name
        self.size = size
        self.canvas = Canvas(size, size)
        self.swatches = {}
        self.regions = {}
        self._shelf_y = swatch_rows * SWATCH
        self._shelf_x = 0
        self._shelf_h = 0
        self._swatch_cap = (size // SWATCH) * swatch_rows

    def colour(self, c):
        """The UV centre of a flat colour's swatch, made on first use."""
        c = c.lower()
        if c not in self.swatches:
            k = len(self.swatches)
            if k >= self._swatch_cap:
                raise SystemExit("atlas %s: more than %d colours" % (self.name, self._swatch_cap))
            per_row = self.size // SWATCH
            x, y = (k % per_row) * SWATCH, (k // per_row) * SWATCH
            self.canvas.fill(x, y, SWATCH, SWATCH, c)
            self.swatches[c] = ((x + SWATCH / 2) / self.size, (y + SWATCH / 2) / self.size)
        return self.swatches[c]

    def region(self, name, w, h, paint):
        """A painted rectangle; paint(canvas, x, y, w, h) draws it. Returns its UV rectangle
        (u0, v0, u1, v1), inset half a pixel so linear filtering stays inside."""
        if name in self.regions:
            return self.regions[name]
        if self._shelf_x + w > self.size:
            self._shelf_y += self._shelf_h
            self._shelf_x, self._shelf_h = 0, 0
        if self._shelf_y + h > self.size or w > self.size:
            raise SystemExit("atlas %s: no room for region %s (%dx%d)" % (self.name, name, w, h))
        x, y = self._shelf_x, self._shelf_y
        paint(self.canvas, x, y, w, h)
        self._shelf_x += w
        self._shelf_h = max(self._shelf_h, h)
        s = float(self.size)
        uv = ((x + 0.5) / s, (y + 0.5) / s, (x + w - 0.5) / s, (y + h - 0.5) / s)
        self.regions[name] = uv
        return uv

    def uri(self):
        return "../textures/%s.png" % self.name


class GlowMap:
    """An emissive map laid over a kit's atlas, pixel for pixel: black where nothing glows, white
    where a lit window or lamp glows. The material's emissive colour tints it."""

    def __init__(self, atlas):
        self.name = atlas.name + "_glow"
        self.size = atlas.size
        self.canvas = Canvas(atlas.size, atlas.size, (0, 0, 0))

    def uri(self):
        return "../textures/%s.png" % self.name
