"""Building blocks of the gameplay scene files: objects, components, UI pieces, writing."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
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
    if type_ == "AudioSource" and "channel" not in c:
        c["channel"] = sound_channel(c.get("clip", ""))
    return c


def sound_channel(clip):
    """The part of the mix a sound plays in, so the player's music and voice volumes reach it."""
    name = clip.rsplit("/", 1)[-1]
    if name.startswith(("music_", "radio_")):
        return "music"
    if name.startswith("voice_"):
        return "voice"
    return "effects"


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


def button(name, x, y, w, h, label, *bindings, color="#2d6cdf", **button_fields):
    return obj(name, rect(x, y, w, h), image(color), comp("Button", onClick=list(bindings), **button_fields),
               children=[obj("Label", rect(0, 0, w, h), text(label, 22))])


GC = "/GameController"


def _dumps(v, depth=0):
    """JSON with one item a line, but a list of plain values (a position, a path's points) and
    a small object of plain fields (most components) on one line: the level files stay readable
    and a fraction of the size."""
    pad = " " * (depth + 1)
    if isinstance(v, dict):
        flat = all(not isinstance(x, dict) and not (isinstance(x, list) and any(isinstance(y, (dict, list)) for y in x))
                   for x in v.values())
        if flat and len(v) <= 8:
            return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
        items = ["%s%s: %s" % (pad, json.dumps(k, ensure_ascii=False), _dumps(x, depth + 1)) for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
    if isinstance(v, list):
        if all(not isinstance(x, (dict, list)) for x in v):
            return json.dumps(v, ensure_ascii=False, separators=(", ", ": "))
        return "[\n" + ",\n".join(pad + _dumps(x, depth + 1) for x in v) + "\n" + " " * depth + "]"
    return json.dumps(v, ensure_ascii=False)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(_dumps(data))
        f.write("\n")
