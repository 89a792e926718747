"""Light for the gameplay scene (hooks: see extras.py): street lamps along every level's main
road, which light the road only while the scene is dark, and the night route's own look (level
index 3, whose caption says night)."""
import math

from .common import obj, comp

NIGHT_LEVEL = 3
LAMP_SPACING = 30
LAMP_X = 6.5          # metres from the road's middle line, on both sides
LAMP_HEAD = [0, 6.4, 1.5]  # the street_lamp model's head, from its foot, reaching out in front


def street_lamp(name, x, z, yaw):
    # The model's lamp node follows the shown "Lamp" object; the Light throws its pool.
    return obj(name, comp("Renderer", model="street_lamp"), position=[x, 0, z], rotation=[0, yaw, 0], children=[
        obj("Lamp"),
        obj("Glow", comp("Light", lightType="point", color=[1.0, 0.85, 0.6, 1], intensity=2.6, range=16),
            position=LAMP_HEAD),
    ])


def lamps(i):
    """Lamps along every street of the town levels, staggered from side to side; none on the
    open mountain road. Junctions keep clear of them."""
    from . import roads  # late: the level builder loads this module through extras
    if i == roads.PASS_LEVEL:
        return []
    out = []
    for road in roads.network(i):
        pts = road.points
        along = 0.0
        for (ax, _ay, az), (bx, _by, bz) in zip(pts, pts[1:]):
            seg = math.hypot(bx - ax, bz - az)
            fx, fz = (bx - ax) / seg, (bz - az) / seg
            d = (-along) % LAMP_SPACING
            while d < seg:
                side = 1 if len(out) % 2 == 0 else -1
                x, z = ax + fx * (d) + fz * LAMP_X * side, az + fz * d - fx * LAMP_X * side
                nearest, _h = roads.distance_to_roads(i, x, z)
                if nearest > LAMP_X - 0.5:
                    yaw = math.degrees(math.atan2(fx, fz)) - 90 * side
                    out.append(street_lamp("StreetLamp%d" % len(out), round(x, 2), round(z, 2), round(yaw % 360, 1)))
                d += LAMP_SPACING
            along += seg
    return out


def night_look():
    return obj("NightLook", comp("SceneLook", skybox="sky/night", fog=True, fogColor=[0.05, 0.06, 0.1, 1],
                                 fogDensity=0.006, ambient=[0.07, 0.08, 0.12, 1], night=True))


def level_objects(i):
    kids = lamps(i)
    if i == NIGHT_LEVEL:
        kids.append(night_look())
    return [obj("Lighting", children=kids)]
