"""Eleven tree species, each with its own silhouette, bark and leaf colours (the showcase names
them Acacia to Sycamore). A tree stands on y = 0; nodes Trunk and Crown (its leaves), so a scene
can sway the crown or swap it for autumn."""
import math

from .atlas import Rng
from .geom import Mesh
from .kit import Kit

SPECIES = ["Acacia", "Baobab", "Birch", "Cedar", "Cypress", "Elm", "Maple", "Oak", "Palm", "Pine",
           "Sycamore"]


def make_kit():
    kit = Kit("nature")
    a = kit.atlas

    def bark(base, mark, kind):
        def paint(cv, x, y, w, h):
            cv.fill(x, y, w, h, base)
            r = Rng(len(kind) * 7 + w)
            if kind == "birch":
                for _ in range(14):
                    bx, by = x + r.int(0, w - 6), y + r.int(0, h - 2)
                    cv.fill(bx, by, r.int(3, 7), 2, mark)
            elif kind == "plates":
                for _ in range(10):
                    bx, by = x + r.int(0, w - 6), y + r.int(0, h - 6)
                    cv.fill(bx, by, r.int(4, 8), r.int(3, 6), mark)
            elif kind == "rings":
                for yy in range(y, y + h, 4):
                    cv.fill(x, yy, w, 1, mark)
            else:
                for xx in range(x, x + w, 3):
                    cv.fill(xx, y, 1, h, mark)
            cv.noise(x, y, w, h, 14, w + h)
        return paint

    kit.bark = {
        "brown": a.region("bark_brown", 16, 32, bark("#5b4330", "#3f2e20", "furrows")),
        "grey": a.region("bark_grey", 16, 32, bark("#7b746b", "#5c564f", "furrows")),
        "birch": a.region("bark_birch", 16, 32, bark("#e9e6dc", "#222222", "birch")),
        "plane": a.region("bark_plane", 16, 32, bark("#a49a78", "#d8d3b8", "plates")),
        "palm": a.region("bark_palm", 16, 32, bark("#8b7350", "#5e4b32", "rings")),
        "baobab": a.region("bark_baobab", 16, 32, bark("#9d8a76", "#85735f", "furrows")),
    }
    for sp in SPECIES:
        globals()["_" + sp.lower()](kit, kit.model("tree_" + sp.lower(), required=["Trunk", "Crown"],
                                                   kind="tree", species=sp))
    return kit


def _jit(seed, amount=0.18):
    r = Rng(seed)
    cache = {}

    def j(k, i):
        if (k, i) not in cache:
            cache[(k, i)] = 1 + r.uniform(-amount, amount)
        return cache[(k, i)]
    return j


def _trunk(m, kit, bark, r0, r1, h, seg=6, lean=0):
    t = Mesh()
    with t.at(rz=lean):
        t.cylinder(r0, r1, h, "Matte", kit.bark[bark], seg=seg, cap_uv=kit.c("#3a2c20"))
    m.node("Trunk", mesh=t)
    return t


def _acacia(kit, m):
    c = kit.c
    t = _trunk(m, kit, "brown", 0.22, 0.14, 2.6, lean=4)
    for lean, turn in ((28, 0), (-30, 40), (22, 200)):
        with t.at(y=2.4, ry=turn, rz=lean):
            t.cylinder(0.12, 0.07, 1.8, "Matte", kit.bark["brown"], seg=5)
    cr = Mesh()
    with cr.at(y=4.1):
        cr.blob(3.6, 0.45, 3.2, "Matte", c("#6f8f35"), seg=10, rings=3, jitter=_jit(1, 0.12))
    with cr.at(x=1.5, y=3.8, z=-0.8):
        cr.blob(1.8, 0.35, 1.6, "Matte", c("#7c9b3f"), seg=7, rings=3)
    m.node("Crown", mesh=cr)


def _baobab(kit, m):
    c = kit.c
    t = _trunk(m, kit, "baobab", 1.35, 0.95, 5.0, seg=9)
    for k in range(6):
        with t.at(y=4.8, ry=k * 60 + 15, rz=55 - (k % 2) * 20):
            t.cylinder(0.3, 0.12, 2.1, "Matte", kit.bark["baobab"], seg=5)
    cr = Mesh()
    for k in range(6):
        a = math.radians(k * 60 + 15)
        with cr.at(x=math.sin(a) * 2.0, y=6.5 - (k % 2) * 0.5, z=math.cos(a) * 2.0):
            cr.blob(0.9, 0.5, 0.9, "Matte", c("#5f7d32"), seg=6, rings=3, jitter=_jit(k + 3))
    m.node("Crown", mesh=cr)


def _birch(kit, m):
    c = kit.c
    _trunk(m, kit, "birch", 0.15, 0.08, 8.5, seg=6, lean=3)
    cr = Mesh()
    with cr.at(x=0.3, y=6.4):
        cr.blob(1.5, 3.0, 1.5, "Matte", c("#8dbb4a"), seg=8, rings=6, jitter=_jit(11, 0.22))
    with cr.at(x=-0.6, y=4.9, z=0.4):
        cr.blob(1.0, 1.4, 1.0, "Matte", c("#9cc957"), seg=6, rings=4)
    m.node("Crown", mesh=cr)


def _cedar(kit, m):
    c = kit.c
    _trunk(m, kit, "grey", 0.35, 0.18, 9.0, seg=6)
    cr = Mesh()
    for k, (y, r) in enumerate(((2.6, 3.8), (4.4, 3.1), (6.1, 2.4), (7.7, 1.6), (9.0, 0.8))):
        with cr.at(y=y, ry=k * 23):
            cr.cylinder(r, r * 0.55, 0.7, "Matte", c("#3d6b5a"), seg=9, cap_uv=c("#325a4b"),
                        r0z=r * 0.85, r1z=r * 0.45)
    m.node("Crown", mesh=cr)


def _cypress(kit, m):
    c = kit.c
    _trunk(m, kit, "brown", 0.16, 0.1, 1.2, seg=5)
    cr = Mesh()
    with cr.at(y=5.6):
        cr.blob(0.95, 5.0, 0.95, "Matte", c("#2c4a2a"), seg=8, rings=8, jitter=_jit(21, 0.1))
    m.node("Crown", mesh=cr)


def _elm(kit, m):
    c = kit.c
    t = _trunk(m, kit, "grey", 0.35, 0.22, 5.5, seg=7)
    for turn in (0, 120, 240):
        with t.at(y=5.0, ry=turn, rz=30):
            t.cylinder(0.2, 0.1, 3.2, "Matte", kit.bark["grey"], seg=5)
    cr = Mesh()
    with cr.at(y=9.2):
        cr.blob(4.2, 2.4, 4.2, "Matte", c("#4f7f36"), seg=10, rings=5, jitter=_jit(31, 0.16))
    with cr.at(y=7.8):
        cr.blob(3.4, 1.2, 3.4, "Matte", c("#5a8a3c"), seg=8, rings=3)
    m.node("Crown", mesh=cr)


def _maple(kit, m):
    c = kit.c
    _trunk(m, kit, "grey", 0.3, 0.18, 3.6, seg=6)
    cr = Mesh()
    with cr.at(y=5.6):
        cr.blob(3.0, 2.6, 3.0, "Matte", c("#c4421d"), seg=9, rings=6, jitter=_jit(41, 0.2))
    with cr.at(x=1.4, y=6.8, z=0.6):
        cr.blob(1.6, 1.4, 1.6, "Matte", c("#e0742a"), seg=7, rings=4)
    m.node("Crown", mesh=cr)


def _oak(kit, m):
    c = kit.c
    t = _trunk(m, kit, "brown", 0.55, 0.35, 3.4, seg=8)
    for turn, lean in ((20, 50), (150, 45), (260, 55)):
        with t.at(y=3.0, ry=turn, rz=lean):
            t.cylinder(0.25, 0.12, 2.6, "Matte", kit.bark["brown"], seg=5)
    cr = Mesh()
    for k, (x, y, z, r) in enumerate(((0, 6.0, 0, 3.2), (2.6, 5.2, 1.0, 2.2), (-2.4, 5.4, -0.8, 2.3),
                                      (0.8, 5.0, -2.4, 2.0), (-1.0, 6.6, 2.0, 1.9))):
        with cr.at(x=x, y=y, z=z):
            cr.blob(r, r * 0.8, r, "Matte", c("#46702c" if k % 2 else "#3f6527"), seg=8, rings=5,
                    jitter=_jit(51 + k))
    m.node("Crown", mesh=cr)


def _palm(kit, m):
    c = kit.c
    t = Mesh()
    # A curving trunk of leaning segments.
    y, x = 0.0, 0.0
    for k in range(6):
        lean = 4 + k * 2.5
        with t.at(x=x, y=y, rz=lean):
            t.cylinder(0.24 - k * 0.015, 0.22 - k * 0.015, 1.35, "Matte", kit.bark["palm"], seg=6)
        x -= math.sin(math.radians(lean)) * 1.35
        y += math.cos(math.radians(lean)) * 1.35
    m.node("Trunk", mesh=t)
    cr = Mesh()
    for k in range(9):
        with cr.at(x=x, y=y, ry=k * 40, rx=20 + (k % 3) * 12):
            # A frond: a long narrow leaf drooping outwards, both faces.
            pts = [(0, 0, 0), (0.5, 0.15, 1.6), (0, -0.6, 3.4), (-0.5, 0.15, 1.6)]
            cr.poly(pts, "Matte", c("#4d8a2c"))
            cr.poly(list(reversed(pts)), "Matte", c("#3f7424"))
    with cr.at(x=x, y=y - 0.3):
        cr.blob(0.35, 0.35, 0.35, "Matte", c("#6b4e2a"), seg=5, rings=3)
    m.node("Crown", mesh=cr)


def _pine(kit, m):
    c = kit.c
    _trunk(m, kit, "brown", 0.28, 0.12, 9.0, seg=6)
    cr = Mesh()
    for k, (y, r, h) in enumerate(((2.2, 2.6, 3.2), (4.0, 2.1, 2.9), (5.7, 1.6, 2.6), (7.3, 1.1, 2.3))):
        with cr.at(y=y, ry=k * 17):
            cr.cylinder(r, 0, h, "Matte", c("#24502e" if k % 2 else "#2c5c35"), seg=8, cap_uv=c("#1d4225"))
    m.node("Crown", mesh=cr)


def _sycamore(kit, m):
    c = kit.c
    t = _trunk(m, kit, "plane", 0.42, 0.28, 4.5, seg=7)
    for turn, lean in ((60, 35), (200, 40)):
        with t.at(y=4.0, ry=turn, rz=lean):
            t.cylinder(0.22, 0.12, 3.0, "Matte", kit.bark["plane"], seg=5)
    cr = Mesh()
    for k, (x, y, z, r) in enumerate(((0, 8.0, 0, 3.4), (2.2, 7.0, 1.6, 2.4), (-2.3, 7.2, -1.2, 2.5),
                                      (0.4, 9.6, -0.6, 2.2))):
        with cr.at(x=x, y=y, z=z):
            cr.blob(r, r * 0.9, r, "Matte", c("#5d8f3a" if k % 2 else "#67993f"), seg=8, rings=5,
                    jitter=_jit(61 + k, 0.14))
    m.node("Crown", mesh=cr)
