#!/usr/bin/env python3
"""Draws .glb models into a PNG with a tiny software rasteriser, to look at the kit without the
game: python3 -m models.preview OUT.png MODEL[.glb] ... [--yaw D] [--pitch D] [--size WxH]
(run from tools/). Reads the files back as any glTF reader would, so it also checks the writer."""
import json
import math
import os
import struct
import sys
import zlib

from . import png

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")


def read_glb(path):
    data = open(path, "rb").read()
    magic, version, length = struct.unpack("<4sII", data[:12])
    assert magic == b"glTF" and version == 2 and length == len(data), path
    jl = struct.unpack("<I", data[12:16])[0]
    j = json.loads(data[20:20 + jl])
    bl = struct.unpack("<I", data[20 + jl:24 + jl])[0]
    return j, data[28 + jl:28 + jl + bl]


def accessor(j, b, i):
    a = j["accessors"][i]
    v = j["bufferViews"][a["bufferView"]]
    n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
    fmt = {5126: "f", 5123: "H", 5125: "I"}[a["componentType"]]
    vals = struct.unpack_from("<%d%s" % (a["count"] * n, fmt), b, v["byteOffset"])
    return [vals[k:k + n] for k in range(0, len(vals), n)] if n > 1 else list(vals)


def load_png(path):
    data = open(path, "rb").read()
    head, raw = png.decode_pixels(data)
    w, h = struct.unpack(">II", head[:8])
    ch = 4 if head[9] == 6 else 3
    rows = [raw[y * (w * ch + 1) + 1:(y + 1) * (w * ch + 1)] for y in range(h)]
    return w, h, ch, rows


def qrot(q, v):
    x, y, z, w = q
    vx, vy, vz = v
    tx, ty, tz = 2 * (y * vz - z * vy), 2 * (z * vx - x * vz), 2 * (x * vy - y * vx)
    return (vx + w * tx + y * tz - z * ty, vy + w * ty + z * tx - x * tz, vz + w * tz + x * ty - y * tx)


def triangles(path, offset=(0, 0, 0)):
    """World triangles [(p0, p1, p2, colour, emissive)] of one model, in the game's frame."""
    j, b = read_glb(path)
    texs = {}
    out = []
    base = os.path.dirname(path)

    def colour(prim, uv):
        m = j["materials"][prim["material"]]
        pbr = m["pbrMetallicRoughness"]
        f = pbr.get("baseColorFactor", [1, 1, 1, 1])
        c = [f[0] * 255, f[1] * 255, f[2] * 255]
        if "baseColorTexture" in pbr:
            img = j["images"][j["textures"][pbr["baseColorTexture"]["index"]]["source"]]
            p = os.path.normpath(os.path.join(base, img["uri"]))
            if p not in texs:
                texs[p] = load_png(p)
            w, h, ch, rows = texs[p]
            x, y = min(w - 1, int(uv[0] * w)), min(h - 1, int(uv[1] * h))
            px = rows[y][x * ch:x * ch + 3]
            c = [c[k] * px[k] / 255 for k in range(3)]
            return c, "emissiveFactor" in m, f[3], (texs[p], f)
        return c, "emissiveFactor" in m, f[3], None

    def visit(ni, xf):
        n = j["nodes"][ni]
        t = n.get("translation", [0, 0, 0])
        q = n.get("rotation", [0, 0, 0, 1])

        def world(p, xf=xf, t=t, q=q):
            r = qrot(q, p)
            return xf((r[0] + t[0], r[1] + t[1], r[2] + t[2]))
        if "mesh" in n:
            for prim in j["meshes"][n["mesh"]]["primitives"]:
                pos = accessor(j, b, prim["attributes"]["POSITION"])
                uv = accessor(j, b, prim["attributes"]["TEXCOORD_0"])
                idx = accessor(j, b, prim["indices"])
                for k in range(0, len(idx), 3):
                    a, bb, cc = idx[k], idx[k + 1], idx[k + 2]
                    col, emis, alpha, tex = colour(prim, uv[a])
                    if tex and (uv[a] != uv[bb] or uv[a] != uv[cc]):
                        tex = (tex, (uv[a], uv[cc], uv[bb]))
                    else:
                        tex = None
                    ps = []
                    for v in (a, cc, bb):  # back to the game's winding
                        w = world(pos[v])
                        ps.append((-w[0] + offset[0], w[1] + offset[1], w[2] + offset[2]))
                    out.append((ps[0], ps[1], ps[2], col, emis, alpha, tex))
        for c in n.get("children", []):
            visit(c, world)

    for r in j["scenes"][0]["nodes"]:
        visit(r, lambda p: p)
    return out


def render(tris, w, h, yaw, pitch, dist=None, target=None, zoom=1.0):
    lo = [min(p[i] for t in tris for p in t[:3]) for i in range(3)]
    hi = [max(p[i] for t in tris for p in t[:3]) for i in range(3)]
    ctr = target or [(lo[i] + hi[i]) / 2 for i in range(3)]
    rad = max(hi[i] - lo[i] for i in range(3)) * 0.5
    dist = dist or rad * 3.2 / zoom
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    # camera looks toward the target from yaw/pitch; left-handed: +x right
    fwd = (-sy * cp, -sp, -cy * cp)
    eye = (ctr[0] - fwd[0] * dist, ctr[1] - fwd[1] * dist, ctr[2] - fwd[2] * dist)
    right = (fwd[2], 0, -fwd[0])
    rl = math.hypot(right[0], right[2])
    right = (right[0] / rl, 0, right[2] / rl)
    up = (right[1] * fwd[2] - right[2] * fwd[1], right[2] * fwd[0] - right[0] * fwd[2],
          right[0] * fwd[1] - right[1] * fwd[0])
    up = (-up[0], -up[1], -up[2])
    f = h / (2 * math.tan(math.radians(20)))
    zbuf = [1e9] * (w * h)
    img = bytearray(b"\xb4\xc8\xdc" * (w * h))
    light = (0.4, 0.8, -0.45)
    ln = math.sqrt(sum(v * v for v in light))
    light = tuple(v / ln for v in light)
    order = sorted(range(len(tris)), key=lambda i: tris[i][5] < 1)  # opaque first, glass last
    for ti in order:
        p0, p1, p2, col, emis, alpha, tex = tris[ti]
        e1 = [p1[i] - p0[i] for i in range(3)]
        e2 = [p2[i] - p0[i] for i in range(3)]
        nx, ny, nz = e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]
        nl = math.sqrt(nx * nx + ny * ny + nz * nz) or 1
        # left-handed: the game's outward normal is -(e1 x e2) computed in right-handed maths
        nx, ny, nz = -nx / nl, -ny / nl, -nz / nl
        nx, ny, nz = -nx, -ny, -nz
        d = max(0.0, nx * light[0] + ny * light[1] + nz * light[2])
        shade = 1.0 if emis else 0.45 + 0.55 * d
        c = [min(255, int(v * shade)) for v in col]
        sp_ = []
        for p in (p0, p1, p2):
            v = (p[0] - eye[0], p[1] - eye[1], p[2] - eye[2])
            zc = v[0] * fwd[0] + v[1] * fwd[1] + v[2] * fwd[2]
            if zc < 0.05:
                break
            xc = v[0] * right[0] + v[1] * right[1] + v[2] * right[2]
            yc = v[0] * up[0] + v[1] * up[1] + v[2] * up[2]
            sp_.append((w / 2 + f * xc / zc, h / 2 - f * yc / zc, zc))
        if len(sp_) < 3:
            continue
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = sp_
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if area == 0:
            continue
        if alpha >= 1 and area < 0:
            continue  # back face
        minx, maxx = max(0, int(min(x0, x1, x2))), min(w - 1, int(max(x0, x1, x2)) + 1)
        miny, maxy = max(0, int(min(y0, y1, y2))), min(h - 1, int(max(y0, y1, y2)) + 1)
        for y in range(miny, maxy + 1):
            for x in range(minx, maxx + 1):
                px, py = x + 0.5, y + 0.5
                w0 = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area
                w1 = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * z0 + w1 * z1 + w2 * z2
                k = y * w + x
                if z < zbuf[k]:
                    if tex:
                        (tw, th, tch, trows), fac = tex[0]
                        uvs = tex[1]
                        u = w0 * uvs[0][0] + w1 * uvs[1][0] + w2 * uvs[2][0]
                        v = w0 * uvs[0][1] + w1 * uvs[1][1] + w2 * uvs[2][1]
                        tx, ty = min(tw - 1, max(0, int(u * tw))), min(th - 1, max(0, int(v * th)))
                        px_ = trows[ty][tx * tch:tx * tch + 3]
                        c = [min(255, int(fac[i] * px_[i] * shade)) for i in range(3)]
                    if alpha < 1:
                        old = img[k * 3:k * 3 + 3]
                        img[k * 3:k * 3 + 3] = bytes(int(old[i] * (1 - alpha) + c[i] * alpha) for i in range(3))
                    else:
                        zbuf[k] = z
                        img[k * 3:k * 3 + 3] = bytes(c)
    return img


def main(argv):
    out, names, yaw, pitch, size, grid, zoom = None, [], 35.0, 20.0, (480, 300), 0, 1.0
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--yaw":
            yaw = float(argv[i + 1]); i += 1
        elif a == "--pitch":
            pitch = float(argv[i + 1]); i += 1
        elif a == "--size":
            size = tuple(int(v) for v in argv[i + 1].split("x")); i += 1
        elif a == "--zoom":
            zoom = float(argv[i + 1]); i += 1
        elif a == "--grid":
            grid = float(argv[i + 1]); i += 1
        elif out is None:
            out = a
        else:
            names.append(a)
        i += 1
    tris = []
    cols = max(1, int(math.ceil(math.sqrt(len(names)))))
    for k, n in enumerate(names):
        path = n if n.endswith(".glb") else os.path.join(CONTENT, "models", n + ".glb")
        off = ((k % cols) * grid, 0, -(k // cols) * grid) if grid else (0, 0, 0)
        tris += triangles(path, off)
    w, h = size
    img = render(tris, w, h, yaw, pitch, zoom=zoom)
    rows = [img[y * w * 3:(y + 1) * w * 3] for y in range(h)]
    open(out, "wb").write(png.encode(w, h, rows))


if __name__ == "__main__":
    main(sys.argv[1:])
