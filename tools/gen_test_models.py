#!/usr/bin/env python3
"""Test models for the renderer's tests: a small textured bus with named parts (doors, wheels,
lamps) and a prop kit, plus a broken file. Writes tests/frontend/content/models/; same bytes on
every run."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glb_writer import GlbWriter, box, png_rgba  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "frontend", "content", "models")


def livery():
    """16x16: a yellow body with a red stripe and dark window band, checked so edges show."""
    px = bytearray()
    for y in range(16):
        for x in range(16):
            if 3 <= y <= 6:
                c = (40, 60, 80) if x % 4 else (20, 20, 20)
            elif y in (9, 10):
                c = (200, 30, 30)
            else:
                c = (250, 200, 40) if (x + y) % 8 else (220, 170, 30)
            px += bytes(c) + b"\xff"
    return png_rgba(16, 16, px)


def tyre():
    px = bytearray()
    for y in range(8):
        for x in range(8):
            c = (200, 200, 200) if x in (3, 4) else (25, 25, 25)
            px += bytes(c) + b"\xff"
    return png_rgba(8, 8, px)


def test_bus():
    w = GlbWriter()
    paint = w.material("Paint", texture=w.image(livery()), roughness=0.35)
    glass = w.material("Glass", color=(0.35, 0.5, 0.6, 0.6), roughness=0.05, blend=True)
    rubber = w.material("Tyre", texture=w.image(tyre()), roughness=0.9)
    lamp = w.material("Lamp", color=(1, 1, 0.9, 1), emissive=(1.0, 0.95, 0.8))
    door = w.material("Door", color=(0.2, 0.25, 0.3, 1), roughness=0.4)
    body = w.mesh("Body", *box(2.5, 2.6, 10, center=(0, 1.3 + 0.4, 0)), paint)
    win = w.mesh("Windscreen", *box(2.3, 1.2, 0.05, center=(0, 2.2, 5.01)), glass)
    wheel = w.mesh("Wheel", *box(0.35, 1.0, 1.0), rubber)
    lampm = w.mesh("Lamp", *box(0.4, 0.25, 0.05), lamp)
    doorm = w.mesh("Door", *box(0.05, 2.0, 1.1, center=(0, 1.0, -0.55)), door)
    panem = w.mesh("DoorPane", *box(0.07, 0.8, 0.8, center=(0, 1.45, -0.55)), glass)
    nodes = [w.node("Body", mesh=body), w.node("Windscreen", mesh=win)]
    # glTF's right side is -X: the door opens on the bus's right, the kerb side, its pane with it.
    pane = w.node("DoorPane", mesh=panem)
    nodes.append(w.node("DoorFront", mesh=doorm, translation=(-1.28, 0.4, 4.2), children=[pane]))
    for name, x, z in (("WheelFL", -1.1, 3.2), ("WheelFR", 1.1, 3.2), ("WheelRL", -1.1, -3.2), ("WheelRR", 1.1, -3.2)):
        nodes.append(w.node(name, mesh=wheel, translation=(x, 0.5, z)))
    lamps = [w.node("HeadLampL", mesh=lampm, translation=(-0.9, 0.9, 5.02)),
             w.node("HeadLampR", mesh=lampm, translation=(0.9, 0.9, 5.02))]
    nodes.append(w.node("Lamps", children=lamps))
    root = w.node("Bus", children=nodes)
    return w.glb([root])


def test_kit():
    w = GlbWriter()
    leaf = w.material("Leaves", color=(0.2, 0.55, 0.2, 1), roughness=0.9)
    bark = w.material("Bark", color=(0.4, 0.28, 0.15, 1), roughness=0.9)
    pole = w.material("Pole", color=(0.3, 0.3, 0.32, 1), metallic=0.8, roughness=0.3)
    bulb = w.material("Bulb", color=(1, 0.9, 0.6, 1), emissive=(1.0, 0.85, 0.5))
    trunk = w.node("Trunk", mesh=w.mesh("Trunk", *box(0.3, 2.0, 0.3, center=(0, 1, 0)), bark))
    crown = w.node("Crown", mesh=w.mesh("Crown", *box(2.0, 2.0, 2.0, center=(0, 3, 0)), leaf))
    tree = w.node("Tree", children=[trunk, crown])
    post = w.node("Post", mesh=w.mesh("Post", *box(0.15, 5.0, 0.15, center=(0, 2.5, 0)), pole))
    head = w.node("Bulb", mesh=w.mesh("Bulb", *box(0.5, 0.2, 0.5, center=(0, 5.0, 0)), bulb))
    lampnode = w.node("StreetLamp", children=[post, head], translation=(4, 0, 0))
    return w.glb([tree, lampnode])


def glow_kit():
    """Emissive maps the loader folds into a colour texture's alpha: "Lit" shares its colour
    texture with a glass (so it needs its own copy), "Bare" has no colour texture at all."""
    w = GlbWriter()
    colour = bytearray()
    for y in range(4):
        for x in range(4):
            colour += bytes((40 + x * 50, 90, 160 - y * 30)) + b"\xff"
    # The mask: a lit square in one corner, its brightest channel green.
    mask = bytearray()
    for y in range(4):
        for x in range(4):
            mask += bytes((20, 200, 10) if x < 2 and y < 2 else (0, 0, 0)) + b"\xff"
    tex = w.image(png_rgba(4, 4, colour))
    glow = w.image(png_rgba(4, 4, mask))
    lit = w.material("Lit", texture=tex, emissive=(1, 0.8, 0.4), emissive_texture=glow)
    glass = w.material("Glass", color=(1, 1, 1, 0.4), texture=tex, blend=True)
    bare = w.material("Bare", emissive=(1, 1, 1), emissive_texture=glow)
    nodes = [w.node(n, mesh=w.mesh(n, *box(1, 1, 1), m)) for n, m in (("Lit", lit), ("Glass", glass), ("Bare", bare))]
    return w.glb(nodes)


def floor(size, tiles):
    """A square facing up, `size` metres a side, cut into tiles x tiles quads."""
    pos, nor, uv, idx = [], [], [], []
    step = size / tiles
    for j in range(tiles + 1):
        for i in range(tiles + 1):
            pos.append((-size / 2 + i * step, 0.0, -size / 2 + j * step))
            nor.append((0, 1, 0))
            uv.append((i / tiles, j / tiles))
    for j in range(tiles):
        for i in range(tiles):
            a = j * (tiles + 1) + i
            idx += [a, a + tiles + 1, a + tiles + 2, a, a + tiles + 2, a + 1]  # counter-clockwise from above
    return pos, nor, uv, idx


def lamp_floors():
    """The same grey floor 16 m square twice: finely tiled (1 m tiles) and as one quad. Lamps
    light a model's finely cut triangles per vertex and long ones per pixel."""
    w = GlbWriter()
    grey = w.material("Floor", color=(0.5, 0.5, 0.5, 1), roughness=1.0)
    fine = w.node("Tiles", mesh=w.mesh("Tiles", *floor(16, 16), grey))
    coarse = w.node("Slab", mesh=w.mesh("Slab", *floor(16, 1), grey))
    return w.glb([fine, coarse])


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {"testbus.glb": test_bus(), "testkit.glb": test_kit(), "glowkit.glb": glow_kit(),
             "lampfloors.glb": lamp_floors()}
    good = files["testbus.glb"]
    # Broken on purpose: a good file cut off in its binary chunk, and bytes that are no glTF.
    files["broken_cut.glb"] = good[: len(good) // 2]
    files["broken_junk.glb"] = b"this is not a model\n" * 4
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("wrote", ", ".join(sorted(files)), "to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
