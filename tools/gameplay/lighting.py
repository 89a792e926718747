"""Light for the gameplay scene (hooks: see extras.py): street lamps along every level's main
road, which light the road only while the scene is dark, and the night route's own look (level
index 3, whose caption says night)."""
from .common import obj, comp

NIGHT_LEVEL = 3
LAMP_SPACING = 30
LAMP_X = 6.5          # metres from the road's middle line, on both sides
LAMP_HEAD = [0, 6.4, 1.5]  # the street_lamp model's head, from its foot, reaching out in front


def street_lamp(name, x, z, yaw):
    # The model's lamp node follows the shown "Lamp" object; the Light throws its pool.
    return obj(name, comp("Renderer", model="street_lamp"), position=[x, 0, z], rotation=[0, yaw, 0], children=[
        obj("Lamp"),
        obj("Glow", comp("Light", lightType="point", color=[1.0, 0.85, 0.6, 1], intensity=2.2, range=15),
            position=LAMP_HEAD),
    ])


def lamps():
    out = []
    for k, z in enumerate(range(-110, 121, LAMP_SPACING)):
        if abs(z - 40) < 12:
            continue  # the crossing
        # Staggered sides, so every stretch of road has a lamp within reach.
        side = 1 if k % 2 == 0 else -1
        out.append(street_lamp("StreetLamp%d" % k, side * LAMP_X, z, -90 * side))
    return out


def night_look():
    return obj("NightLook", comp("SceneLook", skybox="sky/night", fog=True, fogColor=[0.05, 0.06, 0.1, 1],
                                 fogDensity=0.006, ambient=[0.07, 0.08, 0.12, 1], night=True))


def level_objects(i):
    kids = lamps()
    if i == NIGHT_LEVEL:
        kids.append(night_look())
    return [obj("Lighting", children=kids)]
