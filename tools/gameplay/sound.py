"""The bus's own sounds (hooks: see extras.py): the engine loop whose pitch and loudness follow
the engine, the air brakes' hiss, the tyres' roll on the road or on rough ground, and the
indicators' relay. The
VehicleSound beside the Vehicle plays them; the clips come from tools/gen_sounds.sh."""
from .common import obj, comp
from . import roads as road_network

SOURCES = [
    # (object, clip, looping)
    ("EngineLoop", "engine_loop.wav", True),
    ("AirBrake", "air_brake.wav", False),
    ("TyresRoad", "tyres_road.wav", True),
    ("TyresRough", "tyres_rough.wav", True),
    ("Tick", "tick.wav", True),  # the indicators' relay: one for the bus, whichever sides blink
]
VOLUMES = {"Tick": 0.7}


def bus_children(v):
    return [obj("Sounds", children=[obj(n, comp("AudioSource", clip="sounds/" + f, loop=loop,
                                                **({"volume": VOLUMES[n]} if n in VOLUMES else {})))
                                    for n, f, loop in SOURCES])]


def bus_components(v):
    base = "/Players/Bus%d/Sounds/" % v
    # Every piece of every level's roads, as levels.road_surfaces names them.
    roads = ["/Levels/Level%d/Roads/Road%d" % (i + 1, k) for i in range(5)
             for k in range(sum(len(r.pieces()) for r in road_network.network(i)))]
    return [comp("VehicleSound", engineLoop=base + "EngineLoop", airBrake=base + "AirBrake",
                 tyresRoad=base + "TyresRoad", tyresRough=base + "TyresRough", roads=roads,
                 # Silent until the driver starts it: the intro's bus stands with its engine off.
                 starter="/Audio/EngineStart", tick=base + "Tick",
                 indicators=["/Players/Bus%d/Indicators/%s" % (v, side) for side in ("Left", "Right")])]
