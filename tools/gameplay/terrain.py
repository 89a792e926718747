"""The mountain pass's ground: a height field that the road is cut into, rising to peaks past the
world's walls, written as tiles under content/models/terrain/ (one model each, so the renderer
culls what is out of reach) by the gameplay scene tool.

The bus never drives on it: the road's own solid pieces and the crash barriers hold it (see
levels.road_surfaces, places.mountain_pass); the valley floor's ground catches anything else.
Heights come from the road (roads.py): level with it beside it, a slope up the valley's sides,
steep peaks beyond the walls, and a little deterministic roughness.
"""
import math
import os
import sys

from . import roads
from .common import obj, comp, ROOT

MODEL_PREFIX = "pass_"
CELL = 20.0        # metres between height samples
TILE = 10          # cells a tile's side
OUTSIDE = 380.0    # metres of mountains past the walls
FLAT = 12.0        # metres from the road's middle where the ground is the road's level
BLEND = 50.0       # and where it has become the valley side
BELOW = -1.5       # what sinks under the valley floor stays out of sight
GRASS = (0.42, 0.49, 0.30, 1)  # the slopes' colour (snow whitens it)


def _noise(x, z):
    # A few crossed waves: hummocks of tens of metres, the same on every run.
    return (3.0 * math.sin(x * 0.021 + 1.3) * math.cos(z * 0.017 + 0.4) +
            1.6 * math.sin(x * 0.053 + z * 0.037) + 0.8 * math.cos(x * 0.11 - z * 0.09))


def _box(i):
    from .levels import world_box  # late: levels loads the place builders, which load this
    return world_box(i)


def _natural(i, x, z, road_y):
    x0, z0, x1, z1 = _box(i)
    # The valley rises with the road, and its sides rise away from it ...
    d, _ = roads.distance_to_roads(i, x, z)
    side = road_y + 0.28 * max(0.0, d - FLAT) + _noise(x, z) * min(1.0, d / 80)
    # ... and past the walls into peaks all round.
    out = max(x0 - x, x - x1, z0 - z, z - z1, 0.0)
    return side + 0.0035 * out * out + 0.35 * out


def height(i, x, z):
    """The ground's height at (x, z)."""
    d, road_y = roads.distance_to_roads(i, x, z)
    flat = road_y - 0.35
    if d <= FLAT:
        h = flat
    else:
        t = min(1.0, (d - FLAT) / (BLEND - FLAT))
        t = t * t * (3 - 2 * t)
        h = flat + (_natural(i, x, z, road_y) - flat) * t
    return h if h > 0.05 else BELOW


def _grid(i):
    x0, z0, x1, z1 = _box(i)
    x0, z0, x1, z1 = x0 - OUTSIDE, z0 - OUTSIDE, x1 + OUTSIDE, z1 + OUTSIDE
    nx, nz = int(math.ceil((x1 - x0) / CELL)), int(math.ceil((z1 - z0) / CELL))
    nx += (-nx) % TILE
    nz += (-nz) % TILE
    hs = [[round(height(i, x0 + a * CELL, z0 + b * CELL), 2) for a in range(nx + 1)] for b in range(nz + 1)]
    return x0, z0, nx, nz, hs


def write_models(i=roads.PASS_LEVEL):
    """Writes one .glb per tile (models/terrain/pass_<a>_<b>.glb), in world coordinates, so each
    tile's bounds are its own and the renderer culls it on its own. Returns the model names."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    from glb_writer import GlbWriter
    x0, z0, nx, nz, hs = _grid(i)
    folder = os.path.join(ROOT, "models", "terrain")
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.startswith(MODEL_PREFIX) and old.endswith(".glb"):
            os.remove(os.path.join(folder, old))
    names = []
    for tb in range(nz // TILE):
        for ta in range(nx // TILE):
            pos, nor, idx = [], [], []
            for b in range(tb * TILE, tb * TILE + TILE + 1):
                for a in range(ta * TILE, ta * TILE + TILE + 1):
                    h = hs[b][a]
                    hx = hs[b][min(a + 1, nx)] - hs[b][max(a - 1, 0)]
                    hz = hs[min(b + 1, nz)][a] - hs[max(b - 1, 0)][a]
                    n = (-hx, 2 * CELL, -hz)
                    ln = math.sqrt(sum(c * c for c in n))
                    # glTF's x runs the other way from the game's (the game negates it on load).
                    pos.append((-(x0 + a * CELL), h, z0 + b * CELL))
                    nor.append((-n[0] / ln, n[1] / ln, n[2] / ln))
            if max(p[1] for p in pos) <= BELOW:
                continue  # all under the valley floor
            row = TILE + 1
            for b in range(TILE):
                for a in range(TILE):
                    p = b * row + a
                    idx += [p, p + 1, p + row + 1, p, p + row + 1, p + row]
            w = GlbWriter()
            # White paint: the renderer's tint gives it the grass's colour, or the snow's.
            grass = w.material("PaintGround", color=(1, 1, 1, 1), roughness=1.0)
            name = "%s%d_%d" % (MODEL_PREFIX, ta, tb)
            w.node("Ground", mesh=w.mesh("Ground", pos, nor, None, idx, grass))
            with open(os.path.join(folder, name + ".glb"), "wb") as f:
                f.write(w.glb(roots=[0]))
            names.append("terrain/" + name)
    return names


_tiles = {}


def terrain_object(i):
    """The ground of the pass: one object per tile."""
    if i not in _tiles:
        _tiles[i] = write_models(i)
    from .world import snow_changer, level_root, SNOWABLE  # late, as for the levels
    kids = []
    for k, name in enumerate(_tiles[i]):
        kids.append(obj("Tile%d" % k, comp("Renderer", model=name, tint=list(GRASS)), snow_changer("SnowGround")))
        path = level_root(i) + "/Place/Terrain/Tile%d" % k
        if path not in SNOWABLE:
            SNOWABLE.append(path)
    return obj("Terrain", children=kids)
