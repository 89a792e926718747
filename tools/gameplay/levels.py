"""The five level places: ground, roads, houses, start positions and the autopilot's drive paths."""
import math

from models import scene as kit

from .common import obj, comp, mesh
from . import extras, places

# At most 9 m along the road, as the boxes they replace, so the roads and yards stay clear.
HOUSES = ["house_small", "shop_cafe", "shop_bakery", "house_terrace", "shop_books"]
TREES = ["oak", "birch", "maple", "pine", "sycamore", "elm", "cypress", "cedar", "palm", "acacia", "baobab"]

LEVEL_LOOK = [
    # ground colour, road colour, start position, start yaw
    # Every start is the first point of the level's drive path: in the lane, facing the route.
    ("#5f8f4e", "#4a4a4f", [2, 0.6, -80], 0),      # town centre: lawns between the streets
    ("#6a9a55", "#505056", [-60, 0.6, 0], 90),     # suburb: lawns; the start is in the depot yard
    ("#7b7f86", "#3f3f44", [2, 0.6, -90], 0),      # harbour: concrete
    ("#2f3a36", "#38383c", [2, 0.6, -100], 0),     # the city at night
    ("#6f7d4f", "#4d4b48", [2, 0.6, -70], 0),      # mountain pass: rough grass
]


LANE = 2  # metres right of a road's middle line: the bus keeps to its lane


def arc(cx, cz, r, a0, a1, steps=6):
    """Points on a circle about (cx, cz) from angle a0 to a1 (degrees, 0 = +x, 90 = +z)."""
    out = []
    for k in range(steps + 1):
        a = math.radians(a0 + (a1 - a0) * k / steps)
        out.append((cx + r * math.cos(a), cz + r * math.sin(a)))
    return out


# The way the autopilot drives each level (x, z), from its start position.
DRIVE_PATHS = [
    # up the main road, right onto the cross road
    [(LANE, -80)] + arc(LANE + 10, 40 - LANE - 10, 10, 180, 90) + [(80, 40 - LANE)],
    # from the yard onto the main road, left, and north over the crossing
    [(-60, 0)] + arc(-8, 10, 10, -90, 0) + [(LANE, 100)],
    # up the main road, left onto the cross road
    [(LANE, -90)] + arc(LANE - 10, 40 - 10 + LANE, 10, 0, 90) + [(-80, 40 + LANE)],
    # the whole main road
    [(LANE, -100), (LANE, 110)],
    # up the main road, right onto the cross road
    [(LANE, -70)] + arc(LANE + 10, 40 - LANE - 10, 10, 180, 90) + [(90, 40 - LANE)],
]


def drive_path(i):
    flat = []
    for x, z in DRIVE_PATHS[i]:
        flat += [round(x, 3), 0, round(z, 3)]
    return obj("DrivePath", comp("DrivePath", points=flat, cruiseKmh=30, bendKmh=15,
                                 **extras.merged("drive_path_fields", i)))


# Half the ground's width: walls stand there so no bus drives off the edge of the world.
WORLD_HALF = 200


def edges():
    h, t = 4, 1
    walls = [("North", [0, h / 2, WORLD_HALF], [2 * WORLD_HALF, h, t]),
             ("South", [0, h / 2, -WORLD_HALF], [2 * WORLD_HALF, h, t]),
             ("East", [WORLD_HALF, h / 2, 0], [t, h, 2 * WORLD_HALF]),
             ("West", [-WORLD_HALF, h / 2, 0], [t, h, 2 * WORLD_HALF])]
    return obj("Edges", children=[obj("Wall" + n, comp("BoxCollider", size=size), position=p)
                                  for n, p, size in walls])


def level_file(i):
    ground, road, start, yaw = LEVEL_LOOK[i]
    surface = lambda node: extras.dressed("surface", (i, node["name"]), node)  # noqa: E731
    children = [
        surface(obj("Ground", mesh("plane", ground), comp("BoxCollider", size=[1, 0.2, 1], center=[0, -0.1, 0]),
                    position=[0, 0, 0], scale=[400, 1, 400])),
    ]
    for name, x, z, sx, sz in places.roads(i):
        children.append(surface(obj(name, mesh("box", road), position=[x, 0.02, z], scale=[sx, 0.05, sz])))
    children += [obj("StartPosition", position=start, rotation=[0, yaw, 0]), drive_path(i)]
    if i == 1:
        # The suburb's houses and trees along its main road, fronts to the road (places.py
        # builds the rest of the suburb round them, and the other four places).
        houses = []
        for k in range(10):
            side = -1 if k % 2 == 0 else 1
            model = HOUSES[(k + i) % len(HOUSES)]
            depth = kit.info(model)["depth"]
            houses.append(surface(obj("House%d" % k, comp("Renderer", model=model),
                                      position=[side * (22 + depth / 2), 0, -100 + k * 22],
                                      rotation=[0, -90 * side, 0])))
        for k in range(6):
            side = 1 if k % 2 == 0 else -1
            houses.append(obj("Tree%d" % k, comp("Renderer", model="tree_" + TREES[(k + 2 * i) % len(TREES)]),
                              position=[side * 9, 0, -89 + k * 36], rotation=[0, k * 53 % 360, 0]))
        children.append(obj("Houses", children=houses))
    if i <= 2:
        # The route shown once the level starts: arrows painted on the lane of its drive path,
        # past the first leg's own chevrons.
        from .route import path_of
        path = path_of(i)
        at = [min(45 + k * 30, path.length - 10) for k in range(4)]
        arrows = [obj("Arrow%d" % k, kit.renderer("route_arrow"), position=path.pos(s, 0, 0.02),
                      rotation=path.rot(s)) for k, s in enumerate(at)]
        children.append(obj("Route", children=arrows, active=False))
    children.append(edges())
    children += extras.collect("level_objects", i)
    return {"objects": [obj("Level%d" % (i + 1), children=children, active=False)]}
