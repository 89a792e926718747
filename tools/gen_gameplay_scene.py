#!/usr/bin/env python3
"""Writes the gameplay scene: content/scenes/GamePlay.json and one file per level under
content/scenes/gameplay/. Levels are simple geometry for now; the tables of the level
controller are complete, so every index the game reaches exists.

Run from anywhere: python3 tools/gen_gameplay_scene.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENES = os.path.join(ROOT, "scenes")

CAPTIONS = {}
with open(os.path.join(ROOT, "captions.txt"), encoding="utf-8") as f:
    for line in f:
        line = line.strip()
        if line:
            name, text = line.split("|", 1)
            CAPTIONS[name] = text


def obj(name, *components, children=(), active=True, tag=None, position=None, rotation=None,
        scale=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if position:
        o["position"] = position
    if rotation:
        o["rotation"] = rotation
    if scale:
        o["scale"] = scale
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def mesh(shape, color):
    return comp("Renderer", shape=shape, color=color)


def rect(x, y, w, h):
    return comp("RectTransform", position=[x, y, 0], size=[w, h, 0])


def image(color, sprite=""):
    c = comp("Image", color=color)
    if sprite:
        c["sprite"] = sprite
    return c


def text(t, size=24, color="#ffffff", align="center"):
    return comp("Text", text=t, fontSize=size, color=color, alignment=align)


def button(name, x, y, w, h, label, *bindings, color="#2d6cdf"):
    return obj(name, rect(x, y, w, h), image(color), comp("Button", onClick=list(bindings)),
               children=[obj("Label", rect(0, 0, w, h), text(label, 22))])


GC = "/GameController"

# --- levels -----------------------------------------------------------------------------------

LEVEL_LOOK = [
    # ground colour, road colour, start position, start yaw
    ("#5f8f4e", "#4a4a4f", [0, 0.6, -80], 0),
    ("#6a9a55", "#505056", [-60, 0.6, 0], 90),
    ("#7b7f86", "#3f3f44", [0, 0.6, -90], 0),
    ("#2f4a36", "#38383c", [0, 0.6, -100], 0),
    ("#7d8f63", "#4d4b48", [0, 0.6, -70], 0),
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
    return obj("DrivePath", comp("DrivePath", points=flat, cruiseKmh=30, bendKmh=15))


def level_file(i):
    ground, road, start, yaw = LEVEL_LOOK[i]
    children = [
        obj("Ground", mesh("plane", ground), comp("BoxCollider", size=[1, 0.2, 1], center=[0, -0.1, 0]),
            position=[0, 0, 0], scale=[400, 1, 400]),
        obj("Road", mesh("box", road), position=[0, 0.02, 0], scale=[9, 0.05, 240]),
        obj("CrossRoad", mesh("box", road), position=[0, 0.02, 40], scale=[200, 0.05, 9]),
        obj("StartPosition", position=start, rotation=[0, yaw, 0]),
        drive_path(i),
    ]
    # A few houses along the road so the drive has something to pass.
    houses = []
    for k in range(10):
        side = -1 if k % 2 == 0 else 1
        houses.append(obj("House%d" % k, mesh("box", ["#c9b79c", "#b5651d", "#d9d4c7", "#8a9bb0"][k % 4]),
                          position=[side * 16, 3, -100 + k * 22], scale=[8, 6, 10]))
    children.append(obj("Houses", children=houses))
    if i <= 2:
        arrows = [obj("Arrow%d" % k, mesh("box", "#ffd23f"), position=[0, 0.1, -60 + k * 30],
                      scale=[1, 0.05, 4]) for k in range(4)]
        children.append(obj("Route", children=arrows, active=False))
    return {"objects": [obj("Level%d" % (i + 1), children=children, active=False)]}


# --- buses ------------------------------------------------------------------------------------

BUS_COLOURS = ["#e2b714", "#d94f3d", "#2f7fd8", "#3aa659"]

# Where the wheels sit on the bus, as the Vehicle's defaults put them (the tested tuning):
# front left, front right, rear left, rear right.
WHEEL_MOUNTS = [(-1.05, 3.2), (1.05, 3.2), (-1.05, -3.0), (1.05, -3.0)]


def bus(v):
    colour = BUS_COLOURS[v]
    kids = [
        # Children 0..2 appear at the finish; 4 marks the stop view. Their order is fixed.
        obj("FinishLights", mesh("box", "#fff4a3"), active=False, position=[0, 3.4, 0], scale=[2.6, 0.2, 11]),
        obj("FinishFlagLeft", mesh("box", "#ffffff"), active=False, position=[-1.4, 4, 4], scale=[0.1, 1, 1.4]),
        obj("FinishFlagRight", mesh("box", "#ffffff"), active=False, position=[1.4, 4, 4], scale=[0.1, 1, 1.4]),
        obj("Body", mesh("box", colour), position=[0, 1.6, 0], scale=[2.5, 2.8, 12]),
        obj("StopView", mesh("box", "#9fd3ff"), active=False, position=[0, 3.1, 5.8], scale=[2.2, 0.3, 0.2]),
        obj("Windscreen", mesh("box", "#1d2733"), position=[0, 2.2, 6.01], scale=[2.3, 1.2, 0.05]),
    ]
    # The Vehicle places each wheel object on its ray every step (its x axis along the axle),
    # so the tyre shape below it lies on its side once, in its own frame.
    for k, (x, z) in enumerate(WHEEL_MOUNTS):
        kids.append(obj("Wheel%d" % k, position=[x, 0.1, z], children=[
            obj("Tyre", mesh("cylinder", "#1b1b1b"), rotation=[0, 0, 90], scale=[1, 0.4, 1])]))
    # The side mirrors: outside the body by the front corners, looking back and a little out,
    # drawn into the two mirror panels when those are shown.
    for side, x, yaw in (("Left", -1.6, 196), ("Right", 1.6, 164)):
        kids.append(obj("MirrorCam" + side,
                        comp("Camera", fieldOfView=35, nearClip=0.3, farClip=200, mirror=True,
                             targetPanel="/Canvas/Panels/Mirror" + side),
                        position=[x, 2.6, 5.6], rotation=[4, yaw, 0]))
    wheels = ["/Players/Bus%d/Wheel%d" % (v, k) for k in range(4)]
    return obj("Bus%d" % v,
               comp("Rigidbody", mass=12000, drag=0.01),
               comp("BoxCollider", size=[2.5, 2.8, 12], center=[0, 1.6, 0]),
               comp("Vehicle", wheels=wheels),
               children=kids, tag="Player", active=False)


# --- cameras ----------------------------------------------------------------------------------

CAM_SHOTS = [
    # (position, rotation) of the ten fixed cameras; 2 is the stop camera.
    ([12, 6, -60], [12, -120, 0]), ([-10, 4, -70], [8, 130, 0]), ([6, 5, 0], [15, -100, 0]),
    ([-40, 10, 20], [20, 120, 0]), ([20, 15, -60], [25, -40, 0]), ([-15, 5, -40], [10, 160, 0]),
    ([0, 30, 0], [70, 0, 0]), ([15, 4, 20], [5, -150, 0]), ([10, 8, -80], [15, -30, 0]),
    ([-12, 12, -50], [25, 150, 0]),
]


def cameras():
    cams = [obj("LevelCam%d" % i, comp("Camera", depth=2, fieldOfView=55), position=p, rotation=r,
                active=False) for i, (p, r) in enumerate(CAM_SHOTS)]
    return obj("Cameras", children=cams)


# --- sounds -----------------------------------------------------------------------------------

SOUNDS = [
    ("LevelMusic", "music_level.wav", True), ("Horn", "horn.wav", False),
    ("AirCon", "aircon.wav", True), ("RouteSound", "route.wav", True),
    ("Brake", "brake.wav", False), ("Microphone", "mic.wav", False),
    ("VoiceL0A", "voice_l0_a.wav", False), ("VoiceL0B", "voice_l0_b.wav", False),
    ("VoiceL1", "voice_l1.wav", False), ("VoiceL2A", "voice_l2_a.wav", False),
    ("VoiceL2B", "voice_l2_b.wav", False), ("VoiceL2C", "voice_l2_c.wav", False),
    ("Unused12", "silence.wav", False), ("Checkpoint", "checkpoint.wav", False),
    ("VoiceL4", "voice_l4.wav", False), ("Unused15", "silence.wav", False),
    ("VoiceL3", "voice_l3.wav", False), ("FinishMusic", "music_finish.wav", False),
    ("Door", "door.wav", False), ("IdleHum", "idle_hum.wav", True), ("IdleHum2", "idle_hum.wav", True),
]


def sounds():
    # Voices carry their words, so that any screen can caption them.
    kids = [obj("Sound%02d_%s" % (i, n), comp("AudioSource", clip="sounds/" + f, loop=loop,
                                              **({"subtitle": CAPTIONS[f[:-4]]} if f[:-4] in CAPTIONS else {})))
            for i, (n, f, loop) in enumerate(SOUNDS)]
    kids.append(obj("EngineStart", comp("AudioSource", clip="sounds/engine_start.wav")))
    return obj("Audio", children=kids)


def sound_path(i):
    return "/Audio/Sound%02d_%s" % (i, SOUNDS[i][0])


# --- UI ---------------------------------------------------------------------------------------

CAPTION_TEXT = [CAPTIONS["voice_l0_a"], CAPTIONS["voice_l0_b"], CAPTIONS["voice_l1"],
                CAPTIONS["voice_l2_a"], CAPTIONS["voice_l2_b"], CAPTIONS["voice_l2_c"],
                CAPTIONS["voice_l4"], "", CAPTIONS["voice_l3"]]


def panel(name, title, *controls, active=False, color=[0.05, 0.08, 0.14, 0.88], x=340, y=160, w=600, h=400):
    kids = [obj("Title", rect(0, 20, w, 50), text(title, 34))] + list(controls)
    return obj(name, rect(x, y, w, h), image(color), comp("ActiveToggle"), children=kids, active=active)


def hide_self(path):
    return path + ":hide"


def canvas():
    P = "/Canvas/"
    panels = [
        panel("EngineStartPanel", "Ready to drive",
              button("StartEngine", 200, 280, 200, 70, "Start engine", GC + ":startEngine")),
        panel("PausePanel", "Paused",
              button("Resume", 40, 300, 160, 60, "Resume", GC + ":resume", hide_self(P + "PausePanel")),
              button("Restart", 220, 300, 160, 60, "Restart", GC + ":restartBtn"),
              button("Home", 400, 300, 160, 60, "Menu", GC + ":home")),
        panel("FailPanel", "Level failed",
              button("Restart", 60, 300, 220, 60, "Try again", GC + ":gameRestart"),
              button("Home", 320, 300, 220, 60, "Menu", GC + ":home"), color=[0.3, 0.05, 0.05, 0.9]),
        panel("CompletePanel", "Level complete!",
              obj("Cash", rect(0, 120, 600, 40), text("", 28)),
              obj("TotalCash", rect(0, 170, 600, 40), text("", 24)),
              button("Next", 60, 300, 220, 60, "Next level", GC + ":NextLevel"),
              button("Home", 320, 300, 220, 60, "Menu", GC + ":home"), color=[0.05, 0.25, 0.1, 0.9]),
        panel("InfoPanel", "Your route",
              obj("Body", rect(30, 90, 540, 160), text("Drive through the checkpoints, pick up the "
                                                      "passengers at the stop and bring them to the "
                                                      "station.", 24)),
              button("Ok", 200, 300, 200, 60, "OK", GC + ":ok")),
        panel("DashboardPanel", "", active=True, x=0, y=620, w=1280, h=100, color=[0, 0, 0, 0.35]),
        panel("RadioPanel", "Radio", x=900, y=200, w=340, h=300),
        obj("LoadingPanel", rect(0, 0, 1280, 720), image([0.03, 0.04, 0.08, 1]),
            comp("LoadingBar", fill=P + "LoadingPanel/Bar/Fill", label=P + "LoadingPanel/Label",
                 leadSeconds=5, leadShare=0.9),
            children=[obj("Title", rect(0, 260, 1280, 60), text("Wayfare", 48)),
                      obj("Bar", rect(340, 400, 600, 24), image([0.2, 0.2, 0.25, 1]),
                          children=[obj("Fill", rect(0, 0, 600, 24),
                                        comp("Image", color="#ffd23f", fillAmount=0, fillMethod="horizontal"))]),
                      obj("Label", rect(340, 440, 600, 40), text("Loading 0%", 22))],
            active=False),
        panel("InfoCompanion", "", x=340, y=570, w=600, h=40, color=[0, 0, 0, 0.5]),
        panel("FinishPanel", "Finish!", color=[0.1, 0.3, 0.1, 0.85], y=80, h=160),
        obj("MirrorLeft", rect(20, 20, 260, 140), image([0.1, 0.1, 0.1, 1]), active=False),
        obj("MirrorRight", rect(1000, 20, 260, 140), image([0.1, 0.1, 0.1, 1]), active=False),
    ]
    captions = [obj("StartText%d" % i, rect(140, 560, 1000, 120), text(t, 26), active=False)
                for i, t in enumerate(CAPTION_TEXT)]
    ui_buttons = driving_controls()
    return obj("Canvas", rect(0, 0, 1280, 720), children=[
        obj("TicketBG", rect(120, 550, 1040, 140), image([0, 0, 0, 0.6]), active=False),
        obj("Captions", children=captions),
        ui_buttons,
        obj("Panels", children=panels),
        button("SkipButton", 1120, 640, 140, 60, "Skip intro", GC + ":skippi", color="#444444"),
        obj("NoInternetPanel", rect(390, 260, 500, 200), image([0.15, 0.15, 0.18, 0.95]),
            comp("ActiveToggle"),
            children=[obj("Message", rect(0, 30, 500, 80), text("No internet connection", 28)),
                      button("Close", 170, 120, 160, 56, "OK", hide_self(P + "NoInternetPanel"))],
            active=False),
        obj("ScreenFade", rect(0, 0, 1280, 720), image([0, 0, 0, 1]), active=False),
    ])


def held_control(name, x, y, w, h, label, color):
    # Pressed and held with the pointer; no tap action, the VehicleControls read it.
    return obj(name, rect(x, y, w, h), image(color), comp("Button"),
               children=[obj("Label", rect(0, 0, w, h), text(label, 24))])


def driving_controls():
    # Above the dashboard strip (y 620..720), which would take the pointer otherwise.
    U = "/Canvas/UIButtons/"
    return obj("UIButtons", rect(0, 0, 1280, 720),
               comp("VehicleControls", accelerate=U + "Accelerate", brake=U + "Brake",
                    handbrake=U + "Handbrake", left=U + "TouchSteer/Left",
                    right=U + "TouchSteer/Right", wheel=U + "WheelSteer/Wheel",
                    touchGroup=U + "TouchSteer", wheelGroup=U + "WheelSteer"),
               children=[
                   button("Pause", 1180, 20, 80, 60, "II", GC + ":pauseBtn"),
                   held_control("Accelerate", 1140, 410, 120, 200, "Drive", [0.2, 0.6, 0.3, 0.85]),
                   held_control("Brake", 1010, 450, 115, 160, "Brake", [0.7, 0.2, 0.2, 0.85]),
                   held_control("Handbrake", 880, 530, 115, 80, "Handbrake", [0.35, 0.35, 0.4, 0.85]),
                   obj("TouchSteer", children=[
                       held_control("Left", 30, 480, 130, 130, "<", [0.15, 0.35, 0.7, 0.8]),
                       held_control("Right", 180, 480, 130, 130, ">", [0.15, 0.35, 0.7, 0.8]),
                   ]),
                   obj("WheelSteer", children=[
                       obj("Wheel", rect(30, 490, 320, 120), image([0.1, 0.1, 0.12, 0.6]),
                           comp("SteeringWheel", returnSpeed=2.5)),
                   ], active=False),
               ], active=False)


def fix_panel_paths(c):
    # Panels live under /Canvas/Panels; the hide bindings and the bar paths say so.
    s = json.dumps(c)
    s = s.replace('"/Canvas/PausePanel', '"/Canvas/Panels/PausePanel')
    s = s.replace('"/Canvas/LoadingPanel', '"/Canvas/Panels/LoadingPanel')
    return json.loads(s)


def controller():
    panel_names = ["EngineStartPanel", "PausePanel", "FailPanel", "CompletePanel", "InfoPanel",
                   "DashboardPanel", "RadioPanel", "LoadingPanel", "InfoCompanion", "FinishPanel"]
    panels = ["/Canvas/Panels/" + n for n in panel_names] + ["/Canvas/Panels/MirrorLeft",
                                                              "/Canvas/Panels/MirrorRight"]
    return obj("GameController", comp(
        "gamePlay",
        Levels=["/Levels/Level%d" % (i + 1) for i in range(5)],
        players=["/Players/Bus%d" % v for v in range(4)],
        playerPositions=["/Levels/Level%d/StartPosition" % (i + 1) for i in range(5)],
        LevelCams=["/Cameras/LevelCam%d" % i for i in range(10)],
        Start_Texts=["/Canvas/Captions/StartText%d" % i for i in range(9)],
        ticketBG="/Canvas/TicketBG",
        screenfade="/Canvas/ScreenFade",
        skipBtn="/Canvas/SkipButton",
        rccCamera="/RccCamera",
        uiButtons="/Canvas/UIButtons",
        Routes=["/Levels/Level%d/Route" % (i + 1) for i in range(3)],
        panels=panels,
        gameplayAudios=[sound_path(i) for i in range(len(SOUNDS))],
        EngineAudio="/Audio/EngineStart",
        nightSkyMat="sky/night",
        noInternetPanel="/Canvas/NoInternetPanel",
    ), comp("SceneEvents", onStart=[GC + ":VehicleIndex"]))


def gameplay_scene():
    return {
        "scene": "GamePlay",
        "objects": [
            obj("SceneLook", comp("SceneLook", skybox="sky/day", fog=True,
                                  fogColor=[0.72, 0.78, 0.86, 1], fogDensity=0.004)),
            obj("Sun", position=[0, 50, 0], rotation=[50, -30, 0]),
            obj("Levels", children=[{"include": "gameplay/level%d.json" % i} for i in range(5)]),
            obj("Players", children=[bus(v) for v in range(4)]),
            obj("Playermanager", comp("Playermanager", players=["/Players/Bus%d" % v for v in range(4)])),
            obj("RccCamera", comp("ChaseCamera"), children=[
                obj("Camera", comp("Camera", depth=0, fieldOfView=60, farClip=600))]),
            cameras(),
            sounds(),
            fix_panel_paths(canvas()),
            controller(),
        ],
    }


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    for i in range(5):
        write(os.path.join(SCENES, "gameplay", "level%d.json" % i), level_file(i))
    write(os.path.join(SCENES, "GamePlay.json"), gameplay_scene())
    print("wrote", os.path.join(SCENES, "GamePlay.json"))
