"""The building kit: facades with windows, shops with awnings and signs, flat and pitched roofs,
each building in a day version and a night version in which most windows glow (lit window tiles
in the facade, whose panes the kit's glow map lights; the shop window is a lit pane in the kit's
WindowLit material).

A building stands on y = 0 with its front (the street side) towards +z, centred on x. Nodes:
Walls (all facades), RoofTop and Shop (a shop front, where there is one). Scenes that build
streets can also call building() with their own sizes and colours: the atlas regions are
shared."""
from .atlas import GlowMap
from .geom import Mesh
from .kit import Kit

WINDOW_GLOW = (1, 0.78, 0.42)  # a lit room's warm light

FLOOR = 3.0   # metres a storey
BAY = 3.0     # metres a window bay

# name, bays wide, bays deep, storeys, wall colour, window style, roof, shop sign (or None)
BUILDINGS = [
    ("house_small", 3, 3, 2, "#d9c9a8", "sash", "pitched", None),
    ("house_terrace", 2, 4, 3, "#a65b44", "sash", "pitched", None),
    ("shop_cafe", 3, 3, 3, "#e6dfcf", "sash", "flat", "CAFE"),
    ("shop_bakery", 3, 3, 2, "#c9b38a", "sash", "flat", "BAKERY"),
    ("shop_market", 5, 4, 2, "#b7c3cc", "wide", "flat", "MARKET"),
    ("shop_books", 2, 3, 4, "#8a9bb0", "sash", "flat", "BOOKS"),
    ("apartment_block", 5, 4, 6, "#cfc6b8", "wide", "flat", None),
    ("office_tower", 4, 4, 10, "#6f8196", "glass", "flat", "BANK"),
    ("hotel", 6, 3, 5, "#e8d9b8", "wide", "flat", "HOTEL"),
]


def make_kit():
    kit = Kit("buildings", size=512, swatch_rows=2)
    kit.material("Facade", atlas=kit.atlas, roughness=0.9)
    kit.glow = GlowMap(kit.atlas)
    kit.windows = {}
    kit.lit_windows = {}
    for style in ("sash", "wide", "glass"):
        kit.windows[style] = window_bay(kit, style)
        kit.lit_windows[style] = window_bay(kit, style, lit=True)
    kit.shopfront = {}
    for b in BUILDINGS:
        if b[7]:
            kit.shopfront[b[7]] = shop_sign(kit, b[7])
    kit.door_uv = kit.atlas.region("door", 32, 64, _door)
    for b in BUILDINGS:
        for night in (False, True):
            building(kit, b[0] + ("_night" if night else ""), *b[1:], night=night)
    return kit


def window_bay(kit, style, lit=False):
    """One storey of one bay: wall around a window; a lit one's panes glow in the kit's glow map
    (the frame and the glazing bars stay dark)."""
    def paint():
        def p(cv, x, y, w, h):
            cv.fill(x, y, w, h, (255, 255, 255))  # walls take their colour from the material
            if style == "sash":
                box = (x + 18, y + 14, 28, 40)
            elif style == "wide":
                box = (x + 8, y + 16, 48, 32)
            else:
                box = (x + 2, y + 4, 60, 54)
            bx, by, bw, bh = box
            cv.fill(bx - 2, by + bh, bw + 4, 3, "#d8d4cc")  # sill
            cv.fill(bx, by, bw, bh, "#e9e6df")
            layers = [cv, kit.glow.canvas] if lit else [cv]
            for k, c in enumerate(layers):
                glow = k == 1
                c.fill(bx + 2, by + 2, bw - 4, bh - 4, "#ffffff" if glow else "#3f5566")
                for yy in range(by + 2, by + bh - 2):
                    t = (yy - by) / bh
                    if glow:
                        v = int(255 - 70 * t)  # brighter under the ceiling light
                        c.fill(bx + 2, yy, bw - 4, 1, (v, v, v))
                    elif lit:
                        c.fill(bx + 2, yy, bw - 4, 1, (255, int(214 - 40 * t), int(140 - 50 * t)))
                    else:
                        c.fill(bx + 2, yy, bw - 4, 1, (int(70 + 60 * t), int(95 + 55 * t), int(115 + 50 * t)))
                bar = (0, 0, 0) if glow else "#e9e6df"
                c.fill(bx + 2, by + bh // 2, bw - 4, 2, bar)
                if style != "glass":
                    c.fill(bx + bw // 2 - 1, by + 2, 2, bh - 4, bar)
        return p
    return kit.atlas.region("window_" + style + ("_lit" if lit else ""), 64, 64, paint())


def shop_sign(kit, text):
    """A shop front for one storey: a sign band over a wide window and a door."""
    def paint():
        def p(cv, x, y, w, h):
            cv.fill(x, y, w, h, "#50555e")
            cv.fill(x, y, w, 19, "#1e5fb4" if len(text) % 2 else "#7a2b3a")
            cv.text(x + (w - len(text) * 12 + 2) // 2, y + 3, text, "#ffffff", 2)
            cv.fill(x + 2, y + 20, w - 4, h - 22, "#5d7d92")
            for yy in range(y + 20, y + h - 2):
                cv.fill(x + 2, yy, w - 4, 1, (80 + (yy - y), 110 + (yy - y) // 2, 130 + (yy - y) // 2))
            for k in range(1, 4):
                cv.fill(x + k * w // 4, y + 20, 2, h - 22, "#50555e")
        return p
    return kit.atlas.region("shop_" + text, 96, 48, paint())


def _door(cv, x, y, w, h):
    cv.fill(x, y, w, h, "#ffffff")
    cv.fill(x + 4, y + 8, w - 8, h - 8, "#8a6040")
    cv.fill(x + 8, y + 14, w - 16, 18, "#3f5566")
    cv.fill(x + w - 10, y + 38, 3, 3, "#d4b24a")


def building(kit, name, bays, depth, storeys, colour, style, roof, sign, night=False,
             required_extra=()):
    c = kit.c
    W, D, H = bays * BAY, depth * BAY, storeys * FLOOR
    m = kit.model(name, required=["Walls", "RoofTop"] + (["Shop"] if sign else []) + list(required_extra),
                  kind="building", width=W, depth=D, height=H, storeys=storeys, night=night, roof=roof,
                  ridge=round(H + D * 0.42, 3) if roof == "pitched" else H)
    # The wall colour tints the white of the window tiles: give each wall colour its material.
    tint = tuple(int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)) + (1,)
    matname = "Facade_" + colour.lstrip("#")
    if matname not in kit.materials:
        kit.material(matname, atlas=kit.atlas, roughness=0.9, color=tint)
    if night:
        # The same walls, with the glow map lighting the lit windows' panes.
        matname = "FacadeLit_" + colour.lstrip("#")
        if matname not in kit.materials:
            kit.material(matname, atlas=kit.atlas, roughness=0.9, color=tint, emissive=WINDOW_GLOW,
                         glow=kit.glow)
    walls = Mesh()
    win = kit.windows[style]
    lit_pattern = 0
    for side, (nx, nz, width, bays_n) in enumerate(((0, 1, W, bays), (0, -1, W, bays), (1, 0, D, depth),
                                                    (-1, 0, D, depth))):
        for s in range(storeys):
            for b in range(bays_n):
                u0 = -width / 2 + b * BAY
                y0 = s * FLOOR
                if sign and side == 0 and s == 0:
                    continue
                uv = win
                if side == 0 and s == 0 and b == bays_n // 2 and not sign:
                    uv = kit.door_uv
                # At night most windows glow; a fixed pattern leaves some rooms dark.
                lit_pattern = (lit_pattern * 7 + s * 3 + b * 5 + side) % 11
                if night and uv is win and lit_pattern >= 4:
                    uv = kit.lit_windows[style]
                _face(walls, nx, nz, W, D, u0, y0, BAY, FLOOR, matname, uv)
    if sign:
        shop = Mesh()
        front = kit.shopfront[sign]
        shop.quad((-W / 2, 0, D / 2 + 0.02), (W / 2, 0, D / 2 + 0.02), (W / 2, FLOOR, D / 2 + 0.02),
                  (-W / 2, FLOOR, D / 2 + 0.02), "Facade", front)
        if night:
            # The shop window lit from inside, below the sign band.
            shop.quad((-W / 2 + 0.1, 0.1, D / 2 + 0.04), (W / 2 - 0.1, 0.1, D / 2 + 0.04),
                      (W / 2 - 0.1, FLOOR * 0.56, D / 2 + 0.04), (-W / 2 + 0.1, FLOOR * 0.56, D / 2 + 0.04),
                      "WindowLit", c("#ffffff"))
        # An awning over the shop window.
        # The awning hangs below the sign band (the top 40 % of the shop tile).
        shop.xprism([(D / 2, 1.45), (D / 2 + 1.3, 1.2), (D / 2 + 1.3, 1.3), (D / 2, 1.75)],
                    -W / 2 + 0.2, W / 2 - 0.2, "Matte",
                    c("#c23b32" if len(sign) % 2 else "#2f7a4a"))
        m.node("Shop", mesh=shop)
    r = Mesh()
    if roof == "pitched":
        r.xprism([(-D / 2 - 0.3, H), (D / 2 + 0.3, H), (0, H + D * 0.42)], -W / 2 - 0.2, W / 2 + 0.2, "Matte",
                 c("#7a3b2c"), caps=False)
        r.poly([(W / 2, H, D / 2), (W / 2, H, -D / 2), (W / 2, H + D * 0.42 - 0.2, 0)], "Matte", c(colour))
        r.poly([(-W / 2, H, -D / 2), (-W / 2, H, D / 2), (-W / 2, H + D * 0.42 - 0.2, 0)], "Matte", c(colour))
        r.box(W * 0.25, H + D * 0.35, -D * 0.1, 0.6, 1.2, 0.6, "Matte", c("#8a5a44"))
    else:
        r.box(0, H + 0.05, 0, W, 0.1, D, "Matte", c("#5b5f66"))
        for x, z, sx, sz in ((0, D / 2 - 0.1, W, 0.2), (0, -D / 2 + 0.1, W, 0.2), (W / 2 - 0.1, 0, 0.2, D),
                             (-W / 2 + 0.1, 0, 0.2, D)):
            r.box(x, H + 0.35, z, sx, 0.7, sz, "Matte", c(colour))
        r.box(-W * 0.2, H + 0.6, -D * 0.15, 1.6, 1.0, 1.4, "Metal", c("#9aa0a8"))
    m.node("RoofTop", mesh=r)
    m.node("Walls", mesh=walls)
    return m


def _face(mesh, nx, nz, W, D, u0, y0, w, h, mat, uv):
    """One tile of a facade; u runs left to right as seen from outside."""
    if nz == 1:
        z = D / 2
        mesh.quad((u0, y0, z), (u0 + w, y0, z), (u0 + w, y0 + h, z), (u0, y0 + h, z), mat, uv)
    elif nz == -1:
        z = -D / 2
        mesh.quad((-u0, y0, z), (-u0 - w, y0, z), (-u0 - w, y0 + h, z), (-u0, y0 + h, z), mat, uv)
    elif nx == 1:
        x = W / 2
        mesh.quad((x, y0, -u0), (x, y0, -u0 - w), (x, y0 + h, -u0 - w), (x, y0 + h, -u0), mat, uv)
    else:
        x = -W / 2
        mesh.quad((x, y0, u0), (x, y0, u0 + w), (x, y0 + h, u0 + w), (x, y0 + h, u0), mat, uv)
