"""Scene-file objects for the kit's models, for the scene tools (gameplay levels, the menu's
backdrop, the showcase): a model placed in the world, a passenger with its walk/sit/stand
Animator, a bird that flaps, a bus's door leaves with their open/close clips.

Objects are plain dicts in the scene format ({"name", "position", "components", ...})."""
import json
import os

from . import clips
from .people import PERSON_NODES

MANIFEST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "models",
                        "manifest.json")
_manifest = None


def manifest():
    global _manifest
    if _manifest is None:
        with open(MANIFEST, encoding="utf-8") as f:
            _manifest = json.load(f)["models"]
    return _manifest


def info(model):
    """The manifest entry of a model (kit, required nodes, bounds, sizes); a missing model is a
    mistake in the scene tool, not something to draw around."""
    m = manifest()
    if model not in m:
        raise SystemExit("no model named %s in content/models/manifest.json" % model)
    return m[model]


def _obj(name, components=(), children=(), position=None, rotation=None, scale=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def renderer(model, **fields):
    info(model)
    c = {"type": "Renderer", "model": model}
    c.update(fields)
    return c


def place(name, model, position, yaw=0, children=(), active=True, **fields):
    """A model standing at position, turned by yaw degrees (0: its front towards +z)."""
    return _obj(name, [renderer(model, **fields)], children, position, [0, yaw, 0] if yaw else None,
                active=active)


def lit_lamp(name, model, position, yaw=0, lit=True):
    """A street lamp or traffic light: its lamp nodes follow objects that are shown while lit."""
    kids = [_obj(n, active=lit) for n in info(model)["required"] if n in ("Lamp",)]
    return place(name, model, position, yaw, kids)


POSE_TRANSITIONS = ["* -> Walk: Pose == 1", "* -> Sit: Pose == 2", "* -> Stand: Pose == 3",
                    "* -> Idle: Pose == 4"]


def person(name, model, position, yaw=0, state="Idle", transitions=None, extra_components=(),
           walk_speed=1.0, children=(), shadows=True):
    """A passenger: the model, one object per joint (named after its node, all directly below
    the person) and an Animator with the clips Idle, Walk (looping), Sit and Stand. It starts in
    `state`; by default the int parameter "Pose" switches it (1 walk, 2 sit, 3 stand up, 4 idle;
    0, the unset value, keeps the state it has), or pass the scene's own transitions."""
    hip = info(model)["hipHeight"]
    tracks = (clips.anim_tracks("Walk", clips.walk(hip), flat=True)
              + clips.anim_tracks("Sit", clips.sit(hip), flat=True)
              + clips.anim_tracks("Stand", clips.stand(hip), flat=True)
              + clips.anim_tracks("Idle", clips.idle(hip), flat=True))
    anim = {"type": "Animator", "defaultState": state, "loops": ["Walk"], "speed": walk_speed,
            "transitions": list(POSE_TRANSITIONS if transitions is None else transitions)}
    joints = [_obj(n) for n in PERSON_NODES]
    shown = renderer(model) if shadows else renderer(model, castShadows=False)
    return _obj(name, [shown, anim] + tracks + list(extra_components), joints + list(children),
                position, [0, yaw, 0] if yaw else None)


def bird(name, model, position, yaw=0, flapping=True, extra_components=()):
    tracks = clips.anim_tracks("Flap", clips.flap(), flat=True) + clips.anim_tracks("Glide", clips.glide(), flat=True)
    # The trigger "Land" holds the wings out; "Fly" flaps them again.
    anim = {"type": "Animator", "defaultState": "Flap" if flapping else "Glide", "loops": ["Flap"],
            "transitions": ["Flap -> Glide: Land", "Glide -> Flap: Fly"]}
    parts = [_obj(n) for n in ("Body", "WingL", "WingR")]
    return _obj(name, [renderer(model), anim] + tracks + list(extra_components), parts, position,
                [0, yaw, 0] if yaw else None)


def door_leaves(bus_model):
    """The objects that move a bus model's door leaves and the AnimTracks of the clips "Open" and
    "Closed" for an Animator on their parent (the leaves are its direct children)."""
    from .buses import SPECS, door_leaves as leaves
    spec = [s for s in SPECS if s.name == bus_model][0]
    objs = [_obj(n) for n in leaves(spec)]
    tracks = []
    for door, _z, width, kind in spec.doors:
        tracks += clips.anim_tracks("Open", clips.door_open(door, kind, width), flat=True)
        tracks += clips.anim_tracks("Closed", clips.door_close(door, kind, width), flat=True)
    return objs, tracks
