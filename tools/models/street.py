"""Street furniture and parked cars: bus shelters with signs, a bus-stop pole, street lamps,
traffic lights, benches, fences, bins and three cars in several colours.

Everything stands on y = 0 facing +z (a shelter's open side, a bench's seat, a lamp's arm).
Named nodes: a lamp's Lamp (its glowing head, shown at night); a traffic light's Red, Amber and
Green (lenses shown while lit); a shelter's Sign; a car's wheels and lamps as on the buses."""
from . import route_props
from .geom import Mesh
from .kit import Kit

CARS = [
    # name, length, width, height, cabin (start, end as fractions), colours
    ("car_sedan", 4.5, 1.8, 1.45, (0.28, 0.72), ["#b8262f", "#2c5fa8", "#d7d9dc", "#2d2f33"]),
    ("car_hatch", 3.9, 1.75, 1.5, (0.2, 0.78), ["#f2c230", "#3c8d4f", "#f4f4f2", "#7a2f8c"]),
    ("car_van", 4.9, 1.95, 1.95, (0.12, 0.95), ["#f4f4f2", "#1f5e9e", "#9a9da3"]),
]
CAR_WHEELS = ["WheelFL", "WheelFR", "WheelRL", "WheelRR"]
CAR_NODES = ["Body"] + CAR_WHEELS + ["HeadlightL", "HeadlightR", "BrakeLightL", "BrakeLightR"]
CAR_WHEEL_RADIUS = 0.33
CAR_AXLES = (0.85, 0.8)  # metres from the nose to the front axle, from the tail to the rear one


def car_wheelbase(length):
    return length - CAR_AXLES[0] - CAR_AXLES[1]


def make_kit():
    kit = Kit("street")
    a = kit.atlas

    def stop_sign(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#1e5fb4")
        cv.fill(x + 2, y + 2, w - 4, h - 4, "#f4f4f2")
        cv.fill(x + 4, y + 4, w - 8, h - 8, "#1e5fb4")
        cv.text(x + (w - 18 * 2 + 2) // 2 + 1, y + 8, "BUS", "#ffffff", 2)
        cv.text(x + (w - 24 * 2 + 2) // 2 + 1, y + 26, "STOP", "#f2c230", 2)
    kit.sign_uv = a.region("bus_stop", 64, 44, stop_sign)

    def timetable(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#f4f4f2")
        cv.fill(x, y, w, 6, "#1e5fb4")
        for k in range(6):
            cv.fill(x + 3, y + 10 + k * 5, w - 6 - (k % 3) * 5, 2, "#555a60")
    kit.table_uv = a.region("timetable", 24, 42, timetable)

    def poster(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#1d2b4a")
        for yy in range(y, y + h):
            cv.fill(x, yy, w, 1, (29 + (yy - y) * 3, 43 + (yy - y), 74))
        cv.fill(x + 8, y + 18, 16, 16, "#f2c230")
        cv.text(x + 3, y + 44, "CITY", "#ffffff", 1)
        cv.text(x + 3, y + 53, "LINES", "#ffffff", 1)
    kit.poster_uv = a.region("poster", 34, 64, poster)

    def plate(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#f4f4f2")
        cv.text(x + 2, y + 2, "WF 2026", "#1b1b1b", 1)
    kit.plate_uv = a.region("plate", 44, 11, plate)

    shelter(kit)
    stop_pole(kit)
    street_lamp(kit)
    traffic_light(kit)
    bench(kit)
    fence(kit, "fence_picket", "#f1efe8", picket=True)
    fence(kit, "fence_rail", "#5a6068", picket=False)
    bin_(kit)
    for name, L, W, H, cab, colours in CARS:
        for k, col in enumerate(colours):
            car(kit, "%s_%d" % (name, k), L, W, H, cab, col)
    route_props.make(kit)
    return kit


def shelter(kit):
    c = kit.c
    m = kit.model("bus_shelter", required=["Frame", "Glass", "Bench", "Sign"], kind="shelter")
    f = Mesh()
    w, d, h = 4.0, 1.5, 2.5
    for x in (-w / 2, w / 2):
        for z in (-d / 2, d / 2):
            f.box(x, h / 2, z, 0.08, h, 0.08, "Metal", c("#5f6670"))
    f.box(0, h + 0.06, 0, w + 0.4, 0.12, d + 0.4, "Metal", c("#4a5058"))
    f.box(0, h - 0.1, -d / 2, w, 0.08, 0.06, "Metal", c("#5f6670"))
    # The advert panel at one end, lit at night through the Sign material.
    f.box(w / 2, 1.3, 0, 0.1, 1.9, d * 0.9, "Sign", kit.poster_uv, faces={"+x": kit.poster_uv, "-x": kit.poster_uv})
    m.node("Frame", mesh=f)
    g = Mesh()
    g.box(0, 1.35, -d / 2, w, 2.1, 0.03, "Glass", c("#000000"))
    g.box(-w / 2, 1.35, 0, 0.03, 2.1, d, "Glass", c("#000000"))
    m.node("Glass", mesh=g)
    b = Mesh()
    b.box(0, 0.45, -d / 2 + 0.3, w * 0.7, 0.06, 0.4, "Matte", c("#9a6a3c"))
    for x in (-w * 0.3, w * 0.3):
        b.box(x, 0.22, -d / 2 + 0.3, 0.06, 0.44, 0.3, "Metal", c("#5f6670"))
    m.node("Bench", mesh=b)
    s = Mesh()
    s.box(0, 0, 0, 1.0, 0.69, 0.06, "Sign", kit.sign_uv, faces={"+z": kit.sign_uv, "-z": kit.sign_uv})
    m.node("Sign", position=(-w / 2 + 0.6, h + 0.5, d / 2 + 0.1), mesh=s)
    t = Mesh()
    t.box(0, 0, 0, 0.4, 0.7, 0.02, "Matte", kit.table_uv, faces={"+z": kit.table_uv})
    m.node("Timetable", position=(-w / 2 + 0.6, 1.4, -d / 2 + 0.03), mesh=t)


def stop_pole(kit):
    c = kit.c
    m = kit.model("bus_stop_sign", required=["Pole", "Sign"], kind="sign")
    p = Mesh()
    p.cylinder(0.04, 0.04, 2.9, "Metal", c("#8b929b"), seg=6)
    m.node("Pole", mesh=p)
    s = Mesh()
    s.box(0, 0, 0, 0.6, 0.42, 0.04, "Sign", kit.sign_uv, faces={"+z": kit.sign_uv, "-z": kit.sign_uv})
    m.node("Sign", position=(0, 2.7, 0.03), mesh=s)


def street_lamp(kit):
    c = kit.c
    m = kit.model("street_lamp", required=["Pole", "Lamp"], kind="lamp", lightHeight=6.6)
    p = Mesh()
    p.cylinder(0.12, 0.08, 6.8, "Metal", c("#4b5158"), seg=6)
    p.cylinder(0.2, 0.16, 0.5, "Metal", c("#3e434a"), seg=6)
    p.box(0, 6.85, 0.7, 0.08, 0.08, 1.5, "Metal", c("#4b5158"))
    p.box(0, 6.85, 1.45, 0.34, 0.14, 0.6, "Metal", c("#3e434a"))
    m.node("Pole", mesh=p)
    lamp = Mesh()
    lamp.box(0, 0, 0, 0.28, 0.04, 0.5, "LampWhite", c("#ffffff"))
    m.node("Lamp", position=(0, 6.76, 1.45), mesh=lamp)


def traffic_light(kit):
    c = kit.c
    m = kit.model("traffic_light", required=["Pole", "Red", "Amber", "Green"], kind="traffic")
    p = Mesh()
    p.cylinder(0.08, 0.07, 3.4, "Metal", c("#3e434a"), seg=6)
    p.box(0, 2.95, 0, 0.34, 0.95, 0.24, "Matte", c("#1c1e21"))
    for k in range(3):
        y = 3.25 - k * 0.3
        p.box(0, y, 0.125, 0.2, 0.2, 0.02, "Matte", c(["#3c1412", "#3c2c10", "#10301a"][k]))
        p.box(0, y + 0.12, 0.17, 0.24, 0.03, 0.1, "Matte", c("#1c1e21"))
    m.node("Pole", mesh=p)
    for k, (name, mat) in enumerate((("Red", "LampRed"), ("Amber", "LampAmber"), ("Green", "LampGreen"))):
        lens = Mesh()
        lens.box(0, 0, 0, 0.18, 0.18, 0.02, mat, c("#ffffff"))
        m.node(name, position=(0, 3.25 - k * 0.3, 0.14), mesh=lens)


def bench(kit):
    c = kit.c
    m = kit.model("bench", required=["Bench"], kind="bench", seatHeight=0.45)
    b = Mesh()
    for k in range(3):
        b.box(0, 0.45, -0.15 + k * 0.14, 1.8, 0.05, 0.11, "Matte", c("#a0703f"))
    for k in range(2):
        b.box(0, 0.65 + k * 0.16, -0.28, 1.8, 0.11, 0.04, "Matte", c("#a0703f"))
    for x in (-0.75, 0.75):
        b.box(x, 0.22, 0, 0.06, 0.44, 0.42, "Metal", c("#3e434a"))
        b.box(x, 0.65, -0.3, 0.06, 0.5, 0.05, "Metal", c("#3e434a"))
    m.node("Bench", mesh=b)


def fence(kit, name, colour, picket):
    c = kit.c
    m = kit.model(name, required=["Fence"], kind="fence", length=2.0)
    f = Mesh()
    if picket:
        for k in range(9):
            x = -0.9 + k * 0.225
            f.box(x, 0.5, 0, 0.09, 1.0, 0.03, "Matte", c(colour))
        for y in (0.3, 0.75):
            f.box(0, y, -0.03, 2.0, 0.07, 0.03, "Matte", c(colour))
    else:
        for x in (-1.0, 1.0):
            f.box(x, 0.5, 0, 0.07, 1.0, 0.07, "Metal", c(colour))
        for y in (0.45, 0.95):
            f.box(0, y, 0, 2.0, 0.06, 0.05, "Metal", c(colour))
    m.node("Fence", mesh=f)


def bin_(kit):
    c = kit.c
    m = kit.model("litter_bin", required=["Bin"], kind="bin")
    b = Mesh()
    b.cylinder(0.25, 0.28, 0.9, "Matte", c("#2e6b3f"), seg=8)
    with b.at(y=0.9):
        b.cylinder(0.3, 0.26, 0.07, "Matte", c("#24532f"), seg=8)
    m.node("Bin", mesh=b)


def car(kit, name, L, W, H, cab, colour):
    c = kit.c
    m = kit.model(name, required=CAR_NODES, kind="car", length=L, width=W, height=H)
    hw, zf, zr = W / 2, L / 2, -L / 2
    r = CAR_WHEEL_RADIUS
    body = Mesh()
    paint = c(colour)
    belt = 0.95 if H < 1.7 else 1.05
    # Lower body: a prism with a sloped nose, along z.
    body.xprism([(zr, 0.28), (zf - 0.1, 0.28), (zf, 0.55), (zf - 0.15, belt), (zr + 0.05, belt),
                 (zr, belt - 0.2)], -hw, hw, "Gloss", paint)
    # Cabin: glass all round under a roof.
    c0, c1 = zr + L * cab[0], zr + L * cab[1]
    slope = 0.45 if H < 1.7 else 0.15
    glass = c("#000000")
    body.xprism([(c0, belt), (c1, belt), (c1 - slope, H - 0.05), (c0 + slope * 0.6, H - 0.05)],
                -hw + 0.1, hw - 0.1, "Glass", glass)
    body.xprism([(c0 + slope * 0.6 - 0.02, H - 0.06), (c1 - slope + 0.02, H - 0.06), (c1 - slope, H),
                 (c0 + slope * 0.6, H)], -hw + 0.08, hw - 0.08, "Gloss", paint)
    for side in (-1, 1):
        body.box(side * (hw - 0.1), (belt + H - 0.06) / 2, (c0 + c1) / 2 - 0.1, 0.04, H - 0.06 - belt, 0.1,
                 "Gloss", paint)
    body.box(0, 0.35, zf + 0.02, W * 0.9, 0.16, 0.06, "Matte", c("#222428"))
    body.box(0, 0.35, zr - 0.02, W * 0.9, 0.16, 0.06, "Matte", c("#222428"))
    body.box(0, 0.5, zr - 0.01, 0.44, 0.11, 0.02, "Matte", kit.plate_uv, faces={"-z": kit.plate_uv})
    body.box(0, 0.28, 0, W - 0.2, 0.05, L - 0.4, "Matte", c("#1b1c1f"))
    m.node("Body", mesh=body)
    fa, ra = zf - CAR_AXLES[0], zr + CAR_AXLES[1]
    for tag, (x, z) in zip(CAR_WHEELS,
                           [(-hw + 0.12, fa), (hw - 0.12, fa), (-hw + 0.12, ra), (hw - 0.12, ra)]):
        w = Mesh()
        side = 1 if x > 0 else -1
        with w.at(x=0.1, rz=90):
            w.cylinder(r, r, 0.2, "Matte", c("#1a1a1c"), seg=10, cap_uv=c("#2a2a2d"))
        with w.at(x=side * 0.1, rz=-90 * side):
            w.cylinder(r * 0.6, r * 0.5, 0.02, "Metal", c("#b9bec6"), seg=8)
        m.node(tag, position=(x, r, z), mesh=w)
    for tag, mat, x, y, z in (("HeadlightL", "LampWhite", -hw + 0.3, 0.62, zf - 0.04),
                              ("HeadlightR", "LampWhite", hw - 0.3, 0.62, zf - 0.04),
                              ("BrakeLightL", "LampRed", -hw + 0.2, belt - 0.12, zr - 0.01),
                              ("BrakeLightR", "LampRed", hw - 0.2, belt - 0.12, zr - 0.01)):
        lm = Mesh()
        lm.box(0, 0, 0, 0.3, 0.12, 0.04, mat, c("#ffffff"))
        m.node(tag, position=(x, y, z), mesh=lm)
