#!/usr/bin/env python3
"""Writes every model (content/models/*.glb), each kit's atlas (content/textures/*.png) and the
models' manifest (content/models/manifest.json: kit, required named nodes, bounds, triangles).

The same files come out on every run. `--check` writes nothing and exits 1, naming each file that
differs from what is committed (PNGs are compared by their pixels, which another zlib may pack
into other bytes)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from models import buildings, buses, people, png, road, street, trees  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
KITS = [buses.make_kit, people.make_kit, trees.make_kit, street.make_kit, buildings.make_kit,
        road.make_kit]


def outputs():
    files = {}
    manifest = {"frame": "glTF (right-handed, +y up, front +z, the model's right at -x); the game "
                         "negates x on load", "textures": "../textures/<kit>.png", "models": {}}
    for make in KITS:
        kit = make()
        for m in kit.models:
            files["models/%s.glb" % m.name] = m.glb()
            lo, hi = m.bounds()
            entry = {"kit": kit.name, "required": m.required, "min": lo, "max": hi,
                     "triangles": m.triangles()}
            entry.update(m.info)
            manifest["models"][m.name] = entry
        files["textures/%s.png" % kit.name] = kit.atlas.canvas.png()
        if getattr(kit, "glow", None):
            files["textures/%s.png" % kit.glow.name] = kit.glow.canvas.png()
    files["models/manifest.json"] = (json.dumps(manifest, indent=1, sort_keys=False) + "\n").encode()
    return files


def same(path, data):
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        old = f.read()
    if path.endswith(".png"):
        try:
            return png.decode_pixels(old) == png.decode_pixels(data)
        except Exception:
            return False
    return old == data


def main():
    check = "--check" in sys.argv
    files = outputs()
    bad = []
    for rel, data in sorted(files.items()):
        path = os.path.join(CONTENT, rel)
        if check:
            if not same(path, data):
                bad.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if check:
        for folder, ext in (("models", ".glb"), ("textures", ".png")):
            d = os.path.join(CONTENT, folder)
            for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
                if name.endswith(ext) and "%s/%s" % (folder, name) not in files:
                    bad.append("%s/%s (not made by this script)" % (folder, name))
        for rel in bad:
            print("gen_models: content/%s differs from what the script makes" % rel)
        if bad:
            print("gen_models: run python3 tools/gen_models.py and commit the result")
            return 1
        print("gen_models: %d files up to date" % len(files))
        return 0
    total = sum(len(d) for d in files.values())
    print("gen_models: wrote %d files, %.1f KB" % (len(files), total / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
