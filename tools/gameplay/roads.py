"""The road network of each level: the one place that says where the roads run.

A level's roads are centre lines, each a polyline of (x, y, z) points with a width; the first road
is the route, the road the bus drives from its start to the finish, and the level's DrivePath runs
LANE metres to the right of its middle line. Corners are laid as arcs (junction corners tight,
country bends wide); the mountain pass climbs, every other place is flat.

Everything that follows the roads reads them from network(i): the road surfaces and kerbs
(levels.py), the scenery set back from them (places.py), the route's volumes along the drive path
(route.py), street lamps (lighting.py) and the wet look (world.py). Traffic can take its loops
from the same centre lines and lanes.
"""
import math

LANE = 2.0        # metres right of a road's middle line: the bus keeps to its lane
WIDTH = 9.0       # a road's width, kerb to kerb
JUNCTION_R = 12.0  # the turn at a street corner
BEND_R = 30.0     # a bend on the open road

# Per level: the route's corners (x, z) from a little behind the start to a little past the
# end, the start's distance along it, the side streets (corner lists) and the bend radius.
# Each start stands where the level's intro cameras look (the old start points).
LAYOUTS = [
    # 0 town centre: a grid of streets, four right-angle turns
    dict(route=[(0, -130), (0, 280), (300, 280), (300, 700), (-150, 700), (-150, 480)], start=50, end=-40,
         streets=[[(-110, 40), (110, 40)], [(-150, 280), (0, 280)], [(300, 280), (300, 120)],
                  [(300, 480), (420, 480)], [(-150, 700), (-150, 800)], [(40, 700), (40, 820)]],
         radius=JUNCTION_R),
    # 1 suburb: out of the depot yard, up a winding avenue
    dict(route=[(-100, 0), (0, 0), (0, 300), (160, 460), (160, 800), (-40, 1000), (-40, 1420)], start=40, end=-40,
         streets=[[(0, -120), (0, 0)], [(0, 150), (-120, 150)], [(160, 620), (290, 620)],
                  [(-40, 1180), (-170, 1180)]],
         radius=BEND_R),
    # 2 harbour: along the quay, then between the warehouses and up to the depot
    dict(route=[(0, -130), (0, 700), (-300, 700), (-300, 1200)], start=40, end=-40,
         streets=[[(-110, 40), (0, 40)], [(0, 380), (-140, 380)], [(-300, 700), (-300, 600)],
                  [(-300, 880), (-420, 880)]],
         radius=JUNCTION_R),
    # 3 the city at night: the avenue, two blocks west, up and across town
    dict(route=[(0, -140), (0, 500), (-260, 500), (-260, 900), (110, 900)], start=40, end=-40,
         streets=[[(-100, 40), (100, 40)], [(0, 260), (120, 260)], [(-260, 500), (-260, 380)],
                  [(-260, 700), (-380, 700)], [(-80, 900), (-80, 1000)]],
         radius=JUNCTION_R),
    # 4 mountain pass: the valley, then bends and hairpins up to the saddle
    dict(route=[(0, -110), (0, 150), (130, 300), (130, 650), (-70, 850), (-70, 1100), (90, 1280), (90, 1420)],
         start=40, end=-40, streets=[], radius=BEND_R),
]

# The pass: flat in the valley, then a steady grade up to the saddle.
PASS_LEVEL = 4
PASS_FLAT = 230.0   # metres of valley road from the route's first corner
PASS_GRADE = 0.055  # 5.5 % climb
PASS_EASE = 60.0    # metres over which the grade comes in and goes out


def _fillet(corners, radius, step_deg=10.0):
    """The corner list with each inner corner rounded by an arc; points (x, z)."""
    out = [corners[0]]
    for k in range(1, len(corners) - 1):
        (ax, az), (bx, bz), (cx, cz) = corners[k - 1], corners[k], corners[k + 1]
        u = (bx - ax, bz - az)
        v = (cx - bx, cz - bz)
        lu, lv = math.hypot(*u), math.hypot(*v)
        u, v = (u[0] / lu, u[1] / lu), (v[0] / lv, v[1] / lv)
        turn = math.atan2(u[0] * v[1] - u[1] * v[0], u[0] * v[0] + u[1] * v[1])
        r = min(radius, 0.45 * min(lu, lv) / max(math.tan(abs(turn) / 2), 1e-6))
        t = r * math.tan(abs(turn) / 2)
        p0 = (bx - u[0] * t, bz - u[1] * t)
        # The arc's middle lies to the left of the way (turn > 0) or to its right.
        sgn = 1 if turn > 0 else -1
        centre = (p0[0] - u[1] * r * sgn, p0[1] + u[0] * r * sgn)
        a0 = math.atan2(p0[1] - centre[1], p0[0] - centre[0])
        steps = max(2, int(math.ceil(abs(math.degrees(turn)) / step_deg)))
        out.append(p0)
        for s in range(1, steps):
            a = a0 + turn * s / steps
            out.append((centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)))
        out.append((bx + v[0] * t, bz + v[1] * t))
    out.append(corners[-1])
    return out


def _subdivide(pts, most):
    out = [pts[0]]
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        n = max(1, int(math.ceil(math.hypot(bx - ax, bz - az) / most)))
        out += [(ax + (bx - ax) * k / n, az + (bz - az) * k / n) for k in range(1, n + 1)]
    return out


def _lengths(pts):
    s = [0.0]
    for (ax, az), (bx, bz) in zip(pts, pts[1:]):
        s.append(s[-1] + math.hypot(bx - ax, bz - az))
    return s


def pass_height(s):
    """The pass road's height at s metres along its centre line (0 in the valley)."""
    def ramp(x):  # the integral of a grade that eases in over PASS_EASE
        if x <= 0:
            return 0.0
        if x < PASS_EASE:
            return PASS_GRADE * x * x / (2 * PASS_EASE)
        return PASS_GRADE * (x - PASS_EASE / 2)
    total = _lengths(_fillet(LAYOUTS[PASS_LEVEL]["route"], LAYOUTS[PASS_LEVEL]["radius"]))[-1]
    top = total - 60  # the saddle: level again where the route ends
    return ramp(s - PASS_FLAT) - ramp(s - top)


def _heights(i, pts):
    if i != PASS_LEVEL:
        return [0.0] * len(pts)
    return [pass_height(s) for s in _lengths(pts)]


class Road:
    """A centre line: points (x, y, z), width; `route` for the road the bus drives."""
    def __init__(self, name, pts, width=WIDTH, route=False):
        self.name, self.points, self.width, self.route = name, pts, width, route

    def pieces(self):
        """((x, y, z) of the middle, yaw, pitch, length) of each straight piece of surface."""
        out = []
        for (ax, ay, az), (bx, by, bz) in zip(self.points, self.points[1:]):
            flat = math.hypot(bx - ax, bz - az)
            if flat < 1e-6:
                continue
            yaw = math.degrees(math.atan2(bx - ax, bz - az))
            # A positive pitch lowers the +z end: climbing is negative.
            pitch = -math.degrees(math.atan2(by - ay, flat))
            out.append((((ax + bx) / 2, (ay + by) / 2, (az + bz) / 2), yaw, pitch, math.hypot(flat, by - ay)))
        return out

    def lanes(self):
        """Both lanes as point lists (x, y, z), each in its direction of travel, LANE off the middle."""
        fwd = offset(self.points, LANE)
        back = offset(list(reversed(self.points)), LANE)
        return [fwd, back]


def offset(pts, lateral):
    """The polyline (x, y, z) moved `lateral` metres to its right."""
    out = []
    n = len(pts)
    for k, (x, y, z) in enumerate(pts):
        a = pts[max(k - 1, 0)]
        b = pts[min(k + 1, n - 1)]
        dx, dz = b[0] - a[0], b[2] - a[2]
        ln = math.hypot(dx, dz) or 1
        fx, fz = dx / ln, dz / ln
        # Corners keep the lane's width: the offset grows as the way turns.
        scale = 1.0
        if 0 < k < n - 1:
            ux, uz = x - a[0], z - a[2]
            vx, vz = b[0] - x, b[2] - z
            lu, lv = math.hypot(ux, uz) or 1, math.hypot(vx, vz) or 1
            cos_half = math.sqrt(max((1 + (ux * vx + uz * vz) / (lu * lv)) / 2, 0.05))
            scale = 1 / cos_half
        out.append((x + fz * lateral * scale, y, z - fx * lateral * scale))
    return out


_cache = {}


def network(i):
    """Level i's roads: the route first, then the side streets."""
    if i not in _cache:
        lay = LAYOUTS[i]
        centre = _fillet(lay["route"], lay["radius"])
        if i == PASS_LEVEL:
            centre = _subdivide(centre, 16.0)  # short pieces follow the climb's curve
        ys = _heights(i, centre)
        roads = [Road("Route", [(x, y, z) for (x, z), y in zip(centre, ys)], route=True)]
        for k, street in enumerate(lay["streets"]):
            roads.append(Road("Street%d" % k, [(x, 0.0, z) for x, z in street]))
        _cache[i] = roads
    return _cache[i]


def drive_points(i):
    """The autopilot's way (x, y, z): in the lane, from the start to the route's end."""
    lay = LAYOUTS[i]
    lane = offset(network(i)[0].points, LANE)
    s = _lengths([(x, z) for x, _, z in lane])
    a, b = lay["start"], s[-1] + lay["end"]
    out = [_at(lane, s, a)]
    out += [p for p, sk in zip(lane, s) if a < sk < b]
    out.append(_at(lane, s, b))
    return out


def _at(pts, s, d):
    for k in range(len(pts) - 1):
        if s[k + 1] >= d:
            t = (d - s[k]) / ((s[k + 1] - s[k]) or 1)
            return tuple(pts[k][j] + (pts[k + 1][j] - pts[k][j]) * t for j in range(3))
    return pts[-1]


def distance_to_roads(i, x, z):
    """Metres from (x, z) to the nearest road's middle line, and that road's height there."""
    best, height = 1e9, 0.0
    for road in network(i):
        for (ax, ay, az), (bx, by, bz) in zip(road.points, road.points[1:]):
            dx, dz = bx - ax, bz - az
            l2 = dx * dx + dz * dz
            t = 0 if l2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / l2))
            d = math.hypot(ax + dx * t - x, az + dz * t - z)
            if d < best:
                best, height = d, ay + (by - ay) * t
    return best, height


def bounds(i, margin=0.0):
    """(x0, z0, x1, z1) round every road of level i."""
    xs = [p[0] for r in network(i) for p in r.points]
    zs = [p[2] for r in network(i) for p in r.points]
    return min(xs) - margin, min(zs) - margin, max(xs) + margin, max(zs) + margin
