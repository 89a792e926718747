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
from . import roads

KERB_CLEAR = 13.0  # metres from a road's middle line to the nearest building front


def r(v):
    return round(v, 2)


def _clear(i, points, clear):
    return all(roads.distance_to_roads(i, x, z)[0] >= clear for x, z in points)


def road_lines(i):
    """The level's roads as the traffic sees them: each a dict with the road's middle line
    (points (x, y, z), first to last), its width and whether cars loop along it."""
    return [{"name": road.name, "points": [tuple(round(v, 3) for v in p) for p in road.points],
             "width": road.width, "traffic": True} for road in roads.network(i)]


def _outline(x, z, fx, fz, along, depth, step=3.0):
    """Points round a footprint centred on (x, z), its `along` side on the direction (fx, fz)."""
    nx, nz = fz, -fx
    out = []
    for u in range(int(along / step) + 1):
        for v in range(int(depth / step) + 1):
            a = -along / 2 + min(u * step, along)
            b = -depth / 2 + min(v * step, depth)
            if u in (0, int(along / step)) or v in (0, int(depth / step)):
                out.append((x + fx * a + nx * b, z + fz * a + nz * b))
    return out + [(x, z)]


def building(name, model, x, z, yaw, solid=True, y=0.0):
    m = info(model)
    w, h, d = m["max"][0] - m["min"][0], m["max"][1], m["max"][2] - m["min"][2]
    cz = (m["max"][2] + m["min"][2]) / 2
    comps = [comp("Renderer", model=model)]
    if solid:
        comps.append(comp("BoxCollider", size=[r(w), r(h), r(d)], center=[0, r(h / 2), r(cz)]))
    return obj(name, *comps, position=[r(x), r(y), r(z)], rotation=[0, r(yaw % 360), 0] if r(yaw % 360) else None)


def frontage(i, prefix, models, gap=1.5, setback=KERB_CLEAR, sides=(-1, 1), which=None, every=1, lead=0.0):
    """Rows of buildings facing the roads on both sides, from the kit's models in turn, set back
    from the kerb. A building that would stand on another road (a junction, a bend's inside) is
    left out, so junctions stay open. `which` picks roads by name; `every` keeps one in N; each
    row starts `lead` metres along its piece."""
    out = []
    k = 0
    for road in roads.network(i):
        if which and not which(road.name):
            continue
        for (mx, _my, mz), yaw, _pitch, length in road.pieces():
            if length < 16:
                continue
            fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            ax, az = mx - fx * length / 2, mz - fz * length / 2
            for side in sides:
                pos = lead
                while True:
                    model = models[k % len(models)]
                    mi = info(model)
                    along, depth = mi["max"][0] - mi["min"][0], mi["max"][2] - mi["min"][2]
                    if pos + along > length:
                        break
                    c = pos + along / 2
                    x = ax + fx * c + fz * side * (setback + depth / 2)
                    z = az + fz * c - fx * side * (setback + depth / 2)
                    k += 1
                    if k % every == 0 and _clear(i, _outline(x, z, fx, fz, along, depth), setback - 1.5):
                        out.append(building("%s%d" % (prefix, len(out)), model, x, z, yaw - 90 * side))
                    pos += along + gap
    return out


def along_roads(i, spacing, lateral, which=None, clear=None):
    """(x, z, yaw) every `spacing` metres along the roads, `lateral` to the right (negative: left),
    where nothing else's road is nearer than `clear`."""
    out = []
    for road in roads.network(i):
        if which and not which(road.name):
            continue
        for (mx, _my, mz), yaw, _pitch, length in road.pieces():
            fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
            d = spacing / 2
            while d < length:
                x = mx + fx * (d - length / 2) + fz * lateral
                z = mz + fz * (d - length / 2) - fx * lateral
                if clear is None or roads.distance_to_roads(i, x, z)[0] >= clear:
                    out.append((x, z, yaw))
                d += spacing
    return out


def trees(prefix, species, points):
    return [building("%s%d" % (prefix, k), species[k % len(species)], x, z, (k * 47) % 360, solid=False)
            for k, (x, z) in enumerate(points)]


def props(prefix, model, points, yaw=0):
    return [obj("%s%d" % (prefix, k), comp("Renderer", model=model), position=[r(x), 0, r(z)],
                rotation=[0, yaw, 0] if yaw else None) for k, (x, z) in enumerate(points)]


# --- beyond the walls: cheap silhouettes to the horizon ---------------------------------------

def _ring(i, inset, spacing):
    """(x, z, yaw facing in) every `spacing` metres round the world's walls, `inset` outside them."""
    from .levels import world_box  # late: levels imports this module
    x0, z0, x1, z1 = world_box(i)
    x0, z0, x1, z1 = x0 - inset, z0 - inset, x1 + inset, z1 + inset
    out = []
    for (ax, az), (bx, bz), yaw in (((x0, z0), (x1, z0), 0), ((x1, z0), (x1, z1), -90),
                                    ((x1, z1), (x0, z1), 180), ((x0, z1), (x0, z0), 90)):
        n = max(1, int(math.hypot(bx - ax, bz - az) / spacing))
        for k in range(n):
            t = (k + 0.5) / n
            out.append((ax + (bx - ax) * t, az + (bz - az) * t, yaw))
    return out


def far_blocks(i, colours, low=14, high=46):
    """Rows of plain blocks outside the walls, so a town goes on past its last street: a dozen
    triangles each, merged with the other fixed shapes; the nearest row stands where a street
    would end."""
    out = []
    for row, (inset, spacing) in enumerate(((22, 26), (70, 38))):
        for k, (x, z, yaw) in enumerate(_ring(i, inset, spacing)):
            h = low + (high - low) * (((k * 7 + row * 3) % 11) / 10.0) * (1 + row * 0.2)
            w = 14 + (k * 5) % 9
            out.append(obj("FarBlock%d_%d" % (row, k), mesh("box", colours[(k + row) % len(colours)]),
                           position=[r(x), r(h / 2), r(z)], rotation=[0, yaw, 0] if yaw else None,
                           scale=[w, r(h), 16]))
    return out


def far_hills(i, colour, inset=150, spacing=140, height=36):
    """Low hills on the horizon all round: stretched spheres, a few hundred triangles each."""
    out = []
    for k, (x, z, yaw) in enumerate(_ring(i, inset, spacing)):
        h = height * (0.6 + 0.4 * ((k * 7) % 5) / 4)
        out.append(obj("Hill%d" % k, mesh("sphere", colour), position=[r(x), r(-h * 0.3), r(z)],
                       rotation=[0, yaw, 0] if yaw else None, scale=[spacing * 1.5, r(h), 90]))
    return out


def far_trees(i, species, inset=8, spacing=22):
    return [building("FarTree%d" % k, species[k % len(species)], x, z, (k * 47) % 360, solid=False)
            for k, (x, z, _yaw) in enumerate(_ring(i, inset, spacing))]


# --- the depot at each route's end, and the landmarks ----------------------------------------

def depot(i, colour="#8a949e"):
    """The bus depot past the finish: a shed with a sign, on the far side of the road's end."""
    route = roads.network(i)[0].points
    (ax, _ay, az), (bx, by, bz) = route[-2], route[-1]
    ln = math.hypot(bx - ax, bz - az)
    fx, fz = (bx - ax) / ln, (bz - az) / ln
    yaw = math.degrees(math.atan2(fx, fz))
    x, z = bx + fx * 22, bz + fz * 22
    return obj("Depot", position=[r(x), r(by), r(z)], rotation=[0, r(yaw), 0], children=[
        obj("Shed", mesh("box", colour), comp("BoxCollider", size=[1, 1, 1]), position=[0, 4, 6], scale=[30, 8, 14]),
        obj("Roof", mesh("box", "#4b535c"), position=[0, 8.2, 6], scale=[31, 0.4, 15]),
        obj("Doorway", mesh("box", "#2a2e33"), position=[0, 2.6, -1.05], scale=[8, 5, 0.1]),
        obj("Sign", mesh("box", "#1f5fbf"), position=[0, 9.4, -1], scale=[12, 1.8, 0.3]),
        obj("Yard", mesh("box", "#6d7278"), position=[0, 0.03, -6], scale=[30, 0.04, 12]),
    ])


def clock_tower(name, x, z):
    return obj(name, position=[x, 0, z], children=[
        obj("Shaft", mesh("box", "#b8a58a"), comp("BoxCollider", size=[1, 1, 1]), position=[0, 14, 0], scale=[5, 28, 5]),
        obj("Face", mesh("cylinder", "#f4f1e8"), position=[0, 24, -2.6], rotation=[90, 0, 0], scale=[3.4, 0.2, 3.4]),
        obj("Spire", mesh("capsule", "#5e3b2c"), position=[0, 31, 0], scale=[4, 8, 4]),
    ])


def lighthouse(name, x, z):
    return obj(name, position=[x, 0, z], children=[
        obj("Tower", mesh("cylinder", "#f4f4f4"), comp("BoxCollider", size=[1, 1, 1]), position=[0, 12, 0], scale=[5, 24, 5]),
        obj("Band", mesh("cylinder", "#c0392b"), position=[0, 16, 0], scale=[5.1, 4, 5.1]),
        obj("Lantern", mesh("cylinder", "#ffe9a0"), position=[0, 25.5, 0], scale=[3, 3, 3]),
        obj("Cap", mesh("sphere", "#c0392b"), position=[0, 27.5, 0], scale=[3.4, 2, 3.4]),
    ])


def church(name, x, z, yaw):
    return obj(name, position=[x, 0, z], rotation=[0, yaw, 0], children=[
        obj("Nave", mesh("box", "#d9d2c3"), comp("BoxCollider", size=[1, 1, 1]), position=[0, 5, 0], scale=[10, 10, 22]),
        obj("Roof", mesh("box", "#7b3b2c"), position=[0, 10.5, 0], scale=[10.6, 1, 22.6]),
        obj("Tower", mesh("box", "#d9d2c3"), position=[0, 10, -12], scale=[5, 20, 5]),
        obj("Spire", mesh("capsule", "#4f5a63"), position=[0, 24, -12], scale=[3.6, 9, 3.6]),
    ])


def tv_tower(name, x, z):
    return obj(name, position=[x, 0, z], children=[
        obj("Mast", mesh("cylinder", "#9aa3ad"), comp("BoxCollider", size=[1, 1, 1]), position=[0, 35, 0], scale=[3, 70, 3]),
        obj("Pod", mesh("sphere", "#ffd27a"), position=[0, 58, 0], scale=[10, 6, 10]),
        obj("Beacon", mesh("sphere", "#ff3b30"), position=[0, 71, 0], scale=[1.2, 1.2, 1.2]),
    ])


# --- the five places ----------------------------------------------------------------------------

SHOPS = ["shop_cafe", "shop_bakery", "shop_books", "shop_market"]
TOWN = ["shop_cafe", "hotel", "shop_bakery", "office_tower", "shop_books", "shop_market", "apartment_block"]


def town_centre(i):
    kids = []
    # Low shops along the route and the first cross street, the sky open above them; the
    # hotels, offices and flats stand along the side streets.
    main = lambda n: n in ("Route", "Street0")  # noqa: E731
    kids += frontage(i, "Shop", SHOPS, which=main, sides=(-1,), lead=12)
    kids += frontage(i, "EastShop", ["shop_market", "shop_cafe", "shop_bakery"], which=main, sides=(1,), lead=12)
    kids += frontage(i, "Side", TOWN, which=lambda n: n not in ("Route", "Street0"))
    # The square on the south-west corner of the first crossing: paving, trees, benches, a bin,
    # and the clock tower that gives the town centre its face.
    kids.append(obj("Square", mesh("box", "#b9ad98"), position=[-24, 0.03, 22], scale=[20, 0.04, 18]))
    kids += trees("SquareTree", ["tree_maple", "tree_elm"], [(-30, 16), (-18, 16), (-30, 28), (-18, 28)])
    kids += props("SquareBench", "bench", [(-24, 16), (-24, 28)])
    kids += props("SquareBin", "litter_bin", [(-15, 22)])
    kids.append(clock_tower("ClockTower", -24, 22))
    kids.append(depot(i))
    kids += far_blocks(i, ["#8c8f96", "#9b948a", "#7f8a92", "#a39a8f"], low=8, high=18)
    kids += far_hills(i, "#6f8f5e")
    return kids


HOUSES = ["house_small", "house_terrace", "house_small", "shop_cafe", "house_terrace"]


def houses(i):
    """The suburb's houses along every road, fronts to the road behind their gardens (the
    weather puts snow on their roofs)."""
    if i != 1:
        return []
    out = frontage(i, "House", HOUSES, gap=8, setback=20)
    return out


def suburb(i):
    kids = []
    # Front gardens: picket fences along the pavements, trees between the houses and behind.
    fences = along_roads(i, 18, 12.5, clear=11) + along_roads(i, 18, -12.5, clear=11)
    kids += [obj("Fence%d" % k, comp("Renderer", model="fence_picket"), position=[r(x), 0, r(z)],
                 rotation=[0, r((yaw + 90) % 360), 0]) for k, (x, z, yaw) in enumerate(fences)]
    gardens = along_roads(i, 20, 42, clear=34) + along_roads(i, 20, -42, clear=34)
    kids += trees("GardenTree", ["tree_oak", "tree_birch", "tree_maple"], [(x, z) for x, z, _ in gardens])
    verge = along_roads(i, 36, 9, clear=8.5) + along_roads(i, 36, -9, clear=8.5)
    kids += trees("VergeTree", ["tree_sycamore", "tree_birch"], [(x, z) for x, z, _ in verge[::2]])
    kids.append(church("Church", 60, 232, 90))
    kids.append(depot(i, "#9aa39a"))
    kids += far_trees(i, ["tree_oak", "tree_elm", "tree_birch"])
    kids += far_hills(i, "#5f8a4e")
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


def ship(name, z, hull):
    return obj(name, position=[58, 0, z], children=[
        obj("Hull", mesh("box", hull), position=[0, 2.5, 0], scale=[14, 5, 70]),
        obj("Deck", mesh("box", "#d8d8d8"), position=[0, 5.1, 0], scale=[13, 0.2, 68]),
        obj("Bridge", mesh("box", "#f4f4f4"), position=[0, 9, -26], scale=[12, 8, 10]),
        obj("Funnel", mesh("cylinder", "#222222"), position=[0, 15, -26], scale=[2.4, 6, 2.4])])


def harbour(i):
    kids = []
    # The quay runs beside the route's first stretch; the water lies east of it, out to the
    # horizon (past the walls: nothing drives there).
    z0, z1 = -260, 760
    kids.append(obj("Water", mesh("box", "#2b5f86"), position=[330, 0.03, r((z0 + z1) / 2)],
                    scale=[600, 0.04, z1 - z0 + 600]))
    kids.append(obj("QuayEdge", mesh("box", "#c9c9c4"), comp("BoxCollider", size=[1, 1, 1]),
                    position=[30, 0.4, r((z0 + z1) / 2)], scale=[0.8, 0.8, z1 - z0]))
    kids += props("QuayRail", "fence_rail", [(29.2, z) for z in range(-120, 690, 7)], yaw=90)
    kids += [crane("Crane%d" % k, 40, z) for k, z in enumerate(range(-90, 680, 110))]
    kids += [ship("Ship%d" % k, z, hull) for k, (z, hull) in enumerate(((-40, "#7a1f1f"), (260, "#1f3f7a"), (520, "#2f6b3a")))]
    kids.append(lighthouse("Lighthouse", 44, 730))
    # Containers stacked between the road and the quay, in yards along its length.
    colours = ["#c0392b", "#2e86c1", "#27ae60", "#e67e22", "#8e44ad", "#16a085"]
    k = 0
    for yard in range(-110, 640, 150):
        for row in range(3):
            for col in range(4):
                for lvl in range(1 + (row + col + yard // 150) % 3):
                    kids.append(container("Container%d" % k, 15 + row * 3.2, yard + col * 22,
                                          colours[(k * 5) % len(colours)], level=lvl))
                    k += 1
    # Warehouses along the landward side of every road.
    sheds = []
    for k, (x, z, yaw) in enumerate(along_roads(i, 36, -28, clear=26) + along_roads(i, 36, 28, which=lambda n: n != "Route", clear=26)):
        colour = ["#8d99a6", "#a5927d", "#7d8f8a", "#9b8f9e"][k % 4]
        sheds.append(obj("Warehouse%d" % k, position=[r(x), 0, r(z)], rotation=[0, r(yaw % 360), 0], children=[
            obj("Walls", mesh("box", colour), comp("BoxCollider", size=[1, 1, 1]), position=[0, 5, 0], scale=[28, 10, 30]),
            obj("Roof", mesh("box", "#5b6470"), position=[0, 10.3, 0], scale=[28.6, 0.6, 30.6])]))
    kids += sheds
    kids.append(depot(i, "#7d8f8a"))
    kids += far_blocks(i, ["#6f7780", "#8a7f70", "#5f6b70"], low=10, high=30)
    return kids


NIGHT = ["office_tower_night", "shop_cafe_night", "hotel_night", "shop_books_night", "apartment_block_night",
         "shop_bakery_night"]


def night_city(i):
    kids = []
    kids += frontage(i, "Block", NIGHT, gap=1)
    kids.append(tv_tower("TvTower", -130, 700))
    kids.append(depot(i, "#3c4450"))
    kids += far_blocks(i, ["#1c2330", "#232a36", "#2a2f3a"], low=20, high=60)
    # A lit skyline just past the walls: the city goes on, window after window.
    sky = ["office_tower_night", "apartment_block_night", "hotel_night"]
    kids += [building("Skyline%d" % k, sky[k % 3], x, z, yaw, solid=False)
             for k, (x, z, yaw) in enumerate(_ring(i, 12, 48))]
    return kids


BARRIER = 10.5  # the pass's crash barriers, metres from the road's middle: behind the pavement


def mountain_pass(i):
    from . import terrain  # late, as for the levels
    kids = [terrain.terrain_object(i)]
    # Crash barriers along both sides of the road, tilted with it: each side's line is the road's
    # middle moved out, so on the inside of a bend the pieces close up rather than cross it.
    route = roads.network(i)[0]
    for side in (-1, 1):
        line = roads.Road("Barrier", roads.offset(route.points, side * BARRIER))
        for k, ((mx, my, mz), yaw, pitch, length) in enumerate(line.pieces()):
            kids.append(obj("Barrier%s%d" % ("WE"[side > 0], k), mesh("box", "#b8bcc2"),
                            comp("BoxCollider", size=[1, 1, 1]), position=[r(mx), r(my + 0.7), r(mz)],
                            rotation=[r(pitch), r(yaw), 0], scale=[0.15, 0.5, r(length + 0.4)]))
    # Pines and rocks on the slopes, at the ground's height.
    pines = along_roads(i, 26, 16, clear=13) + along_roads(i, 34, -21, clear=13)
    kids += [building("Pine%d" % k, ["tree_pine", "tree_cedar"][k % 2], x, z, (k * 47) % 360, solid=False,
                      y=terrain.height(i, x, z) - 0.3) for k, (x, z, _yaw) in enumerate(pines)]
    rocks = along_roads(i, 70, 24, clear=16) + along_roads(i, 90, -30, clear=16)
    kids += [obj("Rock%d" % k, mesh("sphere", "#8b8680"), comp("SphereCollider", radius=0.5),
                 position=[r(x), r(terrain.height(i, x, z) + 0.5), r(z)], scale=[5 + k % 4, 3 + k % 3, 6])
             for k, (x, z, _yaw) in enumerate(rocks)]
    # The lodge at the saddle, and the depot past the finish.
    (ax, ay, az) = route.points[-1]
    kids.append(building("Lodge", "hotel", ax - 24, az - 30, 90, y=ay))
    kids.append(depot(i, "#7a6a58"))
    return kids


PLACES = [town_centre, suburb, harbour, night_city, mountain_pass]
PLACE_NAMES = ["Town centre", "Suburb", "Harbour", "City at night", "Mountain pass"]


AMBIENCE = ["town", "suburb", "harbour", "night", "pass"]


def level_objects(i):
    # The place's own sound, looped quietly under everything while the level is shown.
    ambience = obj("Ambience", comp("AudioSource", clip="sounds/ambience_%s.wav" % AMBIENCE[i], loop=True,
                                    playOnAwake=True, volume=0.6))
    return [obj("Place", children=PLACES[i](i) + [ambience])]
