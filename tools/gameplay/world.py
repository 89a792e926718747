"""World content of the gameplay scene (hooks: see extras.py): the sun, the three weathers'
objects and looks, the lightning, the minimap, and the typed intro captions."""
import math
import os
import wave

from models import scene as kit

from .common import obj, comp, mesh, rect, image, text, GC, ROOT


def _levels():
    # Imported late: the level builder loads this module through extras.
    from . import levels
    return levels

LEVELS = range(5)
BUSES = range(4)
SKIES = dict(daySkyMat="sky/day", rainSkyMat="sky/rain", snowSkyMat="sky/snow")
THUNDER = ["sounds/thunder_%d.wav" % k for k in (1, 2, 3)]
UI = "/Canvas/UIButtons/"
MAP_HEIGHT = 60  # metres above the ground where the map's icons float, out of the chase view
# The map's camera keeps its height (it follows the bus in x and z only), high enough to stay
# above the icons where the mountain road climbs; its narrow view shows 150 m of the valley.
MAP_CAMERA_Y = MAP_HEIGHT + 160
MAP_FOV = 37.6
MAP_ICON = 2.0  # icons and markers drawn this much larger than life, seen from that height


def level_root(i):
    return "/Levels/Level%d" % (i + 1)


# --- looks: materials the weathers swap in ---------------------------------------------------

def material(name, color, gloss=0):
    return obj(name, comp("Material", color=color, gloss=gloss))


def materials():
    kids = [material("SnowGround", "#eef2f7"), material("SnowRoad", "#a7adb6"),
            material("SnowRoof", "#f7f9fc"), material("RoofTile", "#7b3b2c"),
            material("Wet", "#2a2d33", 0.85), material("Puddle", "#44546a", 1)]
    for i in LEVELS:
        ground, road = _levels().LEVEL_LOOK[i][0], _levels().LEVEL_LOOK[i][1]
        kids += [material("Ground%d" % i, ground), material("Road%d" % i, road)]
    return obj("Materials", children=kids)


SNOWABLE = []  # the path of every object that carries a MaterialChanger, as the levels are built


def snow_changer(snow):
    return comp("MaterialChanger", snowMat="/Materials/" + snow)


def model_roof(model):
    """Where a model house's roof slabs go, from the kit's manifest: (name, position, rotation,
    scale) each; a flat roof gets one inside its parapet, a pitched one one on each slope."""
    m = kit.info(model)
    w, d, h = m["width"], m["depth"], m["height"]
    if m.get("roof") == "pitched":
        rise = m["ridge"] - h
        half = d / 2 + 0.3
        slope = math.degrees(math.atan2(rise, half))
        length = math.hypot(rise, half)
        y = round(h + rise / 2 + 0.06, 3)
        # A positive pitch lowers a slab's +z end: the front slope falls towards +z.
        return [("Roof", [0, y, round(half / 2, 3)], [round(slope, 2), 0, 0], [w + 0.3, 0.08, round(length, 3)]),
                ("RoofBack", [0, y, round(-half / 2, 3)], [round(-slope, 2), 0, 0],
                 [w + 0.3, 0.08, round(length, 3)])]
    return [("Roof", [0, round(h + 0.14, 3), 0], None, [round(w - 0.45, 3), 0.08, round(d - 0.45, 3)])]


def dress(kind, key, node):
    if kind == "surface":
        i, name = key
        renderer = node["components"][0]
        if name == "Ground":
            renderer["materials"] = ["/Materials/Ground%d" % i]
            node["components"].append(snow_changer("SnowGround"))
            SNOWABLE.append(level_root(i) + "/Ground")
        elif name.startswith("Road"):
            renderer["materials"] = ["/Materials/Road%d" % i]
            node["components"].append(snow_changer("SnowRoad"))
            SNOWABLE.append(level_root(i) + "/Roads/" + name)
        elif name.startswith("House") and "model" in renderer:
            # A model house: snow lies on its roof (both slopes of a pitched one) in snow.
            for roof_name, pos, rot, scale in model_roof(renderer["model"]):
                node.setdefault("children", []).append(
                    obj(roof_name, comp("Renderer", shape="box", materials=["/Materials/RoofTile"]),
                        snow_changer("SnowRoof"), position=pos, rotation=rot, scale=scale))
                SNOWABLE.append(level_root(i) + "/Houses/" + name + "/" + roof_name)
        elif name.startswith("House"):
            # A roof slab on top of the house's box (in its scaled frame), snowed on in snow.
            roof = obj("Roof", comp("Renderer", shape="box", materials=["/Materials/RoofTile"]),
                       snow_changer("SnowRoof"), position=[0, 0.53, 0], scale=[1.06, 0.06, 1.06])
            node.setdefault("children", []).append(roof)
            SNOWABLE.append(level_root(i) + "/Houses/" + name + "/Roof")
    elif kind == "caption":
        typed = CAPTION_VOICES.get(key)
        if typed:
            # Typed out a little faster than the voice reads it, so the words lead the voice.
            node["components"].append(comp("autoType", typingDuration=round(0.8 * voice_seconds(typed), 2),
                                           targetTextComponent="/Canvas/Captions/StartText%d" % key))
    elif kind == "camera":
        # Keeps the shot's width on any window shape; 53.4 gives the 60 degrees of view a
        # 16:9 window had before, 49.6 the intro cameras' 55. On the object that has the camera
        # (a rig may carry it on a child).
        holder = camera_holder(node)
        if holder is not None:
            holder["components"].append(comp("CameraPosition", horizontalFoV=53.4 if key == "chase" else 49.6))


def camera_holder(node):
    if any(c.get("type") == "Camera" for c in node.get("components", [])):
        return node
    for child in node.get("children", []):
        found = camera_holder(child)
        if found is not None:
            return found
    return None


# --- the weather's objects: on the camera rig (snow), on each bus (rain) ----------------------

def rig_children():
    return [obj("Snowfall", comp("WeatherParticles", kind="snow", rate=2600, area=[60, 24, 60]), active=False),
            obj("SnowNear", comp("WeatherParticles", kind="snow", rate=260, area=[14, 8, 14]), active=False)]


def bus_weather(v):
    wet = ["%s/Wet:show" % level_root(i) for i in LEVELS]
    dry = ["%s/Wet:hide" % level_root(i) for i in LEVELS]
    return obj("Rain",
               comp("WeatherParticles", kind="rain", rate=2600, area=[40, 20, 40]),
               comp("AudioSource", volume=0.9),
               comp("Lightning", lightning="/Weather/LightningFlash", Thunder=THUNDER),
               comp("LockRotation"),
               comp("EnableEvents", onShow=wet, onHide=dry),
               children=[obj("Hiss", comp("AudioSource", clip="sounds/rain_loop.wav", loop=True,
                                          playOnAwake=True, volume=0.5))],
               active=False)


def bus_children(v):
    # The bus as the map shows it, high above the bus: the camera follows the shown one.
    return [obj("MapIcon", map_mesh("#ffd23f"), position=[0, MAP_HEIGHT, 0],
                scale=[3.2 * MAP_ICON, 0.4, 12 * MAP_ICON],
                children=[obj("Nose", map_mesh("#ffffff"), position=[0, 0.6, 0.45], scale=[0.5, 0.5, 0.1])])]


def map_mesh(color):
    # Only the map draws these (they throw no shadow, and the street's views would see them
    # floating in the sky ahead), unlit so that they read the same by night as by day.
    return dict(mesh("box", color), mapOnly=True, unlit=True)


# --- level objects: wet road, snow drifts, the map's stop marker ------------------------------

def level_objects(i):
    from . import roads, route  # late, as for the levels
    # A sheen over every piece of road, puddles and drifts along the route at the same spacing
    # as on a short road, so a longer road does not crowd any stretch of it.
    sheen = []
    for road in roads.network(i):
        for (x, y, z), yaw, pitch, length in road.pieces():
            sheen.append(obj("Sheen%d" % len(sheen), comp("Renderer", shape="box", materials=["/Materials/Wet"]),
                             position=[round(x, 2), round(y + 0.055, 2), round(z, 2)],
                             rotation=[round(pitch, 2), round(yaw, 2), 0],
                             scale=[road.width - 0.4, 0.01, round(length, 2)]))
    path = route.path_of(i)
    puddles = [obj("Puddle%d" % k, comp("Renderer", shape="box", materials=["/Materials/Puddle"]),
                   position=path.pos(s, -0.2 if k % 2 else -4.4, 0.07), rotation=path.rot(s), scale=[2.6, 0.01, 1.7])
               for k, s in enumerate(range(10, int(path.length), 24))]
    wet = obj("Wet", comp("ActiveToggle"), children=sheen + puddles, active=False)
    drifts = obj("SnowDrifts", comp("ActiveToggle"), children=[
        obj("Drift%d_%d" % (k, side > 0), comp("Renderer", shape="box", materials=["/Materials/SnowGround"]),
            position=path.pos(s, (3.3 if side > 0 else -LANE_EDGE), 0.08), rotation=path.rot(s), scale=[1.4, 0.16, 20])
        for k, s in enumerate(range(12, int(path.length) - 10, 26)) for side in (-1, 1)], active=False)
    return [wet, drifts, map_stops(i)]


LANE_EDGE = 7.3  # the far kerb from the bus's lane: the road's middle is 2 m left of the lane


def map_stops(i):
    """The next stop on the map: a marker over each stop of the route (and over the finish),
    shown while its stop is still ahead and the stop before it has been reached (the route hides
    a stop's volume when the bus gets there)."""
    from . import route  # late, as for the levels
    path = route.path_of(i)
    root = level_root(i)
    events = root + "/RouteEvents"
    stops = [(("Stop_" + tag), s) for tag, s in route.events(i) if tag in ("Pick", "Pick2", "Drop")]
    stops.append(("Finish", route.event_s(i, "complete")[0]))
    markers, follow = [], []
    for k, (volume, s) in enumerate(stops):
        x, y, z = path.pos(s)
        name = "Next%d" % k
        markers.append(obj(name, position=[x, round(y + MAP_HEIGHT - 2, 2), z], children=[
            obj("Marker", map_mesh("#ff4f6d"), scale=[7 * MAP_ICON, 0.4, 7 * MAP_ICON]),
            obj("Ring", map_mesh("#ffffff"), position=[0, -0.1, 0], scale=[9 * MAP_ICON, 0.3, 9 * MAP_ICON])],
            active=False))
        before = {"unlessShown": events + "/" + stops[k - 1][0]} if k else {}
        follow.append(comp("ShowWith", source=events + "/" + volume, target=root + "/MapStops/" + name, **before))
    return obj("MapStops", *follow, children=markers)


# --- scene objects ---------------------------------------------------------------------------

def weather_root():
    if not SNOWABLE:
        raise SystemExit("gameplay scene: the level files must be built before the weather's wiring")
    snow_on = ["%s:ChangeToSnowMaterial" % p for p in SNOWABLE] + \
              ["%s/SnowDrifts:show" % level_root(i) for i in LEVELS]
    return obj("Weather",
               # Snow falls in the intro shots too, while the rig (and its snow) is hidden.
               comp("ShowWith", source="/RccCamera/Snowfall", target="/Weather/IntroSnow",
                    unlessShown="/RccCamera"),
               comp("ShowWith", source="/RccCamera/Snowfall", target="/Weather/SnowLook"),
               comp("HideImage", controlsImage="/Weather/LightningFlash"),
               children=[
                   obj("IntroSnow", comp("WeatherParticles", kind="snow", rate=2600, area=[60, 24, 60]),
                       active=False),
                   obj("SnowLook", comp("EnableEvents", onShow=snow_on), active=False),
                   # Authored shown so it can be seen in the scene; hidden when the level starts.
                   obj("LightningFlash", comp("Light", color=[0.82, 0.88, 1.0], intensity=0.8, ambientShare=0.55),
                       rotation=[70, 20, 0]),
               ])


def minimap_rig():
    icons = ["/Players/Bus%d/MapIcon" % v for v in BUSES]
    return obj("Minimap", comp("miniMap", game=GC), children=[
        obj("Camera", comp("Camera", fieldOfView=MAP_FOV, nearClip=1, farClip=MAP_CAMERA_Y + 100, depth=-1,
                           clearColor=[0.12, 0.16, 0.12, 1], targetPanel=UI + "MinimapSlot/Minimap/View"),
            comp("Minimapcamera", game=GC, playerTransforms=icons),
            position=[0, MAP_CAMERA_Y, 0], rotation=[90, 0, 0])])


def scene_objects():
    return [
        obj("Sun", comp("Light", color=[1.0, 0.96, 0.87], intensity=0.85), position=[0, 50, 0],
            rotation=[50, -30, 0]),
        materials(),
        weather_root(),
        minimap_rig(),
    ]


def ui_button_objects():
    # Shown with the driving controls. The map sits on the left between the checkpoint count and
    # the steering controls, and Tab hides and shows it; taking the wheel applies the weather
    # again, so rain brings its fog then.
    return [
        obj("MinimapSlot", comp("HideShowButtons", buttons=UI + "MinimapSlot/Minimap"), children=[
            obj("Minimap", rect(20, 246, 196, 196), image([0.05, 0.07, 0.1, 0.9]), children=[
                obj("View", rect(6, 6, 184, 184), image([1, 1, 1, 1])),
                obj("North", rect(88, 8, 20, 20), text("N", 16, "#ffd23f")),
            ])]),
        obj("DriveWeather", comp("EnableEvents", onShow=[GC + ":snowGameBtn", GC + ":rainGameBtn",
                                                         GC + ":sunGameBtn"])),
    ]


def controller_fields():
    return {"directionlight": "/Sun"}


def controller_components():
    return [comp("SkyboxManager", game=GC, scrollSpeed=0.4, **SKIES)]


# --- caption typing ----------------------------------------------------------------------------

CAPTION_VOICES = {0: "voice_l0_a", 1: "voice_l0_b", 2: "voice_l1", 3: "voice_l2_a", 4: "voice_l2_b",
                  5: "voice_l2_c", 6: "voice_l4", 8: "voice_l3"}


def voice_seconds(name):
    with wave.open(os.path.join(ROOT, "sounds", name + ".wav")) as w:
        return w.getnframes() / w.getframerate()
