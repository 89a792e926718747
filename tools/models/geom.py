"""Low-poly mesh building: boxes, prisms, cylinders, cones, blobs and quads with flat normals,
gathered per material, under a stack of local transforms."""
import math

Q = 10000.0  # coordinates are rounded to 0.1 mm so every machine writes the same bytes


def _r(v):
    return round(v * Q) / Q


def mat_mul(a, b):
    """3x4 affine matrices as 12-tuples (row-major rotation/scale, then translation column)."""
    out = []
    for i in range(3):
        row = a[i * 4:i * 4 + 4]
        for j in range(4):
            v = row[0] * b[j] + row[1] * b[4 + j] + row[2] * b[8 + j]
            if j == 3:
                v += row[3]
            out.append(v)
    return tuple(out)


IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0)


def translate(x, y, z):
    return (1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z)


def scale(x, y, z):
    return (x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0)


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return (1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0)


def rot_y(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return (c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0)


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return (c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0)


def chain(*ms):
    out = IDENTITY
    for m in ms:
        out = mat_mul(out, m)
    return out


def apply(m, p):
    x, y, z = p
    return (m[0] * x + m[1] * y + m[2] * z + m[3], m[4] * x + m[5] * y + m[6] * z + m[7],
            m[8] * x + m[9] * y + m[10] * z + m[11])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) or 1.0
    return (v[0] / n, v[1] / n, v[2] / n)


class Mesh:
    """Triangles per material name. uv is either a point (a swatch centre: flat colour) or a
    rectangle (u0, v0, u1, v1) spread across a quad."""

    def __init__(self):
        self.parts = {}  # material -> [positions, normals, uvs, indices]
        self.stack = [IDENTITY]

    # --- transforms ---
    def push(self, *ms):
        self.stack.append(chain(self.stack[-1], *ms))
        return self

    def pop(self):
        self.stack.pop()

    def __enter__(self):
        return self

    def __exit__(self, *a):
        self.pop()

    def at(self, x=0, y=0, z=0, rx=0, ry=0, rz=0, s=None):
        """Pushes a local frame (use as `with m.at(...):`)."""
        ms = [translate(x, y, z)]
        if ry:
            ms.append(rot_y(ry))
        if rx:
            ms.append(rot_x(rx))
        if rz:
            ms.append(rot_z(rz))
        if s is not None:
            ms.append(scale(*s) if isinstance(s, (tuple, list)) else scale(s, s, s))
        return self.push(*ms)

    # --- primitives ---
    def _part(self, mat):
        return self.parts.setdefault(mat, [[], [], [], []])

    def poly(self, pts, mat, uv, uvs=None):
        """A flat convex polygon (counter-clockwise seen from its front)."""
        m = self.stack[-1]
        wp = [apply(m, p) for p in pts]
        n = norm(cross(sub(wp[1], wp[0]), sub(wp[2], wp[0])))
        if n == (0.0, 0.0, 0.0):
            return
        pos, nor, tex, idx = self._part(mat)
        base = len(pos)
        if uvs is None:
            uvs = [uv] * len(pts)
        for p, t in zip(wp, uvs):
            pos.append(tuple(_r(c) for c in p))
            nor.append(tuple(_r(c) for c in n))
            tex.append((_r(t[0]), _r(t[1])))
        for k in range(1, len(pts) - 1):
            idx += [base, base + k, base + k + 1]

    def quad(self, a, b, c, d, mat, uv):
        """a b c d in the winding every face here uses (a b along the bottom edge, c d the top);
        a rectangle uv puts the picture's bottom-left at b and its top-right at d, which reads the
        right way round from outside in the game's left-handed frame."""
        if len(uv) == 4:
            u0, v0, u1, v1 = uv
            uvs = [(u1, v1), (u0, v1), (u0, v0), (u1, v0)]
        else:
            uvs = None
        self.poly([a, b, c, d], mat, uv, uvs)

    def box(self, cx, cy, cz, sx, sy, sz, mat, uv, faces=None):
        """An axis-aligned box in the current frame. faces: optional dict of uv per face name
        (+x -x +y -y +z -z); a missing name takes uv; None drops that face."""
        x0, x1 = cx - sx / 2, cx + sx / 2
        y0, y1 = cy - sy / 2, cy + sy / 2
        z0, z1 = cz - sz / 2, cz + sz / 2
        f = faces or {}
        spec = [
            ("+x", (x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)),
            ("-x", (x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)),
            ("+y", (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)),
            ("-y", (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)),
            ("+z", (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)),
            ("-z", (x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)),
        ]
        for name, a, b, c, d in spec:
            t = f.get(name, uv)
            if t is None:
                continue
            self.quad(a, b, c, d, mat, t)

    def prism(self, profile, z0, z1, mat, uv, caps=True, side_uv=None):
        """Extrudes a convex profile [(x, y), ...] (counter-clockwise seen from +z) along z."""
        n = len(profile)
        for i in range(n):
            (ax, ay), (bx, by) = profile[i], profile[(i + 1) % n]
            self.quad((ax, ay, z1), (ax, ay, z0), (bx, by, z0), (bx, by, z1), mat,
                      side_uv if side_uv else uv)
        if caps:
            self.poly([(x, y, z1) for x, y in profile], mat, uv)
            self.poly([(x, y, z0) for x, y in reversed(profile)], mat, uv)

    def xprism(self, profile, x0, x1, mat, uv, caps=True):
        """Extrudes a convex profile [(z, y), ...] (counter-clockwise in the (z, y) plane) along x."""
        profile = list(reversed(profile))
        n = len(profile)
        for i in range(n):
            (az, ay), (bz, by) = profile[i], profile[(i + 1) % n]
            self.quad((x0, ay, az), (x0, by, bz), (x1, by, bz), (x1, ay, az), mat, uv)
        if caps:
            self.poly([(x1, y, z) for z, y in profile], mat, uv)
            self.poly([(x0, y, z) for z, y in reversed(profile)], mat, uv)

    def cylinder(self, r0, r1, h, mat, uv, seg=8, caps=True, cap_uv=None, r0z=None, r1z=None):
        """Along +y from 0 to h, radius r0 at the bottom and r1 at the top (a cone when r1 = 0);
        r0z/r1z make it elliptic."""
        r0z = r0 if r0z is None else r0z
        r1z = r1 if r1z is None else r1z
        ring = [(math.cos(2 * math.pi * k / seg), math.sin(2 * math.pi * k / seg)) for k in range(seg)]
        for k in range(seg):
            (c0, s0), (c1, s1) = ring[k], ring[(k + 1) % seg]
            a, b = (r0 * c0, 0, r0z * s0), (r0 * c1, 0, r0z * s1)
            c, d = (r1 * c1, h, r1z * s1), (r1 * c0, h, r1z * s0)
            if r1 == 0:
                self.poly([b, a, d], mat, uv)
            else:
                self.quad(b, a, d, c, mat, uv)
        if caps:
            cu = cap_uv or uv
            if r1 > 0:
                self.poly([(r1 * c, h, r1z * s) for c, s in reversed(ring)], mat, cu)
            self.poly([(r0 * c, 0, r0z * s) for c, s in ring], mat, cu)

    def blob(self, rx, ry, rz, mat, uv, seg=8, rings=5, jitter=None):
        """A low-poly ellipsoid about the frame's origin; jitter(k, i) scales vertex radii."""
        pts = []
        for i in range(rings + 1):
            t = math.pi * i / rings
            row = []
            for k in range(seg):
                a = 2 * math.pi * k / seg
                j = jitter(k, i) if jitter and 0 < i < rings else 1.0
                row.append((rx * j * math.sin(t) * math.cos(a), ry * math.cos(t),
                            rz * j * math.sin(t) * math.sin(a)))
            pts.append(row)
        for i in range(rings):
            for k in range(seg):
                a, b = pts[i][k], pts[i][(k + 1) % seg]
                c, d = pts[i + 1][(k + 1) % seg], pts[i + 1][k]
                if i == 0:
                    self.poly([a, c, d], mat, uv)
                elif i == rings - 1:
                    self.poly([a, b, d], mat, uv)
                else:
                    self.quad(a, b, c, d, mat, uv)
        return self

    def ring(self, r, thickness, mat, uv, seg=12):
        """A torus-like ring in the xy plane made of short boxes (a steering wheel's rim)."""
        for k in range(seg):
            a = 360.0 * (k + 0.5) / seg
            with self.at(rz=a):
                self.box(r, 0, 0, thickness, 2 * math.pi * r / seg * 1.08, thickness, mat, uv)

    def empty(self):
        return not any(p[3] for p in self.parts.values())

    def triangles(self):
        return sum(len(p[3]) // 3 for p in self.parts.values())
