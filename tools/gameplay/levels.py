"""The five level places: ground, roads, houses, start positions and the autopilot's drive paths."""
import math

from models import scene as kit

from .common import obj, comp, mesh
from . import extras, places, roads

LEVEL_LOOK = [
    # ground colour, road colour; every start is the first point of the level's drive path: in
    # the lane, facing the route (roads.py lays the roads and the way).
    ("#5f8f4e", "#4a4a4f"),  # town centre: lawns between the streets
    ("#6a9a55", "#505056"),  # suburb: lawns; the start is in the depot yard
    ("#7b7f86", "#3f3f44"),  # harbour: concrete
    ("#2f3a36", "#38383c"),  # the city at night
    ("#6f7d4f", "#4d4b48"),  # mountain pass: the valley's rough grass
]


LANE = roads.LANE
BUS_Y = 0.6  # a placed bus's height above the road (it settles on its wheels)


def drive_points(i):
    return roads.drive_points(i)


def start_pose(i):
    """The level's start: the drive path's first point, facing along it."""
    (ax, ay, az), (bx, _by, bz) = drive_points(i)[:2]
    return [round(ax, 3), round(ay + BUS_Y, 3), round(az, 3)], round(math.degrees(math.atan2(bx - ax, bz - az)), 2)


def drive_path(i):
    flat = []
    for x, y, z in drive_points(i):
        flat += [round(x, 3), round(y, 3), round(z, 3)]
    return obj("DrivePath", comp("DrivePath", points=flat, cruiseKmh=30, bendKmh=15,
                                 **extras.merged("drive_path_fields", i)))


# Walls stand this far beyond the outermost roads so no bus drives off the edge of the world;
# the ground reaches on past them, under the far scenery.
WALL_MARGIN = 70
GROUND_MARGIN = 420


def world_box(i):
    """(x0, z0, x1, z1) inside the walls."""
    return roads.bounds(i, WALL_MARGIN)


def edges(i):
    x0, z0, x1, z1 = world_box(i)
    cx, cz, w, d = (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0
    h, t = 4, 1
    walls = [("North", [cx, h / 2, z1], [w + t, h, t]),
             ("South", [cx, h / 2, z0], [w + t, h, t]),
             ("East", [x1, h / 2, cz], [t, h, d + t]),
             ("West", [x0, h / 2, cz], [t, h, d + t])]
    return obj("Edges", children=[obj("Wall" + n, comp("BoxCollider", size=size), position=[r(v) for v in p])
                                  for n, p, size in walls])


def r(v):
    return round(v, 3)


def road_surfaces(i, surface):
    """One box per straight piece of every road; the pass's pieces are solid (the bus drives on
    them up the slope, above the valley floor's ground)."""
    _ground, colour = LEVEL_LOOK[i]
    kids = []
    for road in roads.network(i):
        for (x, y, z), yaw, pitch, length in road.pieces():
            comps = [mesh("box", colour)]
            if i == roads.PASS_LEVEL:
                # A metre deep below the surface (in the piece's scaled frame: 0.05 m a unit).
                comps.append(comp("BoxCollider", size=[1, 20, 1], center=[0, -9.5, 0]))
            kids.append(surface(obj("Road%d" % len(kids), *comps, position=[r(x), r(y + 0.02), r(z)],
                                    rotation=[r(pitch), r(yaw), 0] if pitch else [0, r(yaw), 0],
                                    scale=[road.width, 0.05, r(length + 0.3)])))
    return obj("Roads", children=kids)


def level_file(i):
    ground, _road = LEVEL_LOOK[i]
    start, yaw = start_pose(i)
    surface = lambda node: extras.dressed("surface", (i, node["name"]), node)  # noqa: E731
    x0, z0, x1, z1 = roads.bounds(i, GROUND_MARGIN)
    children = [
        surface(obj("Ground", mesh("plane", ground), comp("BoxCollider", size=[1, 0.2, 1], center=[0, -0.1, 0]),
                    position=[r((x0 + x1) / 2), 0, r((z0 + z1) / 2)], scale=[r(x1 - x0), 1, r(z1 - z0)])),
        road_surfaces(i, surface),
        obj("StartPosition", position=start, rotation=[0, yaw, 0]),
        drive_path(i),
    ]
    houses = places.houses(i)
    if houses:
        children.append(obj("Houses", children=[surface(h) for h in houses]))
    if i <= 2:
        # The route shown once the level starts: arrows painted on the lane of its drive path,
        # past the first leg's own chevrons.
        from .route import path_of
        path = path_of(i)
        at = [min(45 + k * 30, path.length - 10) for k in range(4)]
        arrows = [obj("Arrow%d" % k, kit.renderer("route_arrow"), position=path.pos(s, 0, 0.02),
                      rotation=path.rot(s)) for k, s in enumerate(at)]
        children.append(obj("Route", children=arrows, active=False))
    children.append(edges(i))
    children += extras.collect("level_objects", i)
    return {"objects": [obj("Level%d" % (i + 1), children=children, active=False)]}
