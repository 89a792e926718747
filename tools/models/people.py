"""Passengers of several builds and clothes, made of rigid parts with pivots at the joints, and
birds with wings on their own nodes.

A person stands on y = 0 facing +z. Nodes (each at its joint, rest rotation zero):
  Hips > UpperLegL > LowerLegL, Hips > UpperLegR > LowerLegR,
  Hips > Torso > Head, Torso > UpperArmL > LowerArmL, Torso > UpperArmR > LowerArmR.
Thighs and arms hang along -y, so a pitch (rotation about x) swings them; negative is forwards.
A bird: Body > Head, WingL, WingR (pivots at the shoulders; roll about z flaps), Tail."""
from . import clips
from .geom import Mesh
from .kit import Kit

# name, height (m), girth (x 1 = average), skin, hair, top, bottom, shoes, dress
PEOPLE = [
    ("passenger_man", 1.78, 1.0, "#d7a17c", "#3b2a1e", "#3d6fb6", "#2d3340", "#1f1f22", False),
    ("passenger_woman", 1.66, 0.9, "#f0c8a8", "#7b4a22", "#c2413a", "#283042", "#3a2a24", True),
    ("passenger_heavy", 1.74, 1.35, "#a8734f", "#1c1a19", "#5d8a3c", "#4b4032", "#2a2520", False),
    ("passenger_tall", 1.9, 0.88, "#8d5a3b", "#161414", "#e0e0dc", "#1e2a44", "#101012", False),
    ("passenger_elder", 1.64, 1.05, "#e8c0a0", "#cfcfcf", "#8b6f9e", "#595959", "#3a3230", True),
    ("passenger_teen", 1.58, 0.85, "#c98e64", "#2a1d14", "#f2b630", "#3f5a8a", "#e6e6e6", False),
    ("passenger_worker", 1.8, 1.12, "#e3b48f", "#5a3c20", "#f07c1d", "#3a4a5e", "#2b241d", False),
    ("passenger_student", 1.7, 0.92, "#b47750", "#0f0e0d", "#3aa59b", "#22262e", "#b3352b", True),
]

BIRDS = [
    # name, body, wing, head, beak, size
    ("bird_pigeon", "#8d929c", "#6d727c", "#5d6f7a", "#2a2a2a", 1.0),
    ("bird_gull", "#f2f2ef", "#a9b0b8", "#f7f7f5", "#e8b51e", 1.35),
    ("bird_crow", "#1f2024", "#15161a", "#1a1b1e", "#111111", 1.1),
    ("bird_sparrow", "#8a6a48", "#5e4a34", "#6f5238", "#3a3026", 0.7),
    ("bird_parrot_green", "#1fbf4f", "#17a34a", "#2fd35f", "#e8b51e", 1.1),
    ("bird_parrot_red", "#e53935", "#1e88e5", "#f2c230", "#2a2a2a", 1.15),
    ("bird_parrot_blue", "#1e88e5", "#f2c230", "#1565c0", "#2a2a2a", 1.1),
]

PERSON_NODES = ["Hips", "Torso", "Head", "UpperLegL", "LowerLegL", "UpperLegR", "LowerLegR",
                "UpperArmL", "LowerArmL", "UpperArmR", "LowerArmR"]
BIRD_NODES = ["Body", "Head", "WingL", "WingR", "Tail"]


def hip_height(height):
    return round(height * 0.53, 3)


def make_kit():
    kit = Kit("people")
    a = kit.atlas

    def face(skin, hair):
        def paint(cv, x, y, w, h):
            cv.fill(x, y, w, h, skin)
            cv.fill(x, y, w, 4, hair)
            cv.fill(x + 3, y + 7, 2, 2, "#1b1b1b")
            cv.fill(x + 11, y + 7, 2, 2, "#1b1b1b")
            cv.fill(x + 6, y + 12, 4, 1, "#8a4a3a")
        return paint

    for p in PEOPLE:
        name, height, girth, skin, hair, top, bottom, shoes, dress = p
        fuv = a.region("face_" + name, 16, 16, face(skin, hair))
        person(kit, name, height, girth, skin, hair, top, bottom, shoes, dress, fuv)
    for b in BIRDS:
        bird(kit, *b)
    return kit


def person(kit, name, height, girth, skin, hair, top, bottom, shoes, dress, face_uv):
    c = kit.c
    s = height / 1.75
    hip = hip_height(height)
    m = kit.model(name, required=PERSON_NODES, kind="person", height=height, hipHeight=hip,
                  seatHip=round(clips.seat_hip(hip), 3))
    thigh, shin = hip * 0.5, hip * 0.5
    torso_h, neck = 0.52 * s, 0.05 * s
    shoulder = 0.2 * s * (0.85 + 0.15 * girth)
    leg_w = 0.14 * s * (0.8 + 0.2 * girth)
    hips = Mesh()
    hips.box(0, 0.02, 0, 0.32 * s * girth, 0.16, 0.2 * s * girth, "Matte", c(bottom))
    if dress:
        hips.cylinder(0.2 * s * girth, 0.27 * s * girth, 0.02, "Matte", c(top), seg=8)
        with hips.at(y=-0.32 * s):
            hips.cylinder(0.27 * s * girth, 0.2 * s * girth, 0.34 * s, "Matte", c(top), seg=8, caps=False)
    hn = m.node("Hips", position=(0, hip, 0), mesh=hips)
    for side, tag in ((-1, "L"), (1, "R")):
        up = Mesh()
        up.box(0, -thigh / 2, 0, leg_w, thigh + 0.04, leg_w * 1.1, "Matte", c(bottom if not dress else skin))
        un = hn.add("UpperLeg" + tag, position=(side * 0.09 * s * girth, 0, 0), mesh=up)
        lo = Mesh()
        lo.box(0, -shin / 2 + 0.04, 0, leg_w * 0.85, shin - 0.02, leg_w * 0.95,
               "Matte", c(bottom if not dress else skin))
        lo.box(0, -shin + 0.04, 0.05, leg_w * 0.95, 0.08, 0.26 * s, "Matte", c(shoes))
        un.add("LowerLeg" + tag, position=(0, -thigh, 0), mesh=lo)
    tor = Mesh()
    w = 0.36 * s * (0.7 + 0.3 * girth)
    d = 0.22 * s * girth
    tor.box(0, torso_h / 2, 0, w, torso_h, d, "Matte", c(top))
    if girth > 1.2:
        tor.box(0, torso_h * 0.3, d / 2, w * 0.8, torso_h * 0.45, 0.08, "Matte", c(top))
    tor.box(0, torso_h + neck / 2, 0, 0.1 * s, neck, 0.1 * s, "Matte", c(skin))
    tn = hn.add("Torso", position=(0, 0.08, 0), mesh=tor)
    head = Mesh()
    hs = 0.22 * s
    head.box(0, hs / 2, 0, hs * 0.85, hs, hs * 0.95, "Matte", c(skin), faces={"+z": face_uv})
    head.box(0, hs + 0.02, -0.01, hs * 0.9, 0.06, hs, "Matte", c(hair))
    if dress:
        head.box(0, hs * 0.55, -hs * 0.45, hs * 0.9, hs * 0.9, 0.06, "Matte", c(hair))
    tn.add("Head", position=(0, torso_h + neck, 0), mesh=head)
    arm_w = 0.1 * s * (0.8 + 0.2 * girth)
    upper, lower = 0.3 * s, 0.28 * s
    for side, tag in ((-1, "L"), (1, "R")):
        ua = Mesh()
        ua.box(0, -upper / 2, 0, arm_w, upper + 0.04, arm_w, "Matte", c(top))
        an = tn.add("UpperArm" + tag, position=(side * (w / 2 + arm_w / 2), torso_h - 0.05, 0), mesh=ua)
        la = Mesh()
        la.box(0, -lower / 2, 0, arm_w * 0.85, lower, arm_w * 0.85, "Matte", c(skin if girth < 1.2 else top))
        la.box(0, -lower - 0.05, 0, arm_w * 0.8, 0.1, arm_w * 0.9, "Matte", c(skin))
        an.add("LowerArm" + tag, position=(0, -upper, 0), mesh=la)
    # The same motions as the scene clips, for viewers and the showcase.
    m.clips = {"Walk": clips.gltf_tracks(clips.walk(hip), m), "Sit": clips.gltf_tracks(clips.sit(hip), m),
               "Stand": clips.gltf_tracks(clips.stand(hip), m)}
    return m


def bird(kit, name, body_c, wing_c, head_c, beak_c, size):
    c = kit.c
    m = kit.model(name, required=BIRD_NODES, kind="bird", size=size)
    s = 0.16 * size
    body = Mesh()
    body.blob(s * 0.55, s * 0.5, s, "Matte", c(body_c), seg=6, rings=4)
    bn = m.node("Body", mesh=body)
    head = Mesh()
    head.blob(s * 0.38, s * 0.38, s * 0.4, "Matte", c(head_c), seg=6, rings=4)
    with head.at(z=s * 0.35, rx=90):
        head.cylinder(s * 0.1, 0, s * 0.35, "Matte", c(beak_c), seg=4)
    head.box(-s * 0.2, s * 0.1, s * 0.2, 0.01, s * 0.08, s * 0.08, "Matte", c("#111111"))
    head.box(s * 0.2, s * 0.1, s * 0.2, 0.01, s * 0.08, s * 0.08, "Matte", c("#111111"))
    bn.add("Head", position=(0, s * 0.45, s * 0.85), mesh=head)
    for side, tag in ((-1, "L"), (1, "R")):
        wing = Mesh()
        span = s * 2.6
        pts = [(0, 0, s * 0.45), (side * span, 0, s * 0.05), (side * span * 0.9, 0, -s * 0.35),
               (0, 0, -s * 0.5)]
        top = pts if side < 0 else list(reversed(pts))
        wing.poly(top, "Matte", c(wing_c))
        wing.poly(list(reversed(top)), "Matte", c(body_c))
        bn.add("Wing" + tag, position=(side * s * 0.45, s * 0.2, 0), mesh=wing)
    tail = Mesh()
    tail.poly([(-s * 0.3, 0, -s * 0.6), (s * 0.3, 0, -s * 0.6), (s * 0.1, 0, 0), (-s * 0.1, 0, 0)],
              "Matte", c(wing_c))
    tail.poly([(-s * 0.1, 0, 0), (s * 0.1, 0, 0), (s * 0.3, 0, -s * 0.6), (-s * 0.3, 0, -s * 0.6)],
              "Matte", c(wing_c))
    bn.add("Tail", position=(0, s * 0.05, -s * 0.85), mesh=tail)
    legs = Mesh()
    for side in (-1, 1):
        legs.box(side * s * 0.2, -s * 0.65, 0, s * 0.06, s * 0.5, s * 0.06, "Matte", c("#c77a3a"))
    bn.add("Legs", mesh=legs)
    m.clips = {"Flap": clips.gltf_tracks(clips.flap(), m), "Glide": clips.gltf_tracks(clips.glide(), m)}
    return m
