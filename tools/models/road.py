"""The road kit: straight pieces, a zebra crossing, a crossroads and a T-junction, each with
asphalt, lane markings, kerbs and pavements, in tiles that join end to end.

A piece lies on y = 0 along z, centred on the origin: the carriageway is 8 m wide (two 4 m
lanes, so a lane's middle is 2 m from the centre line), kerbs 0.25 m, pavements 3 m. Straight
pieces are 10 m long; junctions are 14.5 m square. Node Surface holds everything (one mesh)."""
from .geom import Mesh
from .kit import Kit

CARRIAGEWAY, KERB, PAVEMENT, PIECE = 8.0, 0.25, 3.0, 10.0
HALF = CARRIAGEWAY / 2 + KERB + PAVEMENT  # 7.25: half the width of a piece
PX = 8  # texture pixels per metre


def make_kit():
    kit = Kit("road")
    a = kit.atlas

    def asphalt(cv, x, y, w, h, seed):
        cv.fill(x, y, w, h, "#4a4b4f")
        cv.noise(x, y, w, h, 9, seed)

    def straight(cv, x, y, w, h):
        asphalt(cv, x, y, w, h, 1)
        for yy in range(y, y + h):
            m = (yy - y) / PX  # metres along
            if (m % 5.0) < 3.0:
                cv.fill(x + w // 2 - 1, yy, 2, 1, "#e8e6dc")
        cv.fill(x + 2, y, 1, h, "#e8e6dc")
        cv.fill(x + w - 3, y, 1, h, "#e8e6dc")

    def crossing(cv, x, y, w, h):
        asphalt(cv, x, y, w, h, 2)
        for k in range(0, w, 8):
            cv.fill(x + k + 1, y + 28, 5, 24, "#f0eee6")
        cv.fill(x, y + 20, w, 2, "#e8e6dc")
        cv.fill(x, y + 58, w, 2, "#e8e6dc")

    def plain(cv, x, y, w, h):
        asphalt(cv, x, y, w, h, 3)

    def stop(cv, x, y, w, h):
        asphalt(cv, x, y, w, h, 4)
        for yy in range(y + 8, y + h):
            if ((yy - y) / PX % 5.0) < 3.0:
                cv.fill(x + w // 2 - 1, yy, 2, 1, "#e8e6dc")
        cv.fill(x + w // 2, y + 1, w // 2 - 1, 3, "#f0eee6")  # stop line across the lane
        cv.fill(x + 2, y, 1, h, "#e8e6dc")
        cv.fill(x + w - 3, y, 1, h, "#e8e6dc")

    def paving(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#b4b1aa")
        for k in range(0, h, 8):
            cv.fill(x, y + k, w, 1, "#8f8c86")
        for k in range(0, w, 8):
            for j in range(0, h, 16):
                cv.fill(x + k + (4 if (j // 16) % 2 else 0), y + j, 1, 8, "#8f8c86")
        cv.noise(x, y, w, h, 6, 5)

    kit.uv = {
        "straight": a.region("straight", 64, 80, straight),
        "crossing": a.region("crossing", 64, 80, crossing),
        "stop": a.region("stop", 64, 80, stop),
        "plain": a.region("plain", 64, 64, plain),
        "paving": a.region("paving", 24, 80, paving),
    }
    piece(kit, "road_straight", "straight")
    piece(kit, "road_crossing", "crossing")
    piece(kit, "road_stop", "stop")
    junction(kit, "road_junction", arms=4)
    junction(kit, "road_tjunction", arms=3)
    return kit


def _ground_quad(m, x0, x1, z0, z1, y, mat, uv):
    m.quad((x0, y, z1), (x1, y, z1), (x1, y, z0), (x0, y, z0), mat, uv)


def _strip(m, kit, along_z, lo, hi, a0, a1, kerb_side):
    """A kerb and the pavement behind it: across from lo to hi (the pavement side is `kerb_side`),
    along from a0 to a1."""
    c = kit.c
    pav_top = 0.15
    kx0 = lo if kerb_side > 0 else hi - KERB
    px0, px1 = (lo + KERB, hi) if kerb_side > 0 else (lo, hi - KERB)
    if along_z:
        m.box(kx0 + KERB / 2, pav_top / 2, (a0 + a1) / 2, KERB, pav_top, a1 - a0, "Matte", c("#a9a6a0"),
              faces={"-y": None})
        _ground_quad(m, px0, px1, a0, a1, pav_top, "Matte", kit.uv["paving"])
    else:
        m.box((a0 + a1) / 2, pav_top / 2, kx0 + KERB / 2, a1 - a0, pav_top, KERB, "Matte", c("#a9a6a0"),
              faces={"-y": None})
        m.quad((a0, pav_top, px1), (a1, pav_top, px1), (a1, pav_top, px0), (a0, pav_top, px0), "Matte",
               c("#b4b1aa"))


def piece(kit, name, tex):
    m = kit.model(name, required=["Surface"], kind="road", length=PIECE, width=2 * HALF,
                  laneOffset=CARRIAGEWAY / 4)
    s = Mesh()
    cw = CARRIAGEWAY / 2
    _ground_quad(s, -cw, cw, -PIECE / 2, PIECE / 2, 0.02, "Matte", kit.uv[tex])
    _strip(s, kit, True, cw, HALF, -PIECE / 2, PIECE / 2, +1)
    _strip(s, kit, True, -HALF, -cw, -PIECE / 2, PIECE / 2, -1)
    m.node("Surface", mesh=s)


def junction(kit, name, arms):
    """A crossroads (arms = 4) or a T-junction (3: no arm towards +x)."""
    m = kit.model(name, required=["Surface"], kind="junction", size=2 * HALF, arms=arms)
    s = Mesh()
    c = kit.c
    cw = CARRIAGEWAY / 2
    _ground_quad(s, -cw, cw, -HALF, HALF, 0.02, "Matte", kit.uv["plain"])
    _ground_quad(s, -HALF, -cw, -cw, cw, 0.02, "Matte", kit.uv["plain"])
    if arms == 4:
        _ground_quad(s, cw, HALF, -cw, cw, 0.02, "Matte", kit.uv["plain"])
    else:
        _strip(s, kit, True, cw, HALF, -cw, cw, +1)
    # The four corners: pavement squares edged by kerbs on their two road sides.
    for sx in (-1, 1):
        for sz in (-1, 1):
            x0, x1 = sorted((sx * cw, sx * HALF))
            z0, z1 = sorted((sz * cw, sz * HALF))
            s.quad((x0, 0.15, z1), (x1, 0.15, z1), (x1, 0.15, z0), (x0, 0.15, z0), "Matte", c("#b4b1aa"))
            kx = sx * (cw + KERB / 2)
            kz = sz * (cw + KERB / 2)
            s.box(kx, 0.075, sz * (cw + HALF) / 2, KERB, 0.15, HALF - cw, "Matte", c("#a9a6a0"), faces={"-y": None})
            s.box(sx * (cw + HALF) / 2, 0.075, kz, HALF - cw, 0.15, KERB, "Matte", c("#a9a6a0"), faces={"-y": None})
    m.node("Surface", mesh=s)
