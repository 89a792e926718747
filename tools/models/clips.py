"""The kit's motions, written once and given out two ways: as the scene's Animator clips
(AnimTrack components, local position/rotation of a node below the Animator's object) and as
glTF animations inside the models.

A motion is a list of tracks (node path, property, times, values); rotations are the engine's
Euler degrees and positions offsets from the node's rest place: the renderer draws a model's
node at its rest pose moved by the local transform of the scene object of the same name, so an
object at zero leaves the node where the model put it. Paths are below the model's root node."""

# --- people: the joints are Hips/UpperLegL/LowerLegL, Hips/Torso/UpperArmL/LowerArmL, ... ---
LEG_L, LEG_R = "Hips/UpperLegL", "Hips/UpperLegR"
KNEE_L, KNEE_R = LEG_L + "/LowerLegL", LEG_R + "/LowerLegR"
ARM_L, ARM_R = "Hips/Torso/UpperArmL", "Hips/Torso/UpperArmR"
ELBOW_L, ELBOW_R = ARM_L + "/LowerArmL", ARM_R + "/LowerArmR"
PERSON_JOINTS = ["Hips", "Hips/Torso", "Hips/Torso/Head", LEG_L, LEG_R, KNEE_L, KNEE_R, ARM_L, ARM_R,
                 ELBOW_L, ELBOW_R]

WALK_PERIOD = 1.0  # seconds a full stride takes (two steps) at about 1.3 m/s


def _rx(vals):
    return [(v, 0, 0) for v in vals]


def walk(hip_height):
    """A looping walk cycle: legs swing from the hips, knees bend as each foot passes, arms swing
    against the legs, the hips bob twice a stride."""
    t = [0, 0.25, 0.5, 0.75, 1.0]
    thigh = [-24, 0, 24, 4, -24]    # forward swing is a negative pitch
    knee = [4, 32, 8, 2, 4]
    arm = [18, 0, -18, 0, 18]
    other = lambda vs: vs[2:4] + vs[0:3]  # half a stride later
    bob = [(0, -0.03, 0), (0, 0.01, 0), (0, -0.03, 0), (0, 0.01, 0), (0, -0.03, 0)]
    return [
        ("Hips", "position", t, bob),
        (LEG_L, "rotation", t, _rx(thigh)), (LEG_R, "rotation", t, _rx(other(thigh))),
        (KNEE_L, "rotation", t, _rx(knee)), (KNEE_R, "rotation", t, _rx(other(knee))),
        (ARM_L, "rotation", t, _rx(arm)), (ARM_R, "rotation", t, _rx(other(arm))),
        (ELBOW_L, "rotation", t, _rx([-12] * 5)), (ELBOW_R, "rotation", t, _rx([-12] * 5)),
    ]


def _pose_change(hip_height, hip_from, hip_to, legs_from, legs_to, seconds=0.8):
    t = [0, seconds]
    return [
        ("Hips", "position", t, [(0, hip_from - hip_height, 0), (0, hip_to - hip_height, 0)]),
        (LEG_L, "rotation", t, _rx([legs_from[0], legs_to[0]])),
        (LEG_R, "rotation", t, _rx([legs_from[0], legs_to[0]])),
        (KNEE_L, "rotation", t, _rx([legs_from[1], legs_to[1]])),
        (KNEE_R, "rotation", t, _rx([legs_from[1], legs_to[1]])),
        (ARM_L, "rotation", t, _rx([0, -20 if hip_to < hip_from else 0])),
        (ARM_R, "rotation", t, _rx([0, -20 if hip_to < hip_from else 0])),
        (ELBOW_L, "rotation", t, _rx([0, -40 if hip_to < hip_from else 0])),
        (ELBOW_R, "rotation", t, _rx([0, -40 if hip_to < hip_from else 0])),
    ]


def seat_hip(hip_height):
    """Where the hips sit on a seat 0.45 m high (bus seats and benches), for any build."""
    return 0.52 + hip_height * 0.02


def sit(hip_height):
    """From standing to seated (thighs level, shins down), then held."""
    return _pose_change(hip_height, hip_height, seat_hip(hip_height), (0, 0), (-88, 88))


def stand(hip_height):
    return _pose_change(hip_height, seat_hip(hip_height), hip_height, (-88, 88), (0, 0))


def idle(hip_height):
    return _pose_change(hip_height, hip_height, hip_height, (0, 0), (0, 0), seconds=0.1)


# --- birds ---
def flap(period=0.32):
    t = [0, period / 2, period]
    return [("WingL", "rotation", t, [(0, 0, -38), (0, 0, 30), (0, 0, -38)]),
            ("WingR", "rotation", t, [(0, 0, 38), (0, 0, -30), (0, 0, 38)]),
            ("Body", "position", t, [(0, 0, 0), (0, 0.03, 0), (0, 0, 0)])]


def glide():
    return [("WingL", "rotation", [0, 0.1], [(0, 0, -5), (0, 0, -5)]),
            ("WingR", "rotation", [0, 0.1], [(0, 0, 5), (0, 0, 5)])]


# --- bus doors: leaves A (hinged at the front edge) and B (at the rear edge) fold inwards;
# a sliding door moves out and back by its width. ---
def door_open(door, kind, width, seconds=1.2):
    t = [0, seconds]
    if kind == "slide":
        return [(door, "position", [0, 0.25, seconds],
                 [(0, 0, 0), (0.09, 0, 0), (0.09, 0, -width - 0.05)])]
    return [(door + "A", "rotation", t, [(0, 0, 0), (0, 84, 0)]),
            (door + "B", "rotation", t, [(0, 0, 0), (0, -84, 0)])]


def door_close(door, kind, width, seconds=1.2):
    out = []
    for node, prop, times, vals in door_open(door, kind, width, seconds):
        end = times[-1]
        out.append((node, prop, [end - x for x in reversed(times)], list(reversed(vals))))
    return out


# --- the two outputs ---
def anim_tracks(clip, tracks, prefix="", flat=False):
    """AnimTrack component dicts for the scene file. prefix: the path from the Animator's object
    to the objects standing for the model's nodes. flat: those objects are all direct children
    (named after the node), rather than nested as the nodes are."""
    out = []
    for node, prop, times, vals in tracks:
        keys = []
        for tm, v in zip(times, vals):
            keys += [round(tm, 4)] + [round(x, 4) for x in v]
        path = node.split("/")[-1] if flat else node
        target = "/".join(p for p in (prefix, path) if p)
        out.append({"type": "AnimTrack", "clip": clip, "target": target, "property": prop, "keys": keys})
    return out


def gltf_tracks(tracks, model):
    """The same motion as glTF animation channels on the model's nodes (by their leaf name)."""
    out = []
    for node, prop, times, vals in tracks:
        leaf = node.split("/")[-1]
        n = model.find(leaf)
        if prop == "position":
            base = n.position
            vals = [(base[0] + v[0], base[1] + v[1], base[2] + v[2]) for v in vals]
        elif prop == "rotation" and any(n.rotation):
            raise SystemExit("clip on %s: rotations are kept for nodes at rest rotation zero" % leaf)
        path = {"position": "translation", "rotation": "rotation", "scale": "scale"}[prop]
        out.append((leaf, path, [float(x) for x in times], vals))
    return out
