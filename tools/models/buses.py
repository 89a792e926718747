"""The four buses: city bus, double-decker, coach and minibus.

Frame: ground at y = 0, front towards +z, the door side is +x (the kerb side when driving on the
right). Every bus has the same named nodes, so scenes and clips address any of them alike:
  Body, Interior, Seats, DriverSeat, Dashboard, SteeringColumn/SteeringWheel (turns about its
  local z), WheelFL/FR/RL/RR (pivot at the hub, roll about local x, steer about local y),
  HeadlightL/R, IndicatorFL/FR/RL/RR, BrakeLightL/R (lamp lenses: shown while lit),
  door leaves (see DOORS; each pivots at its hinge, or slides for a sliding door)."""
from .geom import Mesh
from .kit import Kit

LAMPS = ["HeadlightL", "HeadlightR", "IndicatorFL", "IndicatorFR", "IndicatorRL", "IndicatorRR",
         "BrakeLightL", "BrakeLightR"]
WHEELS = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
CAB = ["Body", "Interior", "Seats", "DriverSeat", "Dashboard", "SteeringColumn", "SteeringWheel"]


class Spec:
    def __init__(self, name, **kw):
        self.name = name
        self.decks = 1
        self.length, self.width, self.height = 12.0, 2.5, 3.1
        self.skirt = 0.35          # body bottom above the ground
        self.floor = 0.45          # passenger floor
        self.belt = 1.15           # bottom of the side windows
        self.front_axle, self.rear_axle, self.half_track, self.radius = 3.2, -3.0, 1.05, 0.5
        self.doors = []            # (name, z of its middle, width, kind: fold | slide)
        self.paint, self.second, self.skirt_colour, self.roof = "#e2b714", "#2b2f36", "#2b2f36", "#f2f2f2"
        self.pillar = 1.45
        self.sign = "12 CENTRAL"
        self.seat_colour = "#2d4e8c"
        self.bonnet = 0            # a minibus's short bonnet in front of the windscreen
        self.__dict__.update(kw)


SPECS = [
    Spec("bus_city", doors=[("DoorFront", 4.75, 1.2, "fold"), ("DoorMiddle", 0.1, 1.3, "fold")],
         paint="#e8b417", second="#1f6fb2", roof="#e8b417", sign="12 CENTRAL"),
    Spec("bus_double", decks=2, height=4.3, doors=[("DoorFront", 4.75, 1.2, "fold"),
                                                   ("DoorMiddle", -0.2, 1.2, "fold")],
         paint="#c8262c", second="#f1e6c8", skirt_colour="#1d1d1f", roof="#c8262c",
         sign="24 OLD TOWN", seat_colour="#7a2b3a"),
    Spec("bus_coach", length=12.4, height=3.5, floor=1.2, belt=1.55, skirt=0.4,
         doors=[("DoorFront", 4.65, 1.0, "fold")], paint="#f4f5f7", second="#1c4fa0",
         skirt_colour="#3a3f48", roof="#f4f5f7", pillar=2.2, sign="X1 EXPRESS",
         seat_colour="#3b3f8f"),
    # A town minibus: flat front with its entrance ahead of the front axle, like the big buses
    # (the stops' passengers walk to the same place beside every bus), and a sliding door
    # further back.
    Spec("bus_mini", length=8.2, width=2.2, height=2.8, skirt=0.3, floor=0.5, belt=1.2,
         front_axle=2.2, rear_axle=-2.2, half_track=0.92, radius=0.4,
         doors=[("DoorFront", 3.45, 0.9, "fold"), ("DoorSide", -0.6, 1.2, "slide")],
         paint="#2e9a57", second="#f4f5f7", skirt_colour="#2b2f36", roof="#f4f5f7", pillar=1.3,
         sign="5 MARKET", seat_colour="#33485e"),
]


def door_leaves(spec):
    """Names of every door leaf of a bus, front door first."""
    out = []
    for name, _z, _w, kind in spec.doors:
        out += [name] if kind == "slide" else [name + "A", name + "B"]
    return out


def make_kit():
    kit = Kit("buses")
    a = kit.atlas

    def sign(text):
        def paint(cv, x, y, w, h):
            cv.fill(x, y, w, h, "#14110c")
            cv.text(x + (w - len(text) * 6 * 2 + 2) // 2, y + (h - 14) // 2, text, "#ffb02e", 2)
        return paint

    for s in SPECS:
        s.sign_uv = a.region("sign_" + s.name, 128, 20, sign(s.sign))

    def gauges(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#1b1d21")
        for k, cx in enumerate((x + 14, x + 42)):
            for yy in range(y + 4, y + 26):
                for xx in range(cx - 11, cx + 12):
                    if (xx - cx) ** 2 + (yy - y - 15) ** 2 <= 110:
                        cv.put(xx, yy, (235, 235, 230) if k == 0 else (220, 232, 240))
            cv.fill(cx - 1, y + 8, 2, 8, "#d23b2a")
        cv.fill(x + 60, y + 8, 20, 14, "#3b8fd9")
    dash_uv = a.region("gauges", 84, 30, gauges)

    def fabric(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#2d4e8c")
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                if (xx + yy) % 6 == 0 or (xx - yy) % 9 == 0:
                    cv.put(xx, yy, (232, 180, 40))
    fabric_uv = a.region("fabric", 16, 16, fabric)

    def grille(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#5a5f68")
        for yy in range(y + 2, y + h - 1, 4):
            cv.fill(x + 2, yy, w - 4, 2, "#474b53")
    grille_uv = a.region("grille", 32, 16, grille)

    for s in SPECS:
        build_bus(kit, s, dash_uv, fabric_uv, grille_uv)
    # Single wheels for scenes that place wheels as their own objects (the Vehicle's wheel objects).
    for label, r in (("wheel_bus", SPECS[0].radius), ("wheel_minibus", SPECS[3].radius)):
        m = kit.model(label, required=["Wheel"], kind="wheel")
        w = Mesh()
        wheel_mesh(kit, w, r, +1)
        m.node("Wheel", mesh=w)
    return kit


def wheel_mesh(kit, m, r, side):
    """A tyre about the origin, its axle along x; the hub cap faces `side` (+1 right, -1 left)."""
    c = kit.c
    with m.at(x=0.16, rz=90):
        m.cylinder(r, r, 0.32, "Matte", c("#1a1a1c"), seg=12, cap_uv=c("#2a2a2d"))
    with m.at(x=side * 0.16, rz=-90 * side):
        m.cylinder(r * 0.62, r * 0.5, 0.03, "Metal", c("#b9bec6"), seg=10)
        m.cylinder(r * 0.2, r * 0.12, 0.08, "Metal", c("#8a9099"), seg=6)


def build_bus(kit, s, dash_uv, fabric_uv, grille_uv):
    c = kit.c
    L, W, H = s.length, s.width, s.height
    hw, zf, zr = W / 2, L / 2, -L / 2
    t = 0.06  # wall thickness
    model = kit.model(s.name, required=CAB + WHEELS + LAMPS + door_leaves(s), kind="bus",
                      length=L, width=W, height=H, axles=[s.front_axle, s.rear_axle],
                      halfTrack=s.half_track, wheelRadius=s.radius, decks=s.decks,
                      doors=[d[0] for d in s.doors], doorLeaves=door_leaves(s),
                      frontDoorZ=s.doors[0][1],
                      # Where a seated driver's eyes are, for a driver's-seat camera.
                      driverEye=[round(-W / 2 + 0.65, 3), round(s.floor + 1.25, 3), round(L / 2 - s.bonnet - 1.3, 3)])
    body = Mesh()
    paint, second, skirt, roof = c(s.paint), c(s.second), c(s.skirt_colour), c(s.roof)
    dark = c("#353940")

    # Where the sides are open: wheel arches (both sides) and doors (right side).
    arch = s.radius + 0.08
    arches = [(z - arch, z + arch) for z in (s.front_axle, s.rear_axle)]
    door_spans = [(z - w / 2, z + w / 2) for _n, z, w, _k in s.doors]
    door_top = s.belt + (H - s.belt) * 0.62 if s.decks == 1 else 2.35
    z_front_body = zf - s.bonnet  # where the passenger box meets the bonnet

    def spans(lo, hi, holes):
        """[lo, hi] without the holes, as a list of (z0, z1)."""
        out, cur = [], lo
        for h0, h1 in sorted(holes):
            if h1 <= cur or h0 >= hi:
                continue
            if h0 > cur:
                out.append((cur, h0))
            cur = max(cur, h1)
        if cur < hi:
            out.append((cur, hi))
        return out

    window_bands = [(s.belt, s.belt + (H - s.belt) * 0.62)] if s.decks == 1 else \
        [(s.belt, 2.15), (2.75, H - 0.35)]
    for side in (-1, 1):
        x = side * (hw - t / 2)
        doors = door_spans if side > 0 else []
        # Skirt below the belt, broken by the arches and the doors.
        for z0, z1 in spans(zr, z_front_body, arches + doors):
            body.box(x, (s.skirt + s.belt) / 2, (z0 + z1) / 2, t, s.belt - s.skirt, z1 - z0, "Gloss", paint)
        for a0, a1 in arches:
            if side > 0 and any(d0 < a1 and d1 > a0 for d0, d1 in doors):
                continue
            top = s.radius * 2 + 0.12
            body.box(x, (top + s.belt) / 2, (a0 + a1) / 2, t, s.belt - top, a1 - a0, "Gloss", paint)
            body.box(x + side * 0.02, top, (a0 + a1) / 2, t, 0.06, a1 - a0 + 0.1, "Matte", dark)
        # A livery stripe along the skirt and the darker sill, both stopping at the wheel arches.
        for z0, z1 in spans(zr, z_front_body, arches + doors):
            body.box(x + side * 0.015, s.belt - 0.22, (z0 + z1) / 2, t, 0.16, z1 - z0, "Gloss", second)
            body.box(x + side * 0.012, s.skirt + 0.07, (z0 + z1) / 2, t, 0.14, z1 - z0, "Matte", skirt)
        if s.name == "bus_coach":
            # The coach's livery: two slanting bands sweeping up towards the back.
            xo = side * (hw + 0.004)
            for k, (col, off) in enumerate(((second, 0.0), (c("#f08a1c"), 1.3))):
                pts = [(-3.2 + off, s.belt - 0.02), (-1.0 + off, s.skirt + 0.3),
                       (0.2 + off, s.skirt + 0.3), (-2.0 + off, s.belt - 0.02)]
                pts = pts if side < 0 else list(reversed(pts))
                body.poly([(xo, y, z) for z, y in pts], "Gloss", col)
        # Window bands: glass with pillars; paint between and above.
        prev_top = s.belt
        for y0, y1 in window_bands:
            if y0 > prev_top:
                for z0, z1 in spans(zr, z_front_body, doors if y0 < door_top else []):
                    body.box(x, (prev_top + y0) / 2, (z0 + z1) / 2, t, y0 - prev_top, z1 - z0, "Gloss",
                             second if s.decks == 2 else paint)
            for z0, z1 in spans(zr + 0.25, z_front_body - 0.05, doors if y0 < door_top else []):
                body.box(x, (y0 + y1) / 2, (z0 + z1) / 2, t * 0.5, y1 - y0, z1 - z0, "Glass", c("#000000"))
                n = max(1, int((z1 - z0) / s.pillar))
                for k in range(n + 1):
                    pz = z0 + (z1 - z0) * k / n
                    body.box(x + side * 0.01, (y0 + y1) / 2, pz, t, y1 - y0, 0.09, "Gloss", dark)
            prev_top = y1
        # Above the doors on the door side, and the band up to the roof.
        if side > 0:
            for d0, d1 in doors:
                body.box(x, (door_top + window_bands[0][1]) / 2 if door_top < window_bands[0][1] else door_top,
                         (d0 + d1) / 2, t, max(0.05, window_bands[0][1] - door_top), d1 - d0, "Gloss", paint)
        body.box(x, (prev_top + H - 0.05) / 2, (zr + z_front_body) / 2, t, H - 0.05 - prev_top,
                 z_front_body - zr, "Gloss", paint)
        body.box(x, prev_top + 0.02, (zr + z_front_body) / 2, t * 1.4, 0.05, z_front_body - zr, "Matte", dark)
        # Rear corner panels beside the rear window band.
        body.box(x, (s.belt + prev_top) / 2, zr + 0.12, t, prev_top - s.belt, 0.24, "Gloss", paint)
    # The roof, with an air-conditioning pod on the single-deckers.
    body.box(0, H - 0.04, (zr + z_front_body) / 2, W, 0.08, z_front_body - zr, "Gloss", roof)
    if s.decks == 1 and s.name != "bus_mini":
        body.box(0, H + 0.12, L * 0.15, W * 0.6, 0.24, 2.4, "Matte", c("#d9dcdf"))
    # Inside: floor (and the upper deck's), ceiling, the rear wall.
    inner = Mesh()
    inner.box(0, s.floor - 0.03, (zr + z_front_body) / 2, W - 2 * t, 0.06, z_front_body - zr, "Matte", c("#3c4047"))
    inner.box(0, H - 0.11, (zr + z_front_body) / 2, W - 2 * t, 0.04, z_front_body - zr, "Matte", c("#e6e6e2"))
    if s.decks == 2:
        inner.box(0, 2.45, (zr + z_front_body) / 2, W - 2 * t, 0.1, z_front_body - zr, "Matte", c("#3c4047"))
        inner.box(hw - 0.55, 1.45, zr + 1.6, 0.9, 0.08, 2.6, "Matte", c("#5b6069"))  # the stairs' flight
    # Rear: panel, rear window, engine grille, lamps' housings.
    rear_win = (H - 0.95, H - 0.35) if s.decks == 1 else (H - 1.2, H - 0.45)
    body.box(0, (s.skirt + rear_win[0]) / 2, zr + t / 2, W, rear_win[0] - s.skirt, t, "Gloss", paint,
             faces={"-z": paint})
    body.box(0, (rear_win[0] + rear_win[1]) / 2, zr + t / 4, W - 0.3, rear_win[1] - rear_win[0], t / 2, "Glass", c("#000000"))
    body.box(0, (rear_win[1] + H) / 2, zr + t / 2, W, H - rear_win[1], t, "Gloss", paint)
    for side in (-1, 1):
        body.box(side * (hw - 0.075), (rear_win[0] + rear_win[1]) / 2, zr + t / 2, 0.15,
                 rear_win[1] - rear_win[0], t, "Gloss", paint)
        body.box(side * (hw - 0.16), 0.95, zr - 0.01, 0.22, 0.5, 0.03, "Matte", c("#5a1712"))
    body.box(0, 0.95, zr - 0.02, W * 0.5, 0.45, 0.03, "Matte", grille_uv, faces={"-z": grille_uv})
    body.box(0, s.skirt + 0.1, zr - 0.05, W + 0.04, 0.2, 0.1, "Matte", c("#3a3d43"))
    if s.decks == 2:
        body.box(0, 2.45, zr - 0.02, W, 0.25, 0.03, "Gloss", second)

    # Front: bonnet (minibus), lower panel with grille and headlamp housings, windscreen, sign.
    screen_lo = s.belt - 0.15 if s.bonnet == 0 else s.belt - 0.05
    screen_hi = (H - 0.45) if s.decks == 1 else 2.2
    if s.bonnet:
        hood_y = s.belt - 0.05
        body.box(0, (s.skirt + hood_y) / 2, zf - s.bonnet / 2, W - 0.02, hood_y - s.skirt, s.bonnet, "Gloss", paint,
                 faces={"+y": paint, "-y": None})
        for side in (-1, 1):
            body.box(side * (hw - t / 2), (s.skirt + hood_y) / 2, zf - s.bonnet / 2, t, hood_y - s.skirt,
                     s.bonnet, "Gloss", paint)
    zs = z_front_body
    body.box(0, (s.skirt + screen_lo) / 2, zs - t / 2 if not s.bonnet else zs + t, W, screen_lo - s.skirt, t,
             "Gloss", paint)
    fz = zf  # the lamps and grille sit on the very front
    body.box(0, s.skirt + 0.28, fz + 0.01, W * 0.55, 0.3, 0.03, "Matte", grille_uv, faces={"+z": grille_uv})
    body.box(0, s.skirt + 0.08, fz + 0.04, W + 0.04, 0.18, 0.1, "Matte", c("#3a3d43"))
    for side in (-1, 1):
        body.box(side * (hw - 0.3), s.skirt + 0.45, fz + 0.005, 0.42, 0.22, 0.03, "Matte", c("#4b5058"))
    body.box(0, (screen_lo + screen_hi) / 2, zs - t / 4, W - 0.12, screen_hi - screen_lo, t / 2, "Glass", c("#000000"))
    for side in (-1, 1):
        body.box(side * (hw - 0.05), (screen_lo + screen_hi) / 2, zs - t / 2, 0.1, screen_hi - screen_lo, t, "Gloss", dark)
    body.box(0, screen_hi + 0.02, zs - t / 2, W, 0.05, t, "Gloss", dark)
    sign_lo = screen_hi + 0.05
    sign_hi = sign_lo + 0.28
    body.box(0, (screen_hi + H) / 2, zs - t / 2, W, H - screen_hi, t, "Gloss", paint if s.decks == 1 else second)
    body.box(0, (sign_lo + sign_hi) / 2, zs + 0.005, W * 0.78, sign_hi - sign_lo, 0.02, "Sign", s.sign_uv,
             faces={"+z": s.sign_uv})
    if s.decks == 2:
        # Upper deck front windows and the band that parts the decks.
        body.box(0, (2.75 + H - 0.35) / 2, zs - t / 4, W - 0.12, H - 0.35 - 2.75, t / 2, "Glass", c("#000000"))
        body.box(0, (sign_hi + 2.75) / 2, zs - t / 2, W, 2.75 - sign_hi, t, "Gloss", second)
        body.box(0, H - 0.17, zs - t / 2, W, 0.34, t, "Gloss", paint)
    # Mirrors on arms at the front corners.
    for side in (-1, 1):
        body.box(side * (hw + 0.18), screen_hi - 0.1, zs - 0.2, 0.36, 0.04, 0.04, "Matte", dark)
        body.box(side * (hw + 0.36), screen_hi - 0.35, zs - 0.22, 0.06, 0.45, 0.22, "Matte", dark)
    bn = model.node("Body", mesh=body)

    # The cab: driver's seat behind the wheel on the left, the dashboard across the front.
    cab_z = zs - 0.35
    dash = Mesh()
    dash.box(0, s.floor + 0.75 if not s.bonnet else screen_lo - 0.12, cab_z, W - 0.2, 0.22, 0.55, "Matte",
             c("#26292e"))
    dash.box(-hw + 0.65, (s.floor + 0.86) if not s.bonnet else screen_lo - 0.01, cab_z - 0.05, 0.5, 0.02, 0.25,
             "Sign", dash_uv, faces={"+y": dash_uv})
    dash_top = (s.floor + 0.86) if not s.bonnet else screen_lo - 0.01
    bn.add("Dashboard", mesh=dash)
    col = bn.add("SteeringColumn", position=(-hw + 0.65, dash_top + 0.05, cab_z - 0.45), rotation=(-55, 0, 0))
    wheel = Mesh()
    wheel.ring(0.24, 0.04, "Matte", c("#15171a"), seg=12)
    wheel.box(0, 0, 0, 0.44, 0.04, 0.03, "Matte", c("#15171a"))
    wheel.box(0, -0.1, 0, 0.04, 0.2, 0.03, "Matte", c("#15171a"))
    wheel.box(0, 0, 0.02, 0.1, 0.1, 0.04, "Matte", c("#3a3e45"))
    col.add("SteeringWheel", mesh=wheel)
    colm = Mesh()
    with colm.at(rx=90):
        colm.cylinder(0.035, 0.035, 0.5, "Matte", c("#15171a"), seg=6)
    col.add("Column", mesh=colm)
    ds = Mesh()
    seat(ds, kit, 0, 0, c("#1d2024"), big=True)
    bn.add("DriverSeat", position=(-hw + 0.65, s.floor, cab_z - 1.05), mesh=ds)
    # Behind the top of the windscreen: the destination sign's box and the cab's grey lining up
    # to the roof, which frame the driver's view.
    inner.box(0, (screen_hi - 0.25 + H - 0.1) / 2, zs - 0.14, W - 2 * t, H - 0.1 - screen_hi + 0.25, 0.16,
              "Matte", c("#565b63"))
    # A screen behind the driver.
    inner.box(-hw + 0.65, s.floor + 0.6, cab_z - 1.45, 0.9, 1.2, 0.04, "Matte", c("#aab2bb"))
    bn.add("Interior", mesh=inner)

    # Passenger seats in pairs along both sides, leaving the doors and the cab clear.
    seats = Mesh()
    fab = fabric_uv if s.seat_colour == "#2d4e8c" else c(s.seat_colour)
    decks = [s.floor] if s.decks == 1 else [s.floor, 2.5]
    aisle = []
    for deck, fy in enumerate(decks):
        z = zs - (1.9 if deck == 0 else 0.6)
        while z > zr + 0.7:
            for side in (-1, 1):
                if side > 0 and any(d0 - 0.4 < z < d1 + 0.3 for d0, d1 in door_spans) and deck == 0:
                    continue
                if deck == 1 and side > 0 and z < zr + 3.2:
                    continue  # the stairwell
                if deck == 0 and s.decks == 2 and side > 0 and z < zr + 3.0:
                    continue
                for k in (0, 1):
                    seat(seats, kit, side * (hw - 0.35 - k * 0.46), z, fab, y=fy)
                    if deck == 0 and k == 1:
                        aisle.append([round(side * (hw - 0.81), 3), round(fy, 3), round(z, 3)])
            z -= 0.82
    bn.add("Seats", mesh=seats)
    # The lower deck's aisle seats, front to back: where scenes sit riders (x, floor, z of the
    # cushion's middle; the model's frame).
    model.info["aisleSeats"] = aisle

    # Wheels at their hubs.
    for name, (x, z) in zip(WHEELS, [(-s.half_track, s.front_axle), (s.half_track, s.front_axle),
                                     (-s.half_track, s.rear_axle), (s.half_track, s.rear_axle)]):
        w = Mesh()
        wheel_mesh(kit, w, s.radius, 1 if x > 0 else -1)
        model.node(name, position=(x, s.radius, z), mesh=w)

    # Lamps: lenses just proud of their housings.
    def lamp(name, mat, x, y, z, sx, sy):
        m = Mesh()
        m.box(0, 0, 0, sx, sy, 0.03, mat, c("#ffffff"))
        bn.add(name, position=(x, y, z), mesh=m)
    hy = s.skirt + 0.45
    lamp("HeadlightL", "LampWhite", -(hw - 0.3), hy, fz + 0.025, 0.38, 0.18)
    lamp("HeadlightR", "LampWhite", hw - 0.3, hy, fz + 0.025, 0.38, 0.18)
    lamp("IndicatorFL", "LampAmber", -(hw - 0.06), hy, fz + 0.02, 0.1, 0.18)
    lamp("IndicatorFR", "LampAmber", hw - 0.06, hy, fz + 0.02, 0.1, 0.18)
    lamp("IndicatorRL", "LampAmber", -(hw - 0.16), 1.1, zr - 0.035, 0.2, 0.14)
    lamp("IndicatorRR", "LampAmber", hw - 0.16, 1.1, zr - 0.035, 0.2, 0.14)
    lamp("BrakeLightL", "LampRed", -(hw - 0.16), 0.85, zr - 0.035, 0.2, 0.2)
    lamp("BrakeLightR", "LampRed", hw - 0.16, 0.85, zr - 0.035, 0.2, 0.2)

    # Doors: two leaves per opening, each hinged at its outer edge, folding inwards; a minibus's
    # side door slides back along the body.
    for name, zc, w, kind in s.doors:
        x = hw - t / 2
        h = door_top - s.skirt - 0.05
        if kind == "slide":
            m = Mesh()
            door_leaf(m, kit, s, w, h, +1, paint)
            bn.add(name, position=(x + 0.005, s.skirt + 0.02, zc), mesh=m)
            continue
        for leaf, hinge, direction in (("A", zc + w / 2, -1), ("B", zc - w / 2, +1)):
            m = Mesh()
            with m.at(z=direction * w / 4):
                door_leaf(m, kit, s, w / 2 - 0.02, h, direction, paint)
            bn.add(name + leaf, position=(x, s.skirt + 0.02, hinge), mesh=m)
    return model


def door_leaf(m, kit, s, w, h, direction, paint):
    """A leaf standing on its bottom edge, centred on z = 0 of the current frame: a frame in the
    bus's colour around a tall glass pane."""
    c = kit.c
    f = 0.07
    m.box(0, h / 2, 0, 0.05, h, f, "Gloss", paint, faces={})
    m.box(0, h / 2, w / 2 - f / 2, 0.05, h, f, "Gloss", c("#23262b"))
    m.box(0, h / 2, -w / 2 + f / 2, 0.05, h, f, "Gloss", c("#23262b"))
    m.box(0, f / 2, 0, 0.05, f * 2, w, "Gloss", paint)
    m.box(0, h - f / 2, 0, 0.05, f, w, "Gloss", c("#23262b"))
    m.box(0, h * 0.55, 0, 0.02, h - 3 * f, w - 2 * f, "Glass", c("#000000"))


def seat(m, kit, x, z, uv, y=0.45, big=False):
    """A seat facing +z with its cushion's front edge near z; origin at floor level y."""
    w = 0.5 if big else 0.42
    c = kit.c
    m.box(x, y + 0.42, z, w, 0.1, 0.44, "Matte", uv, faces={"-y": None})
    m.box(x, y + 0.75, z - 0.22, w, 0.62 if big else 0.56, 0.08, "Matte", uv)
    m.box(x, y + 0.2, z, 0.06, 0.36, 0.3, "Metal", c("#8a9099"), faces={"+y": None, "-y": None})
