"""Cockpit content of the gameplay scene (hooks: see extras.py): the dashboard's buttons and
instrument cluster, the radio, the fuel gauge, and on every bus its headlights, wipers, side
mirrors, marker lights, indicator lamps, driver's-seat camera and cab interior."""
import math

from .common import obj, comp, mesh, rect, image, text, GC
from . import buses

D = "/Canvas/UIButtons/Dashboard/"
CLUSTER = D + "Cluster/"
RADIO = "/Canvas/Panels/RadioPanel/"
SPRITES = "sprites/dash/"
WHITE = "#ffffff"

# --- the dashboard ---------------------------------------------------------------------------
# Two rows of buttons either side of the instrument cluster, under the pedals and arrows.
ICON = 48
PITCH = 60
ROW_Y = [616, 668]
LEFT_X = 10
RIGHT_X = 862

# (TransperentUi index or None, object name, handler binding, icon name, pair field)
# None: not in TransperentUi (the wiper button is wiperBtn).
LEFT_ROWS = [
    [(1, "Engine", "engBtnT", "engine", "engS"), (5, "Drive", "driveBtn", "drive", "driveS"),
     (6, "Reverse", "revBtn", "reverse", "revS"),
     (28, "Handbrake", "handbrakeBtn", "handbrake", "handS"),
     (27, "BrakeSound", "brakeBtn", "brake", "braS"), (26, "Race", "raceBtn", "race", "raceS"),
     (2, "ControlType", "contBtn", "control", None)],
    [(24, "IndicatorLeft", "lindBtn", "left", "lindS"),
     (10, "Hazard", "dblIndBtn", "hazard", "dblS"),
     (25, "IndicatorRight", "RindBtn", "right", "RindS"),
     (8, "Headlights", "headlights", "headlights", "hlSprite"),
     (30, "MarkerLights", "PlightBtn", "lights", "ligS"),
     (None, "Wipers", "wiperOn", "wiper", "wiperimage"), (11, "Horn", "hornBtn", "horn", "hornSprite")],
]
RIGHT_ROWS = [
    [(3, "Camera", "camBtn", "camera", "camS"), (15, "Mirrors", "smirrorBtn", "mirrors", "smSprite"),
     (13, "Info", "infobtn", "info", "infoSprite"), (16, "PanelSwitch", "mdragBtn", "panel", "mdragS"),
     (20, "Seat", "seatBtn", "seat", "seatS"), (0, "Restart", "restartBtnT", "restart", "restartS")],
    [(9, "Music", "musicbtn", "music", "muSprite"), (17, "Radio", "radioBtn", "radio", "radioS"),
     (21, "RadioPrev", "PlayPreviousTrack", "prev", None),
     (22, "RadioPause", "TogglePause", "playpause", None),
     (23, "RadioNext", "PlayNextTrack", "next", None), (14, "AirCon", "acBtn", "aircon", "acS"),
     (31, "Mic", "MicBtn", "mic", "micS")],
]


def sprite(name, state=None):
    return SPRITES + (name if state is None else "%s_%s" % (name, state)) + ".png"


def icon_button(name, x, y, handler, icon, pair, extra=()):
    first = sprite(icon, "off") if pair else sprite(icon)
    return obj(name, rect(x, y, ICON, ICON), image(WHITE, first),
               comp("Button", onClick=[GC + ":" + handler], focusable=False), *extra)


def seat_button(x, y):
    # The seat icon carries a reminder badge that wiggles until the driver sits down (the seat
    # button switches the animation off, and on again).
    return obj("Seat", rect(x, y, ICON, ICON), image(WHITE, sprite("seat", "off")),
               comp("Button", onClick=[GC + ":seatBtn"], focusable=False),
               comp("Animator", defaultState="Remind", loops=["Remind"]),
               comp("AnimTrack", clip="Remind", target="Reminder", property="rotation",
                    keys=[0, 0, 0, -30, 0.5, 0, 0, 30, 1.0, 0, 0, -30]),
               children=[obj("Reminder", rect(34, -2, 14, 14), image("#ff5a3c"))])


def button_rows(rows, x0):
    out = []
    for r, row in enumerate(rows):
        for c, (index, name, handler, icon, pair) in enumerate(row):
            x, y = x0 + PITCH * c, ROW_Y[r]
            out.append(seat_button(x, y) if name == "Seat" else
                       icon_button(name, x, y, handler, icon, pair))
    return out


def all_buttons():
    return [b for rows in (LEFT_ROWS, RIGHT_ROWS) for row in rows for b in row]


def dial_numbers(labels, size):
    # Numbers around the 240 degree sweep, from the lower left (0) to the lower right.
    out = []
    n = len(labels) - 1
    for k, label in enumerate(labels):
        a = math.radians(-120 + 240 * k / n)
        r = size * 0.30
        cx, cy = size / 2 + r * math.sin(a), size / 2 - r * math.cos(a)
        out.append(obj("N%d" % k, rect(round(cx - 16), round(cy - 9), 32, 18),
                       text(label, 15, "#f0f0f0")))
    return out


def dial(name, x, y, size, labels, unit):
    return obj(name, rect(x, y, size, size), image(WHITE, SPRITES + "dial.png"), children=[
        *dial_numbers(labels, size),
        obj("Unit", rect(0, round(size * 0.62), size, 18), text(unit, 13, "#b8c0cc")),
        obj("Needle", rect(0, 0, size, size), image(WHITE, SPRITES + "needle.png"),
            rotation=[0, 0, 120]),
    ])


def cluster():
    kids = [
        dial("Speedometer", 12, 10, 164, ["0", "20", "40", "60", "80", "100"], "km/h"),
        dial("RevCounter", 224, 10, 164, [str(k) for k in range(8)], "x1000 rpm"),
        # Fuel: a bar that empties downwards, F at the top and E at the bottom.
        obj("Fuel", rect(180, 24, 40, 104), image([0.27, 0.29, 0.34, 1]), children=[
            obj("F", rect(0, -18, 40, 16), text("F", 14, "#f0f0f0")),
            obj("Fill", rect(6, 4, 28, 96),
                comp("Image", color="#f5b82e", fillAmount=1.0, fillMethod="vertical")),
            obj("E", rect(0, 106, 40, 16), text("E", 14, "#f0f0f0")),
        ]),
        # Engine temperature: warms from cold to the middle of the gauge in the first minute.
        obj("Temperature", rect(184, 140, 32, 32), image(WHITE, SPRITES + "dial.png"), children=[
            obj("Needle", rect(0, 0, 32, 32), image(WHITE, SPRITES + "needle.png"),
                comp("NeedleRotation", initialRotation=100, finalRotation=0, rotationSpeed=1.6)),
        ]),
        obj("LowFuel", rect(120, -30, 160, 26), image([0.75, 0.12, 0.08, 0.95]),
            children=[obj("Text", rect(0, 0, 160, 26), text("LOW FUEL", 18))], active=False),
    ]
    return obj("Cluster", rect(440, 536, 400, 184), image([0.24, 0.26, 0.31, 1]),
               comp("NeedleController", raceNeedle=CLUSTER + "Speedometer/Needle",
                    rpmNeedle=CLUSTER + "RevCounter/Needle",
                    raceStartRotation=[0, 0, 120], raceEndRotation=[0, 0, -120],
                    rpmStartRotation=[0, 0, 120], rpmEndRotation=[0, 0, -120],
                    # Full scale of the speedometer at 100 km/h (a third of maxSpeed, in m/s).
                    maxSpeed=83.333, maxRPM=7000),
               children=kids)


def ui_button_objects():
    # Opaque: the renderer leaves the 3D image out under it.
    strip = obj("Strip", rect(0, 610, 1280, 110), image([0.05, 0.06, 0.08, 1.0]))
    return [obj("Dashboard", rect(0, 0, 1280, 720), children=[
        strip, *button_rows(LEFT_ROWS, LEFT_X), *button_rows(RIGHT_ROWS, RIGHT_X), cluster()])]


def transperent_ui():
    paths = [None] * 32
    for index, name, _, _, _ in all_buttons():
        if index is not None:
            paths[index] = D + name
    paths[4] = "/Canvas/UIButtons/Pause"
    paths[7] = CLUSTER + "Fuel"
    paths[12] = CLUSTER + "Speedometer"
    paths[18] = CLUSTER + "RevCounter"
    paths[19] = CLUSTER + "Temperature"
    paths[29] = CLUSTER + "LowFuel"
    missing = [i for i, p in enumerate(paths) if p is None]
    if missing:
        raise SystemExit("cockpit: TransperentUi entries without an object: %s" % missing)
    return paths


def controller_fields():
    fields = {"TransperentUi": transperent_ui(), "wiperBtn": D + "Wipers",
              "lowFuelMSG": CLUSTER + "LowFuel"}
    for _, _, _, icon, pair in all_buttons():
        if pair:
            fields[pair] = [sprite(icon, "off"), sprite(icon, "on")]
    for field, child in (("hlights", "Headlights"), ("wiper", "Wipers"),
                         ("sideMirrors", "SideMirrors"), ("playerLights", "MarkerLights"),
                         ("dblIndicators", "Indicators"), ("driverViews", "DriverCam")):
        fields[field] = ["/Players/Bus%d/%s" % (v, child) for v in range(4)]
    return fields


# --- the radio -------------------------------------------------------------------------------

TRACKS = [("Morning Route", "sounds/radio_morning.wav"), ("Night Shift", "sounds/radio_night.wav"),
          ("Highway", "sounds/radio_highway.wav")]


def panel_children(name):
    if name != "RadioPanel":
        return []
    # Under the pictures, until a track is chosen.
    kids = [obj("Hint", rect(16, 70, 96, 96), image([0.12, 0.16, 0.24, 1]),
                children=[obj("Text", rect(4, 4, 88, 88), text("Choose a track", 18, "#c8d0dc"))])]
    for n, (title, _) in enumerate(TRACKS):
        kids.append(obj("Picture%d" % n, rect(16, 70, 96, 96), image(WHITE, SPRITES + "track_%d.png" % n),
                        children=[obj("Name", rect(108, 30, 190, 30), text(title, 22, align="left"))],
                        active=False))
    for n, (title, _) in enumerate(TRACKS):
        kids.append(obj("Track%d" % n, rect(16 + 52 * n, 176, 44, 40), image([0.18, 0.36, 0.7, 0.95]),
                        comp("Button", focusable=False),
                        children=[obj("Label", rect(0, 0, 44, 40), text(str(n + 1), 22))]))
    for k, (key, icon) in enumerate((("Prev", "prev"), ("Pause", "playpause"), ("Next", "next"))):
        kids.append(obj(key, rect(176 + 46 * k, 176, 40, 40), image(WHITE, sprite(icon)),
                        comp("Button", focusable=False)))
    return kids


def controller_components():
    return [
        # The radio plays through /Radio, which the route pauses at the finish.
        comp("MusicList", game=GC, audioSource="/Radio",
             musicTracks=[clip for _, clip in TRACKS],
             trackButtons=[RADIO + "Track%d" % n for n in range(len(TRACKS))],
             prevButton=RADIO + "Prev", nextButton=RADIO + "Next", pauseButton=RADIO + "Pause",
             images=[RADIO + "Picture%d" % n for n in range(len(TRACKS))]),
        comp("controlsChange"),
        comp("DashboardKeys", game=GC),
    ]


def accelerator_components():
    # Fuel burns while the pedal is held, by pointer, throttle key or pad trigger.
    return [comp("fuelGuage", game=GC, fuelGauge=CLUSTER + "Fuel/Fill", depletionRate=0.0025,
                 throttleAxis="throttle")]


# --- on every bus ----------------------------------------------------------------------------

def lamp(name, x, y, z, colour, sx=0.3, sy=0.22, sz=0.06):
    return obj(name, mesh("box", colour), position=[x, y, z], scale=[sx, sy, sz])


def indicator_side(v, name, sx):
    # Front and rear lamps (the bus model's lenses follow the objects named after them) and a
    # side repeater; they blink while the side is switched on (the bus's VehicleSound ticks).
    s, ground = buses.spec(v), buses.ground_y(v)
    tag = "L" if sx < 0 else "R"
    lamps = obj("Lamps", children=[
        obj("IndicatorF" + tag),
        obj("IndicatorR" + tag),
        lamp("Side", sx * (s.width / 2 + 0.02), ground + s.belt - 0.3, s.front_axle + 0.9, "#ffa21a",
             sx=0.04, sy=0.12, sz=0.3),
    ])
    return obj(name, comp("Animator", defaultState="Blink", loops=["Blink"]),
               comp("AnimTrack", clip="Blink", target="Lamps", property="active",
                    keys=[0, 1, 0.4, 0, 0.8, 0]),
               children=[lamps], active=False)


def wipers(v):
    # Two blades on pivots under the windscreen; "wiper" sweeps them until it is cleared and
    # the sweep under way has finished.
    s, ground = buses.spec(v), buses.ground_y(v)
    pivot_y, front = round(ground + s.belt - 0.08, 3), round(s.length / 2 + 0.05, 3)

    def blade(name, x):
        return obj(name, position=[x, pivot_y, front], rotation=[0, 0, 75], children=[
            obj("Blade", mesh("box", "#111111"), position=[0, 0.48, 0], scale=[0.05, 0.95, 0.03])])
    tracks = [comp("AnimTrack", clip="Wipe", target=n, property="rotation",
                   keys=[0, 0, 0, 75, 0.6, 0, 0, -75, 1.2, 0, 0, 75]) for n in ("PivotLeft", "PivotRight")]
    return obj("Wipers", comp("Animator", defaultState="Rest",
                              transitions=["Rest -> Wipe: wiper", "Wipe -> Wipe: wiper && end",
                                           "Wipe -> Rest: !wiper && end"]),
               *tracks, children=[blade("PivotLeft", -0.6), blade("PivotRight", 0.55)])


def headlights(v):
    # Lit lamps (the bus model's lenses) and the light they throw on the road ahead, widening
    # with distance: in the dark the two spots light it (the renderer's lamp map).
    s = buses.spec(v)
    lamp_y, front = round(buses.ground_y(v) + s.skirt + 0.45, 3), round(s.length / 2 + 0.1, 3)
    lamp_h = round(s.skirt + 0.45, 3)  # above the road the pools lie on
    return obj("Headlights", children=[
        obj("HeadlightL"), obj("HeadlightR"),
        # The light itself, for the dark: two spots along the road, dipped a little.
        obj("SpotLeft", comp("Light", lightType="spot", color=[1.0, 0.96, 0.85, 1], intensity=2.6, range=32,
                             spotAngle=55, height=lamp_h), position=[-0.85, lamp_y, front], rotation=[7, -3, 0]),
        obj("SpotRight", comp("Light", lightType="spot", color=[1.0, 0.96, 0.85, 1], intensity=2.6, range=32,
                              spotAngle=55, height=lamp_h), position=[0.85, lamp_y, front], rotation=[7, 3, 0]),
    ], active=False)


def side_mirrors():
    # The bus models carry their mirrors; this is the switch the mirror button flips.
    return obj("SideMirrors", children=[obj("Left"), obj("Right")], active=False)


def marker_lights(v):
    s, ground = buses.spec(v), buses.ground_y(v)
    top, front, rear = round(ground + s.height + 0.03, 3), round(s.length / 2 - 0.15, 3), round(-s.length / 2 - 0.03, 3)
    w = s.width / 2 - 0.25
    kids = [lamp("Roof%d" % k, x, top, front, "#ffc34d", sx=0.18, sy=0.1, sz=0.1)
            for k, x in enumerate((-w, -w / 3, w / 3, w))]
    kids += [lamp("Tail%d" % k, x, top - 0.15, rear, "#ff3b2a", sx=0.2, sy=0.12, sz=0.06)
             for k, x in enumerate((-w, w))]
    return obj("MarkerLights", children=kids, active=False)


def bus_children(v):
    # The driver's cab (dash, wheel, pillars) is part of the bus model; the camera sits at the
    # driver's eyes, over the raised driving platform.
    s, ground = buses.spec(v), buses.ground_y(v)
    eye = [round(-s.width / 2 + 0.65, 3), round(ground + max(s.floor + 1.3, 2.05), 3),
           round(s.length / 2 - 1.35, 3)]
    return [
        headlights(v), wipers(v), side_mirrors(), marker_lights(v),
        obj("Indicators", children=[indicator_side(v, "Left", -1), indicator_side(v, "Right", 1)]),
        obj("DriverCam", comp("Camera", depth=1, fieldOfView=70, nearClip=0.1, farClip=600),
            position=eye, rotation=[3, 0, 0], active=False),
    ]
