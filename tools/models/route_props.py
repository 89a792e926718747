"""The route's furniture, in the street kit: checkpoint arches, the finish arch, barrier gates,
guide arrows painted on the lane, and the bays painted at stops and at the finish.

Each stands on y = 0 facing +z (the way the bus drives through it), centred on x, metres. Arches
and the gate's frame are in the kit's Paint material, so a scene's `tint` gives them their colour
(a checkpoint's look before and after it is passed). Named nodes: an arch's Frame and Sign; the
gate's Post and Arm (the arm's origin is its hinge on top of the post, and it reaches over the
road towards -x); a marking's Marking."""
from .geom import Mesh

ARCH_SPAN = 10.4   # between the posts' centres
ARCH_HEIGHT = 5.0  # the top beam's middle
GATE_SPAN = 10.5   # the arm's reach from its hinge
GATE_HINGE = 1.1   # the hinge's height


def add_regions(kit):
    a = kit.atlas

    def checkpoint(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#1b1b1b")
        cv.text(x + (w - 10 * 6 + 1) // 2, y + 4, "CHECKPOINT", "#ffffff", 1)
    kit.checkpoint_uv = a.region("checkpoint", 64, 14, checkpoint)

    def finish(cv, x, y, w, h):
        for k in range(w // 8):
            for row in range(2):
                cv.fill(x + k * 8, y + row * 8, 8, 8, "#111111" if (k + row) % 2 else "#f4f4f2")
        cv.fill(x + w // 2 - 22, y + 3, 44, 10, "#f4f4f2")
        cv.text(x + w // 2 - 17, y + 5, "FINISH", "#111111", 1)
    kit.finish_uv = a.region("finish", 96, 16, finish)

    def stripes(cv, x, y, w, h):
        for k in range(w // 8):
            cv.fill(x + k * 8, y, 8, h, "#e63b2e" if k % 2 == 0 else "#f4f4f2")
    kit.barrier_uv = a.region("barrier", 64, 8, stripes)

    def bus_text(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#3a3d42")  # asphalt under the letters: the bay sits on the road
        cv.text(x + (w - 3 * 6 + 1) // 2, y + (h - 7) // 2, "BUS", "#f5d142", 1)
    kit.bus_text_uv = a.region("bay_bus", 24, 12, bus_text)

    def p_text(cv, x, y, w, h):
        cv.fill(x, y, w, h, "#3a3d42")
        cv.text(x + (w - 5) // 2, y + (h - 7) // 2, "P", "#f5f5f5", 1)
    kit.p_text_uv = a.region("bay_p", 12, 12, p_text)


def arch(kit, name, sign_uv, sign_height):
    """Two posts and a beam over the lane; a sign band across the beam, both faces."""
    c = kit.c
    m = kit.model(name, required=["Frame", "Sign"], kind="arch", span=ARCH_SPAN, height=ARCH_HEIGHT)
    f = Mesh()
    half = ARCH_SPAN / 2
    for x in (-half, half):
        f.box(x, ARCH_HEIGHT / 2, 0, 0.4, ARCH_HEIGHT, 0.4, "Paint", c("#ffffff"))
        f.box(x, 0.1, 0, 0.8, 0.2, 0.8, "Metal", c("#5f6670"))  # the foot
    f.box(0, ARCH_HEIGHT, 0, ARCH_SPAN + 0.4, 0.5, 0.4, "Paint", c("#ffffff"))
    m.node("Frame", mesh=f)
    s = Mesh()
    w = 4.6
    s.box(0, 0, 0, w, sign_height, 0.1, "Sign", sign_uv,
          faces={"+z": sign_uv, "-z": sign_uv, "+x": c("#1b1b1b"), "-x": c("#1b1b1b"),
                 "+y": c("#1b1b1b"), "-y": c("#1b1b1b")})
    m.node("Sign", position=(0, ARCH_HEIGHT + 0.25 + sign_height / 2, 0), mesh=s)
    return m


def finish_arch(kit):
    """The finish: a chequered banner the width of the road on two posts."""
    c = kit.c
    m = kit.model("route_finish", required=["Frame", "Banner"], kind="arch", span=ARCH_SPAN,
                  height=ARCH_HEIGHT)
    f = Mesh()
    half = ARCH_SPAN / 2
    for x in (-half, half):
        f.box(x, (ARCH_HEIGHT + 0.7) / 2, 0, 0.3, ARCH_HEIGHT + 0.7, 0.3, "Metal", c("#d7d9dc"))
        f.box(x, 0.1, 0, 0.7, 0.2, 0.7, "Metal", c("#5f6670"))
    m.node("Frame", mesh=f)
    b = Mesh()
    b.box(0, 0, 0, ARCH_SPAN, 1.0, 0.12, "Sign", kit.finish_uv,
          faces={"+z": kit.finish_uv, "-z": kit.finish_uv, "+x": c("#f4f4f2"), "-x": c("#f4f4f2"),
                 "+y": c("#f4f4f2"), "-y": c("#f4f4f2")})
    m.node("Banner", position=(0, ARCH_HEIGHT + 0.2, 0), mesh=b)
    return m


def gate(kit):
    """A barrier: a post on the right of the road and a striped arm that lifts about its hinge."""
    c = kit.c
    m = kit.model("route_gate", required=["Post", "Arm"], kind="gate", reach=GATE_SPAN,
                  hinge=GATE_HINGE)
    p = Mesh()
    p.box(0, GATE_HINGE / 2, 0, 0.45, GATE_HINGE, 0.45, "Paint", c("#ffffff"))
    p.box(0, GATE_HINGE + 0.12, 0, 0.55, 0.24, 0.55, "Metal", c("#4a5058"))
    p.box(0, 0.05, 0, 0.8, 0.1, 0.8, "Metal", c("#5f6670"))
    m.node("Post", mesh=p)
    a = Mesh()
    a.box(-GATE_SPAN / 2, 0, 0, GATE_SPAN, 0.2, 0.16, "Matte", kit.barrier_uv,
          faces={"+x": c("#e63b2e"), "-x": c("#e63b2e")})
    a.box(0.5, 0, 0, 0.7, 0.34, 0.3, "Metal", c("#3e434a"))  # the counterweight
    a.box(-GATE_SPAN + 0.2, -0.45, 0, 0.08, 0.7, 0.08, "Metal", c("#8b929b"))  # the drop leg
    m.node("Arm", position=(0, GATE_HINGE + 0.12, 0), mesh=a)
    return m


def guide_arrow(kit):
    """A chevron painted on the lane, pointing ahead (+z), glowing faintly so it reads at night."""
    c = kit.c
    m = kit.model("route_arrow", required=["Marking"], kind="marking", length=2.6)
    g = Mesh()
    for side in (-1, 1):
        with g.at(side * 0.75, 0.03, -0.75, ry=-side * 45):
            g.box(0, 0, 0, 0.45, 0.02, 2.4, "Guide", c("#ffe14d"), faces={"-y": None})
    m.node("Marking", mesh=g)
    return m


def bay(kit, name, width, length, colour, text_uv, text_size):
    """A bay's outline painted on the road, with its word at the end the bus drives into."""
    c = kit.c
    m = kit.model(name, required=["Marking"], kind="marking", width=width, length=length)
    g = Mesh()
    line = 0.18
    y = 0.03
    for x in (-width / 2 + line / 2, width / 2 - line / 2):
        g.box(x, y, 0, line, 0.02, length, "Matte", c(colour), faces={"-y": None})
    for z in (-length / 2 + line / 2, length / 2 - line / 2):
        g.box(0, y, z, width - 2 * line, 0.02, line, "Matte", c(colour), faces={"-y": None})
    tw, th = text_size
    g.quad((tw / 2, y + 0.011, length / 2 - 1.2 - th), (-tw / 2, y + 0.011, length / 2 - 1.2 - th),
           (-tw / 2, y + 0.011, length / 2 - 1.2), (tw / 2, y + 0.011, length / 2 - 1.2), "Matte", text_uv)
    m.node("Marking", mesh=g)
    return m


def make(kit):
    kit.material("Paint", atlas=kit.atlas, roughness=0.45, metallic=0.1)
    kit.material("Guide", atlas=kit.atlas, roughness=0.8, emissive=(0.35, 0.29, 0.05))
    add_regions(kit)
    arch(kit, "route_checkpoint", kit.checkpoint_uv, 0.6)
    finish_arch(kit)
    gate(kit)
    guide_arrow(kit)
    bay(kit, "route_bus_bay", 3.2, 13, "#f5d142", kit.bus_text_uv, (2.0, 1.0))
    bay(kit, "route_parking_bay", 3.4, 13, "#f5f5f5", kit.p_text_uv, (1.2, 1.2))
