"""A small glTF 2.0 binary (.glb) writer: indexed triangle meshes, materials with PNG textures,
and a named node tree. Same input, same bytes: nothing here depends on time or dict order
beyond what the caller gives.

    w = GlbWriter()
    tex = w.image(png_rgba(8, 8, pixels))
    paint = w.material("Paint", color=(1, 0.8, 0.1, 1), texture=tex, roughness=0.3)
    body = w.mesh("Body", positions, normals, uvs, indices, paint)
    w.node("Bus", children=[w.node("Body", mesh=body), w.node("WheelFL", mesh=wheel, translation=(1, 0.5, 3))])
    open("bus.glb", "wb").write(w.glb(roots=[...]))

glTF is right-handed, +Y up, front towards +Z, metres; the game turns it into its own frame.
"""
import json
import struct
import zlib


def png_rgba(width, height, rgba):
    """PNG bytes of `rgba` (bytes, rows top-down, 4 a pixel)."""
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


class GlbWriter:
    def __init__(self):
        self.bin = bytearray()
        self.gltf = {"asset": {"version": "2.0", "generator": "wayfare tools/glb_writer.py"},
                     "buffers": [], "bufferViews": [], "accessors": [], "meshes": [], "materials": [],
                     "nodes": [], "images": [], "textures": [], "samplers": [], "scenes": [], "scene": 0}

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.gltf["bufferViews"].append(view)
        return len(self.gltf["bufferViews"]) - 1

    def _accessor(self, values, kind, comps, component, target):
        fmt = {5126: "f", 5125: "I", 5123: "H"}[component]
        flat = [v for item in values for v in (item if comps > 1 else (item,))]
        view = self._view(struct.pack("<%d%s" % (len(flat), fmt), *flat), target)
        acc = {"bufferView": view, "componentType": component, "count": len(values), "type": kind}
        if kind == "VEC3" and component == 5126:
            acc["min"] = [min(v[i] for v in values) for i in range(3)]
            acc["max"] = [max(v[i] for v in values) for i in range(3)]
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def image(self, png):
        view = self._view(png)
        self.gltf["images"].append({"bufferView": view, "mimeType": "image/png"})
        if not self.gltf["samplers"]:
            # Linear, mipmapped, repeating: the game makes the mipmaps at load.
            self.gltf["samplers"].append({"magFilter": 9729, "minFilter": 9987, "wrapS": 10497, "wrapT": 10497})
        self.gltf["textures"].append({"sampler": 0, "source": len(self.gltf["images"]) - 1})
        return len(self.gltf["textures"]) - 1

    def material(self, name, color=(1, 1, 1, 1), texture=None, metallic=0.0, roughness=1.0,
                 emissive=(0, 0, 0), blend=False, emissive_texture=None):
        pbr = {"baseColorFactor": [float(c) for c in color], "metallicFactor": float(metallic),
               "roughnessFactor": float(roughness)}
        if texture is not None:
            pbr["baseColorTexture"] = {"index": texture}
        m = {"name": name, "pbrMetallicRoughness": pbr, "emissiveFactor": [float(c) for c in emissive]}
        if emissive_texture is not None:
            m["emissiveTexture"] = {"index": emissive_texture}
        if blend:
            m["alphaMode"] = "BLEND"
        self.gltf["materials"].append(m)
        return len(self.gltf["materials"]) - 1

    def mesh(self, name, positions, normals, uvs, indices, material):
        """One primitive; positions/normals as (x, y, z), uvs as (u, v), indices flat."""
        attrs = {"POSITION": self._accessor(positions, "VEC3", 3, 5126, 34962),
                 "NORMAL": self._accessor(normals, "VEC3", 3, 5126, 34962)}
        if uvs:
            attrs["TEXCOORD_0"] = self._accessor(uvs, "VEC2", 2, 5126, 34962)
        comp = 5123 if len(positions) < 65536 else 5125
        prim = {"attributes": attrs, "indices": self._accessor(list(indices), "SCALAR", 1, comp, 34963),
                "material": material, "mode": 4}
        self.gltf["meshes"].append({"name": name, "primitives": [prim]})
        return len(self.gltf["meshes"]) - 1

    def node(self, name, mesh=None, translation=None, rotation=None, scale=None, children=None):
        n = {"name": name}
        if mesh is not None:
            n["mesh"] = mesh
        if translation is not None:
            n["translation"] = [float(v) for v in translation]
        if rotation is not None:
            n["rotation"] = [float(v) for v in rotation]  # x, y, z, w
        if scale is not None:
            n["scale"] = [float(v) for v in scale]
        if children:
            n["children"] = list(children)
        self.gltf["nodes"].append(n)
        return len(self.gltf["nodes"]) - 1

    def glb(self, roots):
        g = dict(self.gltf)
        g["scenes"] = [{"nodes": list(roots)}]
        while len(self.bin) % 4:
            self.bin.append(0)
        g["buffers"] = [{"byteLength": len(self.bin)}]
        for k in ("images", "textures", "samplers", "materials"):
            if not g[k]:
                del g[k]
        js = json.dumps(g, separators=(",", ":"), sort_keys=True).encode()
        js += b" " * ((4 - len(js) % 4) % 4)
        body = struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin)
        return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def box(sx, sy, sz, center=(0, 0, 0), uv_scale=1.0):
    """A box of the given size: 24 vertices with face normals and 0..uv_scale texture coordinates."""
    faces = [((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
             ((1, 0, 0), (0, 0, -1), (0, 1, 0)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (1, 0, 0), (0, 0, -1)), ((0, -1, 0), (1, 0, 0), (0, 0, 1))]
    pos, nor, uv, idx = [], [], [], []
    h = (sx / 2, sy / 2, sz / 2)
    for n, u, v in faces:
        base = len(pos)
        for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            pos.append(tuple(center[k] + h[k] * (n[k] + cu * u[k] + cv * v[k]) for k in range(3)))
            nor.append(n)
            uv.append(((cu + 1) / 2 * uv_scale, (1 - cv) / 2 * uv_scale))
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]  # counter-clockwise from outside
    return pos, nor, uv, idx
