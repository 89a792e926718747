"""What each concern adds to the gameplay scene. Every module in CONCERNS may define any of
these hooks; the scene builders call them at fixed places, so a concern's content lives in its
own file:

  level_objects(i)        objects under level i's root (0..4)
  bus_children(v)         objects under bus v, after its fixed children (0..4 in a fixed order)
  bus_components(v)       components on bus v
  canvas_objects()        objects under /Canvas, above the panels
  panel_components(name)  components on the panel of that name (under /Canvas/Panels)
  ui_button_objects()     objects under /Canvas/UIButtons (shown while driving)
  panel_children(name)    objects inside the panel of that name (e.g. "RadioPanel")
  accelerator_components() components on the accelerator pedal
  scene_objects()         objects at the scene root
  controller_fields()     fields of the gamePlay component (dict)
  controller_components() components beside gamePlay on /GameController
  drive_path_fields(i)    fields of level i's DrivePath (dict)
  hud_objects()           objects under /Canvas below the panels (drawn under them)
  camera(i)               replaces fixed camera i under /Cameras (one concern at most)
  rig_children()          objects under the chase camera rig /RccCamera, before its camera
  dress(kind, key, node)  may add components or children to a node another module built:
                          ("surface", (i, name)) level i's Ground, Road, CrossRoad, House<k>;
                          ("caption", i) caption i; ("camera", name) the chase and intro cameras
"""
import importlib

CONCERN_NAMES = ["route", "cockpit", "world", "ads", "lighting", "places", "sound", "traffic"]
CONCERNS = [importlib.import_module("." + n, __package__) for n in CONCERN_NAMES]


def collect(hook, *args):
    out = []
    for m in CONCERNS:
        f = getattr(m, hook, None)
        if f:
            out += list(f(*args))
    return out


def merged(hook, *args):
    out = {}
    for m in CONCERNS:
        f = getattr(m, hook, None)
        if f:
            for k, v in f(*args).items():
                if k in out:
                    raise SystemExit("gameplay scene: two concerns set %s.%s" % (hook, k))
                out[k] = v
    return out


def dressed(kind, key, node):
    for m in CONCERNS:
        f = getattr(m, "dress", None)
        if f:
            f(kind, key, node)
    return node
