"""The look of each level's place (hooks: see extras.py): the buildings, trees, street furniture
and far scenery that make the five levels five different places, built from the model kit.

  0 town centre: shops, a hotel and offices, a square with trees and benches, traffic lights
  1 suburb: houses with gardens, picket fences and trees
  2 harbour: warehouses, stacked containers, cranes on the quay, the water to the east
  3 the city at night: the lit-window versions of the city's buildings, dense blocks
  4 mountain pass: pines, rocks and crash barriers, ridges all round

Each place also has its ambience, a generated loop (tools/gen_sounds.sh).

Nothing stands within KERB_CLEAR of a road's middle line, so the route's shelters, riders, fail
strips and gates (all nearer the road) keep their room. Buildings carry box colliders: the bus
stops against them as against a wall.
"""
import math

from .common import obj, comp, mesh
from models.scene import info

KERB_CLEAR = 13.0  # metres from a road's middle line to the nearest building front


def r(v):
    return round(v, 2)


def roads(i):
    """The level's road surfaces as (name, centre x, centre z, size x, size z); levels.py builds them."""
    out = [("Road", 0, 0, 9, 240), ("CrossRoad", 0, 40, 200, 9)]
    if i == 1:
        out.append(("Yard", -35, 2, 70, 9))  # from the depot yard to the main road
    return out


def road_lines(i):
    """The level's roads as the traffic sees them: each a dict with the road's middle line
    (points (x, y, z), first to last), its width and whether cars loop along it (a yard or a
    lane too short for a loop carries none)."""
    out = []
    for name, cx, cz, sx, sz in roads(i):
        if sz >= sx:
            a, b, width = (cx, 0, cz - sz / 2), (cx, 0, cz + sz / 2), sx
        else:
            a, b, width = (cx - sx / 2, 0, cz), (cx + sx / 2, 0, cz), sz
        out.append({"name": name, "points": [a, b], "width": width, "traffic": name != "Yard"})
    return out


def _clear_of_roads(i, x0, z0, x1, z1, margin):
    for _n, cx, cz, sx, sz in roads(i):
        if x1 > cx - sx / 2 - margin and x0 < cx + sx / 2 + margin and \
                z1 > cz - sz / 2 - margin and z0 < cz + sz / 2 + margin:
            return False
    return True


def _footprint(model, yaw):
    m = info(model)
    w, d = m["max"][0] - m["min"][0], m["max"][2] - m["min"][2]
    return (d, w) if yaw % 180 else (w, d)


def building(name, model, x, z, yaw, solid=True):
    m = info(model)
    w, h, d = m["max"][0] - m["min"][0], m["max"][1], m["max"][2] - m["min"][2]
    cz = (m["max"][2] + m["min"][2]) / 2
    comps = [comp("Renderer", model=model)]
    if solid:
        comps.append(comp("BoxCollider", size=[r(w), r(h), r(d)], center=[0, r(h / 2), r(cz)]))
    return obj(name, *comps, position=[r(x), 0, r(z)], rotation=[0, yaw, 0] if yaw else None)


def street(i, prefix, models, axis, line, side, a, b, gap=1.5, setback=KERB_CLEAR):
    """A row of buildings facing a road: along z (axis "z", the road at x = line) or along x
    (axis "x", the road at z = line), on side +1 or -1, from a to b, models taken in turn. A
    building that would stand on another road is left out, so junctions stay open."""
    out = []
    if axis == "z":
        yaw = -90 if side > 0 else 90
    else:
        yaw = 180 if side > 0 else 0
    pos, k = a, 0
    while True:
        model = models[k % len(models)]
        fx, fz = _footprint(model, yaw)
        along, depth = (fz, fx) if axis == "z" else (fx, fz)
        if pos + along > b:
            break
        c_along, c_across = pos + along / 2, line + side * (setback + depth / 2)
        x, z = (c_across, c_along) if axis == "z" else (c_along, c_across)
        if _clear_of_roads(i, x - fx / 2, z - fz / 2, x + fx / 2, z + fz / 2, setback - 5):
            out.append(building("%s%d" % (prefix, len(out)), model, x, z, yaw))
        pos += along + gap
        k += 1
    return out


def trees(prefix, species, points):
    return [building("%s%d" % (prefix, k), species[k % len(species)], x, z, (k * 47) % 360, solid=False)
            for k, (x, z) in enumerate(points)]


def props(prefix, model, points, yaw=0):
    return [obj("%s%d" % (prefix, k), comp("Renderer", model=model), position=[r(x), 0, r(z)],
                rotation=[0, yaw, 0] if yaw else None) for k, (x, z) in enumerate(points)]


def skyline(models, radius=165, count=20, night=False):
    """Tall blocks far off in every direction, so the city goes on to the horizon."""
    out = []
    for k in range(count):
        a = 2 * math.pi * k / count
        x, z = radius * math.sin(a), radius * math.cos(a)
        yaw = (math.degrees(a) + 180) % 360
        out.append(building("Far%d" % k, models[k % len(models)], x, z, round(yaw), solid=False))
    return out


def ridges(colour, radius=175, count=14, height=55):
    """Hills standing round the level's edge, a view to the horizon on every side."""
    out = []
    for k in range(count):
        a = 2 * math.pi * (k + 0.5) / count
        h = height * (0.7 + 0.3 * ((k * 7) % 5) / 4)
        out.append(obj("Ridge%d" % k, mesh("sphere", colour),
                       position=[r(radius * math.sin(a)), r(-h * 0.25), r(radius * math.cos(a))],
                       scale=[r(radius * 0.55), r(h), r(radius * 0.5)]))
    return out


# --- the five places ----------------------------------------------------------------------------

SHOPS = ["shop_cafe", "shop_bakery", "shop_books", "shop_market"]


def town_centre(i):
    kids = []
    # Low shops along the main road up to the crossing; the hotel and offices stand beyond it,
    # where the high street opens onto the square.
    kids += street(i, "WestShop", SHOPS, "z", 0, -1, -118, 30)
    kids += street(i, "EastShop", ["shop_market", "shop_cafe", "shop_bakery"], "z", 0, 1, -118, 30)
    kids += street(i, "WestHigh", ["hotel", "shop_books"], "z", 0, -1, 50, 118)
    kids += street(i, "EastHigh", ["office_tower", "shop_books", "apartment_block"], "z", 0, 1, 50, 118)
    kids += street(i, "NorthShop", ["shop_cafe", "hotel", "shop_bakery"], "x", 40, 1, 12, 98)
    kids += street(i, "NorthWest", ["apartment_block", "shop_bakery", "shop_books"], "x", 40, 1, -98, -12)
    # The square on the south-west corner of the crossing: paving, trees, benches, a bin.
    kids.append(obj("Square", mesh("box", "#b9ad98"), position=[-24, 0.03, 22], scale=[20, 0.04, 18]))
    kids += trees("SquareTree", ["tree_maple", "tree_elm"], [(-30, 16), (-18, 16), (-30, 28), (-18, 28)])
    kids += props("SquareBench", "bench", [(-24, 16), (-24, 28)])
    kids += props("SquareBin", "litter_bin", [(-15, 22)])
    return kids


def suburb(i):
    kids = []
    # levels.py stands the houses along the main road (22 m back, with their snow roofs); the
    # cross road and the depot yard get theirs here, clear of those.
    houses = ["house_small", "house_terrace", "house_small"]
    for lo, hi in ((-98, -40), (40, 98)):
        kids += street(i, "CrossHouse%s" % ("W" if lo < 0 else "E"), houses, "x", 40, 1, lo, hi, gap=8)
        kids += street(i, "SouthHouse%s" % ("W" if lo < 0 else "E"), houses[::-1], "x", 40, -1, lo, hi, gap=8)
    kids += street(i, "YardHouse", ["house_terrace"], "x", 2, -1, -70, -36, gap=6)
    # Front gardens: picket fences along the pavements, trees behind the houses.
    fences = []
    for side in (-1, 1):
        for k in range(12):
            fences.append(obj("Fence%s%d" % ("WE"[side > 0], k), comp("Renderer", model="fence_picket"),
                              position=[side * 12.5, 0, -110 + k * 18 + 9], rotation=[0, 90, 0]))
    kids += [f for f in fences if not 30 < f["position"][2] < 50 and not (f["position"][0] < 0 and -8 < f["position"][2] < 12)]
    kids += trees("GardenTree", ["tree_oak", "tree_birch", "tree_maple"],
                  [(side * 42, -105 + k * 20) for k in range(11) for side in (-1, 1)])
    kids += trees("FarTree", ["tree_oak", "tree_elm", "tree_birch"],
                  [(170 * math.sin(a / 10), 170 * math.cos(a / 10)) for a in range(0, 63, 3)])
    return kids


def container(name, x, z, colour, yaw=0, level=0):
    return obj(name, mesh("box", colour), comp("BoxCollider", size=[1, 1, 1]),
               position=[r(x), r(1.3 + level * 2.6), r(z)], rotation=[0, yaw, 0] if yaw else None,
               scale=[2.44, 2.6, 12.2])


def crane(name, x, z):
    legs = [obj("Leg%d" % k, mesh("box", "#e2a21a"), position=[dx, 10, dz], scale=[0.8, 20, 0.8])
            for k, (dx, dz) in enumerate([(-5, -5), (5, -5), (-5, 5), (5, 5)])]
    return obj(name, position=[x, 0, z], children=legs + [
        obj("Deck", mesh("box", "#e2a21a"), position=[0, 20, 0], scale=[12, 1.2, 12]),
        obj("Boom", mesh("box", "#d18f0c"), position=[18, 22, 0], scale=[48, 1.2, 1.6]),
        obj("Cab", mesh("box", "#f2f2f2"), position=[3, 22, 0], scale=[4, 3, 4]),
        obj("Cable", mesh("box", "#333333"), position=[30, 15, 0], scale=[0.1, 14, 0.1]),
    ])


def harbour(i):
    kids = []
    # The water east of the quay, south of the cross road, out to the horizon.
    kids.append(obj("Water", mesh("box", "#2b5f86"), position=[115, 0.03, -85], scale=[170, 0.04, 230]))
    kids.append(obj("QuayEdge", mesh("box", "#c9c9c4"), comp("BoxCollider", size=[1, 1, 1]),
                    position=[30, 0.4, -85], scale=[0.8, 0.8, 230]))
    kids += props("QuayRail", "fence_rail", [(29.2, -198 + k * 2.2) for k in range(0, 100, 3)], yaw=90)
    kids += [crane("Crane%d" % k, 40, z) for k, z in enumerate((-90, -40, -140))]
    # A ship at the quay.
    kids.append(obj("Ship", position=[52, 0, -65], children=[
        obj("Hull", mesh("box", "#7a1f1f"), position=[0, 2.5, 0], scale=[14, 5, 70]),
        obj("Deck", mesh("box", "#d8d8d8"), position=[0, 5.1, 0], scale=[13, 0.2, 68]),
        obj("Bridge", mesh("box", "#f4f4f4"), position=[0, 9, -26], scale=[12, 8, 10]),
        obj("Funnel", mesh("cylinder", "#222222"), position=[0, 15, -26], scale=[2.4, 6, 2.4])]))
    # Warehouses west of the main road; containers stacked between the road and the quay.
    sheds = []
    for k, z in enumerate(range(-110, 25, 34)):
        colour = ["#8d99a6", "#a5927d", "#7d8f8a", "#9b8f9e"][k % 4]
        sheds.append(obj("Warehouse%d" % k, mesh("box", colour), comp("BoxCollider", size=[1, 1, 1]),
                         position=[-28, 5, z + 14], scale=[28, 10, 28]))
        sheds.append(obj("WarehouseRoof%d" % k, mesh("box", "#5b6470"), position=[-28, 10.3, z + 14],
                         scale=[28.6, 0.6, 28.6]))
    kids += sheds
    colours = ["#c0392b", "#2e86c1", "#27ae60", "#e67e22", "#8e44ad", "#16a085"]
    k = 0
    for row in range(3):
        for col in range(5):
            for lvl in range(1 + (row + col) % 3):
                kids.append(container("Container%d" % k, 15 + row * 3.2, -110 + col * 22,
                                      colours[(k * 5) % len(colours)], level=lvl))
                k += 1
    kids += street(i, "NorthShed", ["apartment_block"], "x", 40, 1, -98, 98, gap=12)
    return kids


NIGHT = ["office_tower_night", "shop_cafe_night", "hotel_night", "shop_books_night", "apartment_block_night",
         "shop_bakery_night"]


def night_city(i):
    kids = []
    kids += street(i, "West", NIGHT, "z", 0, -1, -118, 118, gap=1)
    kids += street(i, "East", NIGHT[::-1], "z", 0, 1, -118, 118, gap=1)
    kids += street(i, "NorthRow", ["apartment_block_night", "office_tower_night"], "x", 40, 1, -98, 98, gap=2)
    kids += street(i, "SouthRow", ["hotel_night", "shop_market_night"], "x", 40, -1, -98, 98, gap=2)
    kids += skyline(["office_tower_night", "apartment_block_night", "hotel_night"], count=24)
    return kids


def mountain_pass(i):
    kids = []
    kids += ridges("#5d6b4f", count=9)
    # Crash barriers along both sides of the road (open at the crossing), rocks and pines on
    # the slopes beside it.
    for side in (-1, 1):
        for k, (z0, z1) in enumerate(((-118, 30), (50, 118))):
            name = "Barrier%s%d" % ("WE"[side > 0], k)
            kids.append(obj(name, mesh("box", "#b8bcc2"), comp("BoxCollider", size=[1, 1, 1]),
                            position=[side * 10.5, 0.7, (z0 + z1) / 2], scale=[0.15, 0.35, z1 - z0]))
    # Few enough to keep the frame rate on two software cores.
    pines = [(side * (16 + (k * 7) % 23), -115 + k * 8.5 + side * 4) for k in range(0, 28, 2) for side in (-1, 1)]
    kids += trees("Pine", ["tree_pine", "tree_cedar"], [p for p in pines if not 28 < p[1] < 52])
    rocks = []
    for k in range(14):
        side = -1 if k % 2 else 1
        x, z = side * (22 + (k * 11) % 30), -100 + k * 15
        if 30 < z < 50:
            continue
        rocks.append(obj("Rock%d" % k, mesh("sphere", "#8b8680"), comp("SphereCollider", radius=0.5),
                         position=[x, 0.5, z], scale=[5 + k % 4, 3 + k % 3, 6]))
    kids += rocks
    kids += street(i, "Lodge", ["house_small", "hotel"], "x", 40, 1, 20, 98, gap=10)
    return kids


PLACES = [town_centre, suburb, harbour, night_city, mountain_pass]
PLACE_NAMES = ["Town centre", "Suburb", "Harbour", "City at night", "Mountain pass"]


AMBIENCE = ["town", "suburb", "harbour", "night", "pass"]


def level_objects(i):
    # The place's own sound, looped quietly under everything while the level is shown.
    ambience = obj("Ambience", comp("AudioSource", clip="sounds/ambience_%s.wav" % AMBIENCE[i], loop=True,
                                    playOnAwake=True, volume=0.6))
    return [obj("Place", children=PLACES[i](i) + [ambience])]
