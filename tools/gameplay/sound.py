"""The bus's own sounds (hooks: see extras.py): the engine loop whose pitch and loudness follow
the engine, the air brakes' hiss, and the tyres' roll on the road or on rough ground. The
VehicleSound beside the Vehicle plays them; the clips come from tools/gen_sounds.sh."""
from .common import obj, comp
from . import roads as road_network

SOURCES = [
    # (object, clip, looping)
    ("EngineLoop", "engine_loop.wav", True),
    ("AirBrake", "air_brake.wav", False),
    ("TyresRoad", "tyres_road.wav", True),
    ("TyresRough", "tyres_rough.wav", True),
]


def bus_children(v):
    return [obj("Sounds", children=[obj(n, comp("AudioSource", clip="sounds/" + f, loop=loop))
                                    for n, f, loop in SOURCES])]


def bus_components(v):
    base = "/Players/Bus%d/Sounds/" % v
    # Every piece of every level's roads, as levels.road_surfaces names them.
    roads = ["/Levels/Level%d/Roads/Road%d" % (i + 1, k) for i in range(5)
             for k in range(sum(len(r.pieces()) for r in road_network.network(i)))]
    return [comp("VehicleSound", engineLoop=base + "EngineLoop", airBrake=base + "AirBrake",
                 tyresRoad=base + "TyresRoad", tyresRough=base + "TyresRough", roads=roads)]
