"""Route content of the gameplay scene (hooks: see extras.py): the tagged volumes of every level
(checkpoints, stops, gates, birds, finish, fail), the stops' passengers and placements, the
direction arrows, the doors and the stop camera.

Everything is laid by distance along each level's DrivePath (levels.DRIVE_PATHS), as a share of
the path's length, so the route follows the road when the roads change. A place on the route is
(s, lateral): metres along the path and metres to its right (the road's middle is LANE to the
left of the path).
"""
import math

from models import scene as kit

from .common import obj, comp, mesh, rect, image, text, button, GC
from . import levels, roads  # the level builders call this module's hooks: read it at call time

LANE = 2  # as levels.LANE: the path runs this far right of the road's middle

# --- the path as a curve ---------------------------------------------------------------------


class Path:
    """Distances are flat (x, z) metres, as the autopilot measures them; heights follow the points."""
    def __init__(self, points):
        self.p = [(x, z) for x, _y, z in points]
        self.y = [y for _x, y, _z in points]
        self.start = [0.0]
        for (ax, az), (bx, bz) in zip(self.p, self.p[1:]):
            self.start.append(self.start[-1] + math.hypot(bx - ax, bz - az))
        self.length = self.start[-1]

    def _seg(self, s):
        s = min(max(s, 0.0), self.length)
        i = 0
        while i + 2 < len(self.p) and self.start[i + 1] < s:
            i += 1
        return i, s

    def at(self, s, lateral=0.0):
        """(x, z, yaw) at s, moved `lateral` metres to the right; yaw in degrees about +y."""
        i, s = self._seg(s)
        (ax, az), (bx, bz) = self.p[i], self.p[i + 1]
        seg = self.start[i + 1] - self.start[i]
        k = (s - self.start[i]) / seg if seg > 0 else 0
        fx, fz = (bx - ax) / seg, (bz - az) / seg
        x, z = ax + (bx - ax) * k + fz * lateral, az + (bz - az) * k - fx * lateral
        return x, z, math.degrees(math.atan2(fx, fz))

    def height(self, s):
        i, s = self._seg(s)
        seg = self.start[i + 1] - self.start[i]
        k = (s - self.start[i]) / seg if seg > 0 else 0
        return self.y[i] + (self.y[i + 1] - self.y[i]) * k

    def pitch(self, s):
        """Degrees about the local x axis; a climb is negative (the +z end raised)."""
        a, b = max(s - 4, 0.0), min(s + 4, self.length)
        if b - a < 1e-6:
            return 0.0
        return -math.degrees(math.atan2(self.height(b) - self.height(a), b - a))

    def pos(self, s, lateral=0.0, y=0.0):
        x, z, _ = self.at(s, lateral)
        return [r(x), r(self.height(s) + y), r(z)]

    def rot(self, s):
        return [r(self.pitch(s)), r(self.at(s)[2]), 0]

    def nearest(self, x, z):
        """(s, distance) of the path's point nearest (x, z)."""
        best = (0.0, 1e9)
        for i in range(len(self.p) - 1):
            (ax, az), (bx, bz) = self.p[i], self.p[i + 1]
            dx, dz = bx - ax, bz - az
            l2 = dx * dx + dz * dz
            t = 0 if l2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / l2))
            d = math.hypot(ax + dx * t - x, az + dz * t - z)
            if d < best[1]:
                best = (self.start[i] + t * math.sqrt(l2), d)
        return best

    def straights(self):
        """(s0, s1) of each straight stretch longer than 20 m."""
        out = []
        for i in range(len(self.p) - 1):
            if self.start[i + 1] - self.start[i] > 20:
                out.append((self.start[i], self.start[i + 1]))
        return out


def r(v):
    return round(v, 3)


_paths = []


def path_of(i):
    if not _paths:
        assert levels.LANE == LANE
        _paths.extend(Path(levels.drive_points(i)) for i in range(5))
    return _paths[i]


def local_point(yaw, dx, dz):
    """A bus-frame offset (dx right, dz forward) turned into the world by yaw."""
    a = math.radians(yaw)
    return dx * math.cos(a) + dz * math.sin(a), -dx * math.sin(a) + dz * math.cos(a)


# --- the route of each level, in order --------------------------------------------------------
# (tag, share of the path's length). Stops are where the stop's volume begins, each on a straight
# clear of bends and side streets (the scene tool's roads decide where those are).
ROUTES = [
    [("cps", .10), ("Pick", .17), ("cps", .34), ("pat", .41), ("gate", .47), ("Pick2", .68),
     ("gate2", .74), ("cps", .79), ("Drop", .935), ("complete", .975)],
    [("cps", .14), ("Pick", .26), ("cps", .50), ("Drop", .72), ("cps", .84), ("complete", .965)],
    [("cps", .08), ("gate", .17), ("Pick", .27), ("cps", .45), ("Drop", .75), ("cps", .86),
     ("complete", .965)],
    [("cps", .10), ("Pick", .28), ("cps", .46), ("Drop", .66), ("cps", .82), ("complete", .965)],
    [("cps", .10), ("Pick", .20), ("cps", .42), ("Drop", .72), ("complete", .97)],
]


def events(i):
    return [(tag, path_of(i).length * share) for tag, share in ROUTES[i]]


def event_s(i, tag):
    return [s for t, s in events(i) if t == tag]


STOP_AHEAD = -5.5  # a stopped bus's middle against the start of the stop's volume (its nose
                   # meets the volume first)
DOOR_Z = 4.2      # the front door, metres ahead of the bus's middle
DOOR_X = 1.27     # and to its right
BUS_Y = 0.6       # a placed bus's height (it settles on its wheels)
SLOW_KMH = 8      # the autopilot's speed at a stop's volume

# Which D_arrows entry guides which leg: (level, index, shown from the start, legs it marks as
# (from-tag, occurrence)). The route's events switch them as the level's tables say.
ARROWS = [
    (0, 0, True, [("start", 0)]), (0, 1, False, [("Pick", 0)]), (0, 2, False, [("Pick2", 0)]),
    (0, 3, False, [("Drop", 0)]),
    (1, 4, True, [("start", 0)]), (1, 5, False, [("Pick", 0)]), (1, 6, False, [("Drop", 0)]),
    (2, 7, True, [("start", 0)]), (2, 8, False, [("gate", 0), ("Pick", 0)]),
    (2, 9, False, [("Drop", 0)]),
    (4, 10, True, [("start", 0)]), (4, 11, False, [("Pick", 0)]), (4, 12, False, [("Drop", 0)]),
    (3, 13, True, [("start", 0)]), (3, 14, False, [("Pick", 0)]), (3, 15, False, [("Drop", 0)]),
]

# pickPositions: level 0's two stops, then the stop of levels 1 to 4.
PLACEMENTS = [(0, "Pick"), (0, "Pick2"), (1, "Pick"), (2, "Pick"), (3, "Pick"), (4, "Pick")]

# pickPersons: (level, stop tag, first index, count); 10 and 11 are shared (see shared_riders).
RIDERS = [(0, "Pick", 0, 10), (0, "Pick2", 12, 1), (1, "Pick", 13, 10), (2, "Pick", 23, 10),
          (3, "Pick", 33, 10), (4, "Pick", 43, 10)]

# T_gates: (level, tag of the volume before it or None for a standing gate, share for None).
GATES = [(0, "gate"), (0, "gate2"), (1, None), (2, "gate")]
GATE_AHEAD = 8.0


def gate_s(i, tag):
    """Where along level i's drive path a gate stands (`tag` as in GATES)."""
    return event_s(i, tag)[0] + GATE_AHEAD if tag else path_of(i).length * 0.55


def closed_gates(i):
    """(x, z) on the drive path of each gate of level i that is closed until the bus opens it."""
    return [tuple(path_of(i).pos(gate_s(i, tag))[0::2]) for lvl, tag in GATES if lvl == i and tag]

COATS = ["#c0392b", "#2e86c1", "#27ae60", "#8e44ad", "#d35400", "#16a085", "#7f8c8d", "#f1c40f",
         "#e84393", "#34495e", "#a0522d", "#5d6d7e"]


# The passenger models, one per coat colour in turn.
PEOPLE = ["passenger_man", "passenger_woman", "passenger_heavy", "passenger_tall", "passenger_elder",
          "passenger_teen", "passenger_worker", "passenger_student"]


def passenger(name, position, coat, walks, path, relative=False, speed=1.4, rotation=None):
    """A standing person with a walk cycle behind each of `walks`; its path mover starts off."""
    p = kit.person(name, PEOPLE[COATS.index(coat) % len(PEOPLE)], [r(v) for v in position],
                   transitions=["Idle -> Walk: %s" % w for w in walks], walk_speed=round(speed / 1.4, 3),
                   extra_components=[comp("PathMover", points=[r(v) for p in path for v in p], speed=speed,
                                          relativeToParent=relative, hideAtEnd=True, enabled=False)])
    if rotation:
        p["rotation"] = rotation
    return p


# --- pieces of a level ------------------------------------------------------------------------


def checkpoint(path, k, s):
    """A checkpoint arch over the road: child 0 the look before, child 1 after passing."""
    def arch(name, colour, active):
        return obj(name, kit.renderer("route_checkpoint", tint=colour), position=[-LANE, 0, 0],
                   active=active)
    return obj("Checkpoint%d" % k,
               comp("BoxCollider", isTrigger=True, size=[10, 4, 2], center=[-LANE, 2, 0]),
               position=path.pos(s), rotation=path.rot(s), tag="cps",
               children=[arch("Before", "#ffd23f", True), arch("After", "#3fd26b", False)])


def stop_volume(path, tag, s):
    """The stop's volume with its bay painted on the road (both go when the stop is reached)."""
    return obj("Stop_%s" % tag,
               comp("BoxCollider", isTrigger=True, size=[7, 4, 3], center=[0, 2, 1.5]),
               position=path.pos(s), rotation=path.rot(s), tag=tag,
               children=[obj("Bay", kit.renderer("route_bus_bay"), position=[0, 0.02, STOP_AHEAD])])


def shelter(path, s):
    x, z, yaw = path.at(s + STOP_AHEAD, 6.8)
    # The shelter's open side faces the road (-x here); the stop's pole stands by the kerb ahead.
    return obj("Shelter", position=[r(x), r(path.height(s + STOP_AHEAD)), r(z)], rotation=[0, r(yaw), 0], children=[
        obj("Cover", kit.renderer("bus_shelter"), position=[0.2, 0, 0], rotation=[0, -90, 0]),
        obj("SignPost", kit.renderer("bus_stop_sign"), position=[-0.6, 0, 2.8], rotation=[0, -90, 0]),
    ])


def placement(path, s, name):
    return obj(name, position=path.pos(s + STOP_AHEAD, 0, BUS_Y), rotation=path.rot(s + STOP_AHEAD))


def riders(path, s, first, count, level):
    """Waiting passengers in two rows on the pavement; each walks to the door and goes in."""
    bus_s = s + STOP_AHEAD
    door_s = bus_s + DOOR_Z
    kids = []
    for k in range(count):
        row, col = k % 2, k // 2
        wait_s = door_s - 3 - col * 1.1 + row * 0.5
        wait = path.pos(wait_s, 4.4 + row * 0.9)
        kerb = path.pos(door_s, 2.6)
        door = path.pos(door_s, DOOR_X - 0.3)
        walks = ["pick2"] if count == 1 else ["pick"]
        kids.append(passenger("Rider%02d" % (first + k), wait, COATS[(first + k) % len(COATS)], walks,
                              [wait, path.pos(wait_s, 3.2), kerb, door],
                              rotation=[0, r(path.at(s)[2] - 90), 0]))
    return obj("Riders", children=kids)


def gate(path, s, k, opened=False):
    """A barrier across the road; its "gate" animation lifts the arm (the model's Arm node follows
    the Arm object, turning about its hinge)."""
    post = 3.0  # right of the road's edge; the arm reaches over to the far side
    return obj("Gate%d" % k,
               comp("Animator", defaultState="Open" if opened else "Closed",
                    transitions=["Closed -> Open: gate"]),
               comp("AnimTrack", clip="Open", target="Barrier/Arm", property="rotation",
                    keys=[0, 0, 0, 0, 1.2, 0, 0, -80]),
               position=path.pos(s), rotation=path.rot(s), children=[
                   obj("Barrier", kit.renderer("route_gate", tint="#555a60"), position=[post, 0, 0],
                       children=[obj("Arm")])])


def arrows(path, level, index, active, legs, evs):
    """Chevrons painted on the lane at the start of each leg they mark (on the road, where the
    chase camera never passes through them)."""
    kids = []
    for tag, nth in legs:
        if tag == "start":
            s0 = 10.0
        else:
            s0 = [s for t, s in evs if t == tag][nth] + 12
        for k in range(3):
            s = s0 + k * 7
            kids.append(obj("Chevron%d_%d" % (len(kids) // 3, k), kit.renderer("route_arrow"),
                            position=path.pos(s, 0, 0.02), rotation=path.rot(s)))
    return obj("Arrows%02d" % index, children=kids, active=active)


def junction_gaps(i, path, clear=16.0):
    """(s0, s1) stretches of the path where a side street meets it: no fail strip across them."""
    out = []
    for road in roads.network(i)[1:]:
        for (ax, _ay, az), (bx, _by, bz) in zip(road.points, road.points[1:]):
            n = max(1, int(math.hypot(bx - ax, bz - az) / 2))
            for k in range(n + 1):
                x, z = ax + (bx - ax) * k / n, az + (bz - az) * k / n
                s, d = path.nearest(x, z)
                if d < 10:
                    out.append((s - clear, s + clear))
    merged = []
    for a, b in sorted(out):
        if merged and a <= merged[-1][1]:
            merged[-1] = (merged[-1][0], max(merged[-1][1], b))
        else:
            merged.append((a, b))
    return merged


def fail_strips(path, gaps=()):
    """Fail volumes along both sides of each straight, off the road and the pavement, open where
    a side street joins."""
    out = []
    k = 0  # the strips' pairs, numbered along the way
    for s0, s1 in path.straights():
        pieces = [(s0 + 14, s1 - 14)]
        for g0, g1 in gaps:
            pieces = [q for a, b in pieces for q in ((a, min(b, g0)), (max(a, g1), b)) if q[1] > q[0]]
        for a, b in (p for p in pieces if p[1] - p[0] >= 10):
            mid, length = (a + b) / 2, b - a
            k += 1
            for side, lateral in (("Right", 9.0), ("Left", -LANE - 8.0)):
                out.append(obj("Fail%d%s" % (k - 1, side), mesh("box", "#c62828"),
                               comp("BoxCollider", isTrigger=True, size=[2.5, 12, 1], center=[0, 6, 0]),
                               position=path.pos(mid, lateral, 0.12), rotation=path.rot(mid),
                               scale=[0.4, 0.25, r(length)], tag="fail"))
    return out


def finish(path, level, s):
    x, z, yaw = path.at(s)
    return [
        obj("Finish", comp("BoxCollider", isTrigger=True, size=[10, 4, 2], center=[-LANE, 2, 0]),
            position=path.pos(s), rotation=path.rot(s), tag="complete", children=[
                obj("Banner", kit.renderer("route_finish"), position=[-LANE, 0, 0]),
            ]),
        obj("CompleteParking%d" % level, kit.renderer("route_parking_bay"), position=path.pos(s - 4, 0, 0.02),
            rotation=path.rot(s)),
        # Shown when the last passengers are off: the beacon over the finish.
        obj("CompleteBeacon%d" % level, mesh("cylinder", "#33ff77"), position=path.pos(s, -LANE, 9),
            scale=[1.2, 3, 1.2], active=False),
    ]


def birds(path, s):
    """Six birds on the roofs near the "pat" volume; each flies off along its path when it is met."""
    out = [obj("Wire", mesh("box", "#2b2b2b"), position=path.pos(s + 14, -9, 6.2),
               rotation=path.rot(s + 14), scale=[0.05, 0.05, 24])]
    for end in (2, 26):
        out.append(obj("Pole%d" % end, mesh("cylinder", "#6d5a45"), position=path.pos(s + end, -9, 3.2),
                       scale=[0.3, 6.4, 0.3]))
    for k in range(6):
        x, z, yaw = path.at(s + 6 + k * 3, -9)
        fx, fz = local_point(yaw, 1, 0)
        start = [x, 6.45, z]
        up = [x + fx * 6, 11 + k, z + fz * 6]
        ax, az = local_point(yaw, 30 + k * 4, 30 + k * 8)
        away = [x + ax, 24 + k * 2, z + az]
        out.append(kit.bird("Parrot%d" % k, ["bird_parrot_green", "bird_parrot_red", "bird_parrot_blue"][k % 3],
                            [r(v) for v in start], yaw=round(yaw, 3),
                            extra_components=[comp("PathMover", points=[r(v) for p in (start, up, away) for v in p],
                                                   speed=7, enabled=False)]))
    return out


def level_objects(i):
    path = path_of(i)
    evs = events(i)
    kids = []
    cps = 0
    for tag, s in evs:
        if tag == "cps":
            kids.append(checkpoint(path, cps, s))
            cps += 1
        elif tag in ("Pick", "Pick2", "Drop"):
            kids.append(stop_volume(path, tag, s))
            kids.append(obj("Shelter_" + tag, children=[shelter(path, s)]))
        elif tag in ("pat", "gate", "gate2"):
            kids.append(obj("Volume_" + tag,
                            comp("BoxCollider", isTrigger=True, size=[10, 4, 2], center=[-LANE, 2, 0]),
                            position=path.pos(s), rotation=path.rot(s), tag=tag))
        elif tag == "complete":
            kids += finish(path, i, s)
    for k, (lvl, tag) in enumerate(PLACEMENTS):
        if lvl == i:
            kids.append(placement(path, event_s(i, tag)[0], "PickPosition%d" % k))
    for lvl, tag, first, count in RIDERS:
        if lvl == i:
            kids.append(obj("Stop%sRiders" % tag, children=[riders(path, event_s(i, tag)[0], first, count, i)]))
    for k, (lvl, tag) in enumerate(GATES):
        if lvl == i:
            kids.append(gate(path, gate_s(i, tag), k, opened=tag is None))
    for lvl, index, active, legs in ARROWS:
        if lvl == i:
            kids.append(arrows(path, lvl, index, active, legs, evs))
    if i == 0:
        kids += birds(path, event_s(0, "pat")[0])
    kids += fail_strips(path, junction_gaps(i, path))
    return [obj("RouteEvents", children=kids)]


def drive_path_fields(i):
    slow = []
    for tag, s in events(i):
        if tag in ("Pick", "Pick2", "Drop"):
            slow += [r(s - 0.5), SLOW_KMH]
    return {"slowPoints": slow}


# --- the buses: doors, and the driven bus's place for the shared groups ------------------------


def bus_children(v):
    # The bus model's own door leaves, folding (or sliding) open on DoorOpen and shut on DoorClose.
    from .buses import doors
    return [doors(v, "Door")]


def bus_components(v):
    return [comp("Player", game=GC, music=GC, CPS="/Canvas/RouteHud/Score",
                 Comp_Level_Coins="/Canvas/Panels/CompletePanel/TotalCash",
                 Coins="/Canvas/Panels/CompletePanel/Cash", AudioListener="/RccCamera/Camera"),
            comp("GameManagerScore", scoreText="/Canvas/RouteHud/Counter",
                 levelCompletePanel="/Canvas/RouteHud/CounterPanel",
                 levelCompleteScoreText="/Canvas/RouteHud/CounterPanel/LevelScore",
                 totalScoreText="/Canvas/RouteHud/CounterPanel/TotalScore")]


def seated_riders(v):
    """Eight riders on aisle seats of bus v, two to a row over four rows from the front to the
    back, each at its seat's floor with the hips just behind the cushion's middle."""
    from .buses import ground_y, spec
    seats = kit.info(spec(v).name)["aisleSeats"]
    rows = sorted({z for _, _, z in seats if {x > 0 for x, _, z2 in seats if z2 == z} == {True, False}},
                  reverse=True)
    picked = [rows[round(i * (len(rows) - 1) / 3)] for i in range(4)]
    out = []
    for k in range(8):
        side = 1 if k % 2 == 0 else -1
        z = picked[k // 2]
        x, y = next((x, y) for x, y, z2 in seats if z2 == z and (x > 0) == (side > 0))
        # Their shadows would fall inside the bus's own.
        out.append(kit.person("Seated%d" % k, PEOPLE[(k + 3) % len(PEOPLE)],
                              [x, r(ground_y(v) + y), r(z - 0.05)], state="Sit", shadows=False))
    return out


def cabin():
    """The seated and the leaving passengers ride with whichever bus is driven; each bus has its
    own seated riders, on its own seats, shown with it."""
    groups = [obj("Bus%d" % v, children=seated_riders(v), active=v == 0) for v in range(4)]
    leaving = []
    for k in range(10):
        inside = [DOOR_X - 0.6, -0.42, DOOR_Z]
        step = [DOOR_X + 1.4, -0.42, DOOR_Z]
        out = [4.4 + (k % 3) * 0.5, -0.42, DOOR_Z - 1 - k * 0.5]
        away = [5.4 + (k % 3) * 0.4, -0.42, DOOR_Z - 3 - k * 0.8]
        leaving.append(passenger("Leaving%d" % k, inside, COATS[(k + 5) % len(COATS)], ["drop"],
                                 [inside, step, out, away], relative=True))
    return obj("BusCabin", comp("FollowShown", targets=["/Players/Bus%d" % v for v in range(4)]),
               *[comp("ShowWith", source="/Players/Bus%d" % v, target="/BusCabin/SitParent/Bus%d" % v)
                 for v in range(4)],
               children=[obj("SitParent", children=groups),
                         obj("DropParent", children=leaving, active=False)])


def shared_riders():
    """pickPersons[10] and [11] board at every level's main stop: they wait by the shown level's
    main-stop placement, in the placed bus's frame."""
    targets = ["/Levels/Level%d/RouteEvents/PickPosition%d" % (lvl + 1, k)
               for k, (lvl, tag) in enumerate(PLACEMENTS) if tag == "Pick"]
    y = -BUS_Y
    first = passenger("Rider10", [3.4, y, DOOR_Z + 1.6], COATS[10], ["pick2"],
                      [[3.4, y, DOOR_Z + 1.6], [2.6, y, DOOR_Z], [DOOR_X - 0.3, y, DOOR_Z]], relative=True)
    last = passenger("Rider11", [3.9, y, DOOR_Z - 0.6], COATS[11], ["pick"],
                     [[3.9, y, DOOR_Z - 0.6], [2.6, y, DOOR_Z], [DOOR_X - 0.3, y, DOOR_Z]], relative=True)
    return obj("MainStopRiders", comp("FollowShown", targets=targets), children=[first, last])


def stop_camera():
    """LevelCams[2]: rides with the driven bus and looks at its door; "playercam" swings it round."""
    # From ahead and to the right, over the shelter's roof line, closing in on the door.
    a = [0, 7, 5.5, 16]
    b = [6, 4.5, 4.5, 12]
    ra = [0, 17, -154, 0]
    rb = [6, 19, -158, 0]
    return obj("LevelCam2",
               comp("FollowShown", targets=["/Players/Bus%d" % v for v in range(4)]),
               comp("Animator", defaultState="Idle", transitions=["Idle -> Swing: playercam"]),
               comp("AnimTrack", clip="Swing", target="Lens", property="position", keys=a + b),
               comp("AnimTrack", clip="Swing", target="Lens", property="rotation", keys=ra + rb),
               children=[obj("Lens", comp("Camera", depth=2, fieldOfView=55), position=a[1:], rotation=ra[1:])],
               active=False)


def camera(i):
    return [stop_camera()] if i == 2 else []


def scene_objects():
    return [cabin(), shared_riders(),
            # The radio's source: the cockpit's MusicList plays through it, the finish pauses it.
            obj("Radio", comp("AudioSource", clip="sounds/music_level.wav", loop=True, volume=0.6))]


def hud_objects():
    # The pause control belongs to the driving controls, which a stop hides; while the stop view
    # is on, this one stands in its place so a player can still pause, restart or go home.
    stop_pause = button("StopPause", 1180, 20, 80, 60, "II", GC + ":pauseBtn", focusable=False)
    stop_pause["active"] = False
    # Left, below where the mirror views open.
    return [stop_pause, obj("RouteHud", rect(20, 170, 260, 90),
                            comp("ShowWith", source="/Cameras/LevelCam2", target="/Canvas/StopPause",
                                 unlessShown="/Canvas/Panels/LoadingPanel"), children=[
        obj("Back", rect(0, 0, 220, 64), image([0, 0, 0, 0.45])),
        obj("Label", rect(10, 4, 200, 24), text("Checkpoints", 18, align="left")),
        obj("Score", rect(10, 28, 200, 34), text("0", 28, color="#ffd23f", align="left")),
        # The stand-alone counter keeps its own text; the checkpoint score above says the same.
        obj("Counter", rect(0, 70, 220, 20), text("Score: 0", 16), active=False),
        obj("CounterPanel", rect(0, 90, 220, 60), image([0, 0, 0, 0.6]), children=[
            obj("LevelScore", rect(0, 0, 220, 30), text("", 16)),
            obj("TotalScore", rect(0, 30, 220, 30), text("", 16))], active=False),
    ])]


def controller_fields():
    placements = ["/Levels/Level%d/RouteEvents/PickPosition%d" % (lvl + 1, k)
                  for k, (lvl, tag) in enumerate(PLACEMENTS)]
    persons = [None] * 53
    for lvl, tag, first, count in RIDERS:
        for k in range(count):
            persons[first + k] = "/Levels/Level%d/RouteEvents/Stop%sRiders/Riders/Rider%02d" % (
                lvl + 1, tag, first + k)
    persons[10] = "/MainStopRiders/Rider10"
    persons[11] = "/MainStopRiders/Rider11"
    arrows = [None] * 16
    for lvl, index, active, legs in ARROWS:
        arrows[index] = "/Levels/Level%d/RouteEvents/Arrows%02d" % (lvl + 1, index)
    return {
        "pickPositions": placements,
        "pickPersons": persons,
        "dropPassengers": ["/BusCabin/DropParent/Leaving%d" % k for k in range(10)],
        "openDoors": ["/Players/Bus%d/Door" % v for v in range(4)],
        "closeDoors": ["/Players/Bus%d/Door" % v for v in range(4)],
        "CompleteParking": ["/Levels/Level%d/RouteEvents/CompleteParking%d" % (k + 1, k) for k in range(5)],
        "Comple_P": ["/Levels/Level%d/RouteEvents/CompleteBeacon%d" % (k + 1, k) for k in range(5)],
        "D_arrows": arrows,
        "T_gates": ["/Levels/Level%d/RouteEvents/Gate%d" % (lvl + 1, k) for k, (lvl, tag) in enumerate(GATES)],
        "goats": [],
        "parrots": ["/Levels/Level1/RouteEvents/Parrot%d" % k for k in range(6)],
        "sitParent": "/BusCabin/SitParent",
        "dropParent": "/BusCabin/DropParent",
        "raceBtnSprite": "/Canvas/RaceBtnSprite",
    }


def canvas_objects():
    # The driving overlay's start-line badge; every stop's end hides it.
    return [obj("RaceBtnSprite", rect(540, 20, 200, 40), image([0.9, 0.7, 0.1, 0.8]),
                children=[obj("Label", rect(0, 0, 200, 40), text("Route", 20, color="#2a1a00"))],
                active=False)]
