"""A glTF 2.0 binary (.glb) writer in plain Python.

Models are authored in the game's own frame (+y up, +z forward, +x to the right: left-handed) and
written as standard glTF (right-handed, the asset's right at -x): x is negated, triangle winding
reversed and rotations mirrored, so any glTF viewer shows them the right way round and a loader
gets the game's frame back by negating x again.

Output is a pure function of the model: dictionaries keep insertion order, floats are packed as
little-endian float32 after rounding, and nothing depends on time or the machine."""
import json
import math
import struct

from . import geom

ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
FLOAT, UNSIGNED_SHORT, UNSIGNED_INT = 5126, 5123, 5125
LINEAR, NEAREST, LINEAR_MIPMAP_LINEAR, REPEAT, CLAMP = 9729, 9728, 9987, 10497, 33071


def euler_quat(rx, ry, rz):
    """The engine's Euler angles (degrees; yaw about y, then pitch about x, then roll about z) as a
    quaternion (w, x, y, z) in the engine's frame."""
    def aa(ax, deg):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return (math.cos(h), ax[0] * s, ax[1] * s, ax[2] * s)

    def mul(a, b):
        aw, ax, ay, az = a
        bw, bx, by, bz = b
        return (aw * bw - ax * bx - ay * by - az * bz, aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx, aw * bz + ax * by - ay * bx + az * bw)

    return mul(mul(aa((0, 1, 0), ry), aa((1, 0, 0), rx)), aa((0, 0, 1), rz))


class Node:
    def __init__(self, name, position=(0, 0, 0), rotation=(0, 0, 0), mesh=None):
        self.name = name
        self.position = tuple(position)
        self.rotation = tuple(rotation)
        self.mesh = mesh
        self.children = []

    def add(self, name, position=(0, 0, 0), rotation=(0, 0, 0), mesh=None):
        n = Node(name, position, rotation, mesh)
        self.children.append(n)
        return n

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


class Material:
    """One glTF material. atlas: the kit's texture (flat colours come from its swatches);
    glow: an emissive texture (lit windows); emissive: emissive colour factor."""

    def __init__(self, name, atlas=None, color=(1, 1, 1, 1), metallic=0.0, roughness=0.8,
                 emissive=None, glow=None, blend=False, double_sided=False):
        self.name, self.atlas, self.color = name, atlas, tuple(color)
        self.metallic, self.roughness = metallic, roughness
        self.emissive, self.glow = emissive, glow
        self.blend, self.double_sided = blend, double_sided


class Model:
    def __init__(self, name, kit, materials):
        self.name = name
        self.kit = kit
        self.materials = materials  # name -> Material (a kit's library)
        self.root = Node(name)
        self.clips = {}  # optional glTF animations: name -> [(node name, path, times, values)]

    def node(self, name, parent=None, **kw):
        return (parent or self.root).add(name, **kw)

    def find(self, name):
        for n in self.root.walk():
            if n.name == name:
                return n
        return None

    def node_names(self):
        return [n.name for n in self.root.walk()]

    def triangles(self):
        return sum(n.mesh.triangles() for n in self.root.walk() if n.mesh)

    # --- bounds in the engine's frame, world space of the model ---
    def bounds(self):
        lo, hi = [1e9] * 3, [-1e9] * 3

        def visit(n, m):
            m = geom.chain(m, geom.translate(*n.position), _rot_matrix(n.rotation))
            if n.mesh:
                for part in n.mesh.parts.values():
                    for p in part[0]:
                        w = geom.apply(m, p)
                        for i in range(3):
                            lo[i], hi[i] = min(lo[i], w[i]), max(hi[i], w[i])
            for c in n.children:
                visit(c, m)

        visit(self.root, geom.IDENTITY)
        return [round(v, 3) for v in lo], [round(v, 3) for v in hi]

    def glb(self):
        return _Writer(self).build()


def _rot_matrix(r):
    rx, ry, rz = r
    return geom.chain(geom.rot_y(ry), geom.rot_x(rx), geom.rot_z(rz))


def _f(v):
    return round(v * geom.Q) / geom.Q


class _Writer:
    def __init__(self, model):
        self.model = model
        self.bin = bytearray()
        self.j = {"asset": {"version": "2.0", "generator": "wayfare tools/gen_models.py"},
                  "scene": 0, "scenes": [{"name": model.name, "nodes": [0]}], "nodes": [],
                  "meshes": [], "materials": [], "accessors": [], "bufferViews": []}
        self.mat_index = {}
        self.images = {}

    def view(self, data, target):
        while len(self.bin) % 4:
            self.bin.append(0)
        off = len(self.bin)
        self.bin += data
        v = {"buffer": 0, "byteOffset": off, "byteLength": len(data), "target": target}
        self.j["bufferViews"].append(v)
        return len(self.j["bufferViews"]) - 1

    def accessor(self, view, ctype, count, kind, lo=None, hi=None):
        a = {"bufferView": view, "componentType": ctype, "count": count, "type": kind}
        if lo is not None:
            a["min"], a["max"] = lo, hi
        self.j["accessors"].append(a)
        return len(self.j["accessors"]) - 1

    def texture(self, atlas):
        if atlas.name not in self.images:
            j = self.j
            j.setdefault("samplers", [{"magFilter": LINEAR, "minFilter": LINEAR_MIPMAP_LINEAR,
                                       "wrapS": CLAMP, "wrapT": CLAMP}])
            j.setdefault("images", []).append({"uri": atlas.uri(), "name": atlas.name})
            j.setdefault("textures", []).append({"sampler": 0, "source": len(j["images"]) - 1})
            self.images[atlas.name] = len(j["textures"]) - 1
        return self.images[atlas.name]

    def material(self, name):
        if name in self.mat_index:
            return self.mat_index[name]
        m = self.model.materials[name]
        pbr = {"baseColorFactor": [_f(c) for c in m.color], "metallicFactor": m.metallic,
               "roughnessFactor": m.roughness}
        if m.atlas:
            pbr["baseColorTexture"] = {"index": self.texture(m.atlas)}
        out = {"name": name, "pbrMetallicRoughness": pbr}
        if m.emissive:
            out["emissiveFactor"] = [_f(c) for c in m.emissive]
        if m.glow:
            out["emissiveTexture"] = {"index": self.texture(m.glow)}
            out.setdefault("emissiveFactor", [1, 1, 1])
        if m.blend:
            out["alphaMode"] = "BLEND"
        if m.double_sided:
            out["doubleSided"] = True
        self.j["materials"].append(out)
        self.mat_index[name] = len(self.j["materials"]) - 1
        return self.mat_index[name]

    def mesh(self, name, mesh):
        prims = []
        for mat, (pos, nor, tex, idx) in mesh.parts.items():
            if not idx:
                continue
            # Mirror into glTF's frame: negate x, keep the faces outward by reversing each triangle.
            gp = [(-p[0], p[1], p[2]) for p in pos]
            gn = [(-n[0], n[1], n[2]) for n in nor]
            gi = []
            for k in range(0, len(idx), 3):
                gi += [idx[k], idx[k + 2], idx[k + 1]]
            lo = [min(p[i] for p in gp) for i in range(3)]
            hi = [max(p[i] for p in gp) for i in range(3)]
            pa = self.accessor(self.view(struct.pack("<%df" % (3 * len(gp)), *sum(gp, ())), ARRAY_BUFFER),
                               FLOAT, len(gp), "VEC3", [_f(v) for v in lo], [_f(v) for v in hi])
            na = self.accessor(self.view(struct.pack("<%df" % (3 * len(gn)), *sum(gn, ())), ARRAY_BUFFER),
                               FLOAT, len(gn), "VEC3")
            ta = self.accessor(self.view(struct.pack("<%df" % (2 * len(tex)), *sum(tex, ())), ARRAY_BUFFER),
                               FLOAT, len(tex), "VEC2")
            if len(gp) < 65536:
                ib, ct = struct.pack("<%dH" % len(gi), *gi), UNSIGNED_SHORT
            else:
                ib, ct = struct.pack("<%dI" % len(gi), *gi), UNSIGNED_INT
            ia = self.accessor(self.view(ib, ELEMENT_ARRAY_BUFFER), ct, len(gi), "SCALAR")
            prims.append({"attributes": {"POSITION": pa, "NORMAL": na, "TEXCOORD_0": ta},
                          "indices": ia, "material": self.material(mat)})
        if not prims:
            return None
        self.j["meshes"].append({"name": name, "primitives": prims})
        return len(self.j["meshes"]) - 1

    def build(self):
        nodes = self.j["nodes"]
        index = {}

        def add(n):
            k = len(nodes)
            index[n.name] = k
            out = {"name": n.name}
            nodes.append(out)
            if any(abs(v) > 1e-9 for v in n.position):
                out["translation"] = [_f(-n.position[0]), _f(n.position[1]), _f(n.position[2])]
            if any(abs(v) > 1e-9 for v in n.rotation):
                w, x, y, z = euler_quat(*n.rotation)
                out["rotation"] = [round(x, 6), round(-y, 6), round(-z, 6), round(w, 6)]
            if n.mesh and not n.mesh.empty():
                mi = self.mesh(n.name, n.mesh)
                if mi is not None:
                    out["mesh"] = mi
            kids = [add(c) for c in n.children]
            if kids:
                out["children"] = kids
            return k

        add(self.model.root)
        self.animations(index)
        for key in ("meshes", "materials"):
            if not self.j[key]:
                del self.j[key]
        self.j["buffers"] = [{"byteLength": len(self.bin)}]
        while len(self.bin) % 4:
            self.bin.append(0)
        self.j["buffers"][0]["byteLength"] = len(self.bin)
        text = json.dumps(self.j, separators=(",", ":"), ensure_ascii=True).encode("ascii")
        text += b" " * ((4 - len(text) % 4) % 4)
        body = struct.pack("<I4s", len(text), b"JSON") + text
        body += struct.pack("<I4s", len(self.bin), b"BIN\x00") + bytes(self.bin)
        return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body

    def animations(self, index):
        """glTF animations from the model's clips (the same motions as the scene's Animator clips),
        linear keys; rotations are given as engine Euler degrees and written as quaternions."""
        if not self.model.clips:
            return
        anims = []
        for clip, tracks in self.model.clips.items():
            samplers, channels = [], []
            for node, path, times, values in tracks:
                if path == "rotation":
                    out = []
                    for r in values:
                        w, x, y, z = euler_quat(*r)
                        out += [x, -y, -z, w]
                    kind, n = "VEC4", 4
                else:
                    out = []
                    for v in values:
                        out += [-v[0], v[1], v[2]] if path == "translation" else list(v)
                    kind, n = "VEC3", 3
                out = [_f(v) for v in out]
                ta = self.accessor(self.view(struct.pack("<%df" % len(times), *times), None), FLOAT,
                                   len(times), "SCALAR", [min(times)], [max(times)])
                va = self.accessor(self.view(struct.pack("<%df" % len(out), *out), None), FLOAT,
                                   len(out) // n, kind)
                samplers.append({"input": ta, "output": va, "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1,
                                 "target": {"node": index[node], "path": path}})
            anims.append({"name": clip, "samplers": samplers, "channels": channels})
        for v in self.j["bufferViews"]:
            if v["target"] is None:
                del v["target"]
        self.j["animations"] = anims
