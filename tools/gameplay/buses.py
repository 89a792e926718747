"""The four buses of the garage as they drive in the gameplay scene, drawn with the bus models of
tools/models (content/models/bus_*.glb).

The bus object carries the model's Renderer; the model's named nodes follow the objects of the
same name below it: Body (the Vehicle leans it; the cab, seats, lamps and doors hang under it in
the model), the lamps (shown while lit), the door leaves, SteeringWheel. The Vehicle's own wheel
objects Wheel0..3 carry single wheel models, so the model's wheel nodes are hidden."""
from models import scene as kit
from models.buses import SPECS, WHEELS

from .common import obj, comp, mesh
from . import extras, world

MODELS = [s.name for s in SPECS]
# Garage order: the city bus (free), then the double-decker, the coach and the minibus.
BUS_SPECS = [SPECS[0], SPECS[1], SPECS[2], SPECS[3]]
BUS_COLOURS = ["#e8b417", "#c8262c", "#1c4fa0", "#2e9a57"]  # each livery's main colour (minimap, HUD)

# A bus settles with its wheels' hubs this far below its origin: the model's ground is at the
# hub minus the wheel's radius.
HUB_Y = 0.08


def spec(v):
    return BUS_SPECS[v]


def wheel_mounts(v):
    """front left, front right, rear left, rear right: (x, z) of each hub."""
    s = spec(v)
    return [(-s.half_track, s.front_axle), (s.half_track, s.front_axle),
            (-s.half_track, s.rear_axle), (s.half_track, s.rear_axle)]


def model_offset(v):
    return [0, ground_y(v), 0]


def front_door(v):
    """(x, z) of the middle of the bus's front (or only) doorway, in the bus's frame."""
    s = spec(v)
    return (round(s.width / 2, 3), s.doors[0][1])


def ground_y(v):
    """The ground under bus v at rest, in the bus's frame."""
    return round(HUB_Y - spec(v).radius, 3)


def doors(v, name="Door"):
    """An object that opens and closes every door leaf of bus v: an Animator whose states Closed
    and Open follow the bools DoorOpen and DoorClose, with the leaves' objects below it (the
    route's stops open and close /Players/BusN/Door)."""
    leaves, tracks = kit.door_leaves(spec(v).name)
    return obj(name, comp("Animator", defaultState="Closed",
                          transitions=["Closed -> Open: DoorOpen", "Open -> Closed: DoorClose"]),
               *tracks, children=leaves)


def bus(v):
    s = spec(v)
    kids = [
        # Children 0..2 appear at the finish; 3 is the weather's object on the bus (the world
        # concern builds it); 4 marks the stop view. Their order is fixed.
        obj("FinishLights", mesh("box", "#fff4a3"), active=False, position=[0, s.height - 0.2, 0],
            scale=[2.6, 0.2, s.length - 1]),
        obj("FinishFlagLeft", mesh("box", "#ffffff"), active=False, position=[-1.4, s.height + 0.4, s.length / 3],
            scale=[0.1, 1, 1.4]),
        obj("FinishFlagRight", mesh("box", "#ffffff"), active=False, position=[1.4, s.height + 0.4, s.length / 3],
            scale=[0.1, 1, 1.4]),
        world.bus_weather(v),
        obj("StopView", mesh("box", "#9fd3ff"), active=False, position=[0, s.height, s.length / 2 - 0.2],
            scale=[2.2, 0.3, 0.2]),
        obj("Windscreen"),  # the model has the glass; the object stays for the fixed order
        # The model's Body node: the shell with everything inside it (leaned in bends); the
        # Vehicle lights the brake lights and turns the steering wheel. The cockpit's headlight
        # and indicator switches hold the other lamps' objects.
        obj("Body", children=[obj("BrakeLightL", active=False), obj("BrakeLightR", active=False),
                              obj("SteeringWheel")]),
    ]
    # The Vehicle places each wheel object on its ray every step (its x axis along the axle);
    # left wheels turn their hub caps outwards.
    wheel_model = "wheel_bus" if s.radius >= 0.45 else "wheel_minibus"
    for k, (x, z) in enumerate(wheel_mounts(v)):
        kids.append(obj("Wheel%d" % k, position=[x, HUB_Y, z], children=[
            obj("Tyre", comp("Renderer", model=wheel_model), rotation=[0, 180, 0] if x < 0 else None)]))
    # The model's own wheels stay hidden: the wheel objects above draw them where they are.
    kids += [obj(n, active=False) for n in WHEELS]
    # The side mirrors: outside the body by the front corners, looking back and a little out,
    # drawn into the two mirror panels when those are shown.
    for side, x, yaw in (("Left", -1.6, 196), ("Right", 1.6, 164)):
        kids.append(obj("MirrorCam" + side,
                        comp("Camera", fieldOfView=35, nearClip=0.3, farClip=200, mirror=True,
                             targetPanel="/Canvas/Panels/Mirror" + side),
                        position=[x, s.belt + 1.0 + HUB_Y - s.radius, s.length / 2 - 0.4],
                        rotation=[4, yaw, 0]))
    kids.append(obj("ReverseBeep", comp("AudioSource", clip="sounds/reverse_beep.wav", loop=True)))
    kids += extras.collect("bus_children", v)
    wheels = ["/Players/Bus%d/Wheel%d" % (v, k) for k in range(4)]
    ground = ground_y(v)
    body_h = s.height - s.skirt
    tuning = {}
    if v != 0:
        # The city bus keeps the Vehicle's tested defaults; the others their own axles.
        tuning = dict(frontAxle=s.front_axle, rearAxle=s.rear_axle, halfTrack=s.half_track,
                      wheelRadius=s.radius)
    return obj("Bus%d" % v,
               comp("Renderer", model=s.name, offset=model_offset(v)),
               comp("Rigidbody", mass=12000, drag=0.01),
               comp("BoxCollider", size=[s.width, round(body_h, 3), s.length],
                    center=[0, round(ground + s.skirt + body_h / 2, 3), 0]),
               comp("Vehicle", wheels=wheels, leanBody="/Players/Bus%d/Body" % v,
                    reverseBeep="/Players/Bus%d/ReverseBeep" % v,
                    brakeLights=["/Players/Bus%d/Body/BrakeLight%s" % (v, side) for side in "LR"],
                    steeringWheel="/Players/Bus%d/Body/SteeringWheel" % v, **tuning),
               *extras.collect("bus_components", v),
               children=kids, tag="Player", active=False)
