"""The four buses of the garage as they drive in the gameplay scene."""
from .common import obj, comp, mesh
from . import extras, world

BUS_COLOURS = ["#e2b714", "#d94f3d", "#2f7fd8", "#3aa659"]

# Where the wheels sit on the bus, as the Vehicle's defaults put them (the tested tuning):
# front left, front right, rear left, rear right.
WHEEL_MOUNTS = [(-1.05, 3.2), (1.05, 3.2), (-1.05, -3.0), (1.05, -3.0)]


def bus(v):
    colour = BUS_COLOURS[v]
    kids = [
        # Children 0..2 appear at the finish; 3 is the weather's object on the bus (the world
        # concern builds it); 4 marks the stop view. Their order is fixed.
        obj("FinishLights", mesh("box", "#fff4a3"), active=False, position=[0, 3.4, 0], scale=[2.6, 0.2, 11]),
        obj("FinishFlagLeft", mesh("box", "#ffffff"), active=False, position=[-1.4, 4, 4], scale=[0.1, 1, 1.4]),
        obj("FinishFlagRight", mesh("box", "#ffffff"), active=False, position=[1.4, 4, 4], scale=[0.1, 1, 1.4]),
        world.bus_weather(v),
        obj("StopView", mesh("box", "#9fd3ff"), active=False, position=[0, 3.1, 5.8], scale=[2.2, 0.3, 0.2]),
        # One-sided glass facing out, so the driver's-seat camera looks through it.
        obj("Windscreen", mesh("plane", "#1d2733"), position=[0, 2.2, 6.02], rotation=[90, 0, 0],
            scale=[2.3, 1, 1.2]),
        obj("Body", mesh("box", colour), position=[0, 1.6, 0], scale=[2.5, 2.8, 12]),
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
    kids.append(obj("ReverseBeep", comp("AudioSource", clip="sounds/reverse_beep.wav", loop=True)))
    kids += extras.collect("bus_children", v)
    wheels = ["/Players/Bus%d/Wheel%d" % (v, k) for k in range(4)]
    return obj("Bus%d" % v,
               comp("Rigidbody", mass=12000, drag=0.01),
               comp("BoxCollider", size=[2.5, 2.8, 12], center=[0, 1.6, 0]),
               comp("Vehicle", wheels=wheels, leanBody="/Players/Bus%d/Body" % v,
                    reverseBeep="/Players/Bus%d/ReverseBeep" % v),
               *extras.collect("bus_components", v),
               children=kids, tag="Player", active=False)
