"""Life on the streets of each level (hooks: see extras.py): cars and vans looping along the
roads in their lanes, traffic lights at the town's crossings, the junctions where lanes cross,
and people walking the pavements.

Everything is derived from the roads the place builder lays (places.road_lines), so longer or
bent roads carry traffic with no change here: every point where two roads meet is a junction,
every four-way crossing of a signalled place has a set of lights, and the lane loops run out
from one dead end to another along the right-hand lanes, turning left or right at the junctions
on the way, round at the far end and back (see road_graph and ways). They keep off the route's
closed gates: the barrier spans the road, so cars turn back short of it.
The rules the cars follow live in platform/vehicle/traffic.h.
"""
import math

from models import scene as kit
from models.street import CAR_WHEELS, CAR_WHEEL_RADIUS, car_wheelbase

from .common import obj, comp
from . import places

LANE = 2.0            # metres right of a road's middle line: a lane's middle
ROAD_TOP = 0.045      # the road surface's height (levels.py lays 0.05 m slabs at 0.02)
SIGNALLED = {0, 3}    # the town centre and the city at night have lights at their crossings
CAR_KINDS = 3              # models per level: each one more costs draws in every frame
PEOPLE_KINDS = 4
CARS_PER_METRE = 1 / 55.0  # of loop length
MAX_CARS = 14              # per level
CRUISE_KMH = [32, 30, 28, 30, 36]
LIGHT = dict(green=11, amber=3, clear=2)
PEOPLE = ["passenger_man", "passenger_woman", "passenger_heavy", "passenger_tall", "passenger_elder",
          "passenger_teen", "passenger_worker", "passenger_student"]
MAX_PEOPLE = 12
WALK_SPEEDS = [1.2, 1.35, 1.5, 1.1, 1.4, 1.25]


def r(v):
    return round(v, 3)


def level_root(i):
    return "/Levels/Level%d" % (i + 1)


# --- geometry on the ground (x, z) ---------------------------------------------------------------

def _flat(p):
    return (p[0], p[1]) if len(p) == 2 else (p[0], p[2])


def _unit(dx, dz):
    l = math.hypot(dx, dz)
    return (dx / l, dz / l) if l > 1e-9 else (0.0, 1.0)


def _right(d):
    return (d[1], -d[0])


def offset_line(points, lateral):
    """The polyline moved `lateral` metres to the right of its direction (mitred corners)."""
    pts = [_flat(p) for p in points]
    out = []
    for k, (x, z) in enumerate(pts):
        dirs = []
        if k > 0:
            dirs.append(_unit(x - pts[k - 1][0], z - pts[k - 1][1]))
        if k + 1 < len(pts):
            dirs.append(_unit(pts[k + 1][0] - x, pts[k + 1][1] - z))
        d = _unit(sum(a for a, _ in dirs), sum(b for _, b in dirs))
        cos = max(0.5, min(1.0, sum(a * d[0] + b * d[1] for a, b in dirs) / len(dirs)))
        rx, rz = _right(d)
        out.append((x + rx * lateral / cos, z + rz * lateral / cos))
    return out


def _length(pts):
    return sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip(pts, pts[1:]))


def _point_at(pts, s):
    for a, b in zip(pts, pts[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if s <= seg or b == pts[-1]:
            k = min(1.0, s / seg) if seg > 0 else 0
            return (a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k), _unit(b[0] - a[0], b[1] - a[1])
        s -= seg
    return pts[-1], (0.0, 1.0)


def _trim(pts, s0, s1):
    """The part of a polyline from s0 to s1 metres along it."""
    out = [_point_at(pts, s0)[0]]
    acc = 0.0
    for a, b in zip(pts, pts[1:]):
        seg = math.hypot(b[0] - a[0], b[1] - a[1])
        if s0 < acc + seg and acc + seg < s1:
            out.append(b)
        acc += seg
    out.append(_point_at(pts, s1)[0])
    return out


def _seg_cross(a, b, c, d):
    """Where segments ab and cd meet (x, z), with the share along each, or None."""
    rx, rz = b[0] - a[0], b[1] - a[1]
    sx, sz = d[0] - c[0], d[1] - c[1]
    den = rx * sz - rz * sx
    if abs(den) < 1e-9:
        return None
    t = ((c[0] - a[0]) * sz - (c[1] - a[1]) * sx) / den
    u = ((c[0] - a[0]) * rz - (c[1] - a[1]) * rx) / den
    eps = 1e-6
    if -eps <= t <= 1 + eps and -eps <= u <= 1 + eps:
        return (a[0] + rx * t, a[1] + rz * t), t, u
    return None


def _nearest(pts3, x, z):
    """The nearest point of a polyline (x, y, z) to (x, z): (distance, (x, z), s along, y)."""
    best = (1e30, (x, z), 0.0, 0.0)
    acc = 0.0
    for a, b in zip(pts3, pts3[1:]):
        dx, dz = b[0] - a[0], b[2] - a[2]
        seg2 = dx * dx + dz * dz
        t = max(0.0, min(1.0, ((x - a[0]) * dx + (z - a[2]) * dz) / seg2)) if seg2 > 0 else 0.0
        px, pz = a[0] + dx * t, a[2] + dz * t
        d = math.hypot(px - x, pz - z)
        if d < best[0]:
            best = (d, (px, pz), acc + t * math.sqrt(seg2), a[1] + (b[1] - a[1]) * t)
        acc += math.sqrt(seg2)
    return best


def _pts3(line):
    return [(p[0], 0.0, p[1]) if len(p) == 2 else tuple(p) for p in line["points"]]


def end_meets(i, k, first):
    """The road another road's end runs into: (index of that road, its width) or None."""
    lines = places.road_lines(i)
    p = _pts3(lines[k])[0 if first else -1]
    for m, other in enumerate(lines):
        if m != k and _nearest(_pts3(other), p[0], p[2])[0] <= other["width"] / 2 + 3:
            return m, other["width"]
    return None


def junctions(i):
    """Where two of the level's roads meet, crossing or one ending on the other:
    (x, z, road a, s along a, road b, s along b)."""
    lines = places.road_lines(i)
    out = []

    def add(x, z, ia, sa, ib, sb):
        if not any(math.hypot(x - j[0], z - j[1]) < 6 for j in out):
            out.append((x, z, ia, sa, ib, sb))

    for ia in range(len(lines)):
        for ib in range(ia + 1, len(lines)):
            pa = [_flat(p) for p in lines[ia]["points"]]
            pb = [_flat(p) for p in lines[ib]["points"]]
            sa = 0.0
            for a0, a1 in zip(pa, pa[1:]):
                sb = 0.0
                for b0, b1 in zip(pb, pb[1:]):
                    hit = _seg_cross(a0, a1, b0, b1)
                    if hit:
                        (x, z), t, u = hit
                        la, lb = math.hypot(a1[0] - a0[0], a1[1] - a0[1]), math.hypot(b1[0] - b0[0], b1[1] - b0[1])
                        add(x, z, ia, sa + t * la, ib, sb + u * lb)
                    sb += math.hypot(b1[0] - b0[0], b1[1] - b0[1])
                sa += math.hypot(a1[0] - a0[0], a1[1] - a0[1])
    # A street that ends on another road (at a corner its end may stop short of that road's
    # middle line, or run past it).
    for k in range(len(lines)):
        pts = _pts3(lines[k])
        for first in (True, False):
            meet = end_meets(i, k, first)
            if meet:
                p = pts[0 if first else -1]
                d, (px, pz), s_other, _y = _nearest(_pts3(lines[meet[0]]), p[0], p[2])
                s_here = 0.0 if first else _length([_flat(q) for q in pts])
                add(px, pz, k, s_here, meet[0], s_other)
    return out


def junction_radius(i, j):
    lines = places.road_lines(i)
    wa, wb = lines[j[2]]["width"], lines[j[4]]["width"]
    return r(math.hypot(wa, wb) / 2 + 0.2)


# --- lanes and cars ------------------------------------------------------------------------------
# The roads make a graph: its nodes are the junctions, the dead ends and both sides of every
# closed gate (the barrier spans the road, so cars turn back short of it); its edges the stretches
# of road between them. Each loop drives out along a way from one dead end to another, turning at
# the junctions on the way, turns round at the far end and drives the same way back in the other
# lane. The ways are picked so that together they cover every stretch, preferring ways that turn.

TURN_IN = 7.0          # metres from a junction's middle where a turn leaves its lane (right turns
                       # come out at about a 5 m radius, left ones at 9 m across the junction)
STRAIGHT_IN = 12.0     # the same where the way goes on nearly straight onto another road (a
                       # street that runs onto a rounded corner): past the corner's arc
GATE_ROOM = 14.0       # metres short of a closed gate where cars turn back
END_ROOM = LANE + 1.0  # a dead end's turn keeps inside the road's end


def _dedupe(pts):
    out = []
    for p in pts:
        if not out or math.hypot(p[0] - out[-1][0], p[1] - out[-1][1]) > 1e-3:
            out.append(p)
    return out


def _end_dir(line):
    return _unit(line[-1][0] - line[-2][0], line[-1][1] - line[-2][1])


def _start_dir(line):
    return _unit(line[1][0] - line[0][0], line[1][1] - line[0][1])


def _gate_stations(i):
    """Road index and distance along its middle line of each closed gate of level i."""
    from . import route  # late: the route concern imports the level builder
    lines = places.road_lines(i)
    out = []
    for x, z in route.closed_gates(i):
        best = min((_nearest(_pts3(line), x, z)[0], k) for k, line in enumerate(lines))
        out.append((best[1], _nearest(_pts3(lines[best[1]]), x, z)[2]))
    return out


def road_graph(i):
    """(edges, leaves): each edge a dict road, s0 < s1 along its middle line, nodes a and b;
    leaves {node: metres the lane stops short of it}. Nodes are ("J", n) for junction n,
    ("E", road, s) for a dead end and ("C", road, s, side) for a side of a closed gate."""
    lines = places.road_lines(i)
    jns = junctions(i)
    gates = _gate_stations(i)
    edges, leaves = [], {}
    for k, line in enumerate(lines):
        if not line["traffic"]:
            continue
        length = _length([_flat(p) for p in line["points"]])
        st = []
        for n, j in enumerate(jns):
            for road, s in ((j[2], j[3]), (j[4], j[5])):
                if road == k:
                    st.append((s, ("J", n)))
        for s_end in (0.0, length):
            if all(abs(s - s_end) > 1.5 for s, _ in st):
                st.append((s_end, ("E", k, round(s_end, 1))))
                leaves[st[-1][1]] = END_ROOM
        for road, s in gates:
            if road == k:
                for side in (-1, 1):
                    st.append((s + side * 0.01, ("C", k, round(s, 1), side)))
                    leaves[st[-1][1]] = GATE_ROOM
        st.sort(key=lambda t: t[0])
        for (s0, a), (s1, b) in zip(st, st[1:]):
            if a[0] == "C" and b[0] == "C" and a[2] == b[2]:
                continue  # through the gate itself
            if s1 - s0 > 1.0:
                edges.append(dict(road=k, s0=s0, s1=s1, a=a, b=b))
    # A junction left with a single stretch (the rest cut or too short) is a dead end too.
    degree = {}
    for e in edges:
        for n in (e["a"], e["b"]):
            degree[n] = degree.get(n, 0) + 1
    for n, d in degree.items():
        if d == 1 and n[0] == "J":
            leaves[n] = TURN_IN
    return edges, leaves


def _way(edges, a, b):
    """The edges from node a to node b (the graph is a tree: one way), each (edge, forwards)."""
    links = {}
    for n, e in enumerate(edges):
        links.setdefault(e["a"], []).append((n, e["b"], True))
        links.setdefault(e["b"], []).append((n, e["a"], False))
    back = {a: None}
    todo = [a]
    while todo:
        node = todo.pop(0)
        for n, other, fwd in links.get(node, []):
            if other not in back:
                back[other] = (node, n, fwd)
                todo.append(other)
    if b not in back:
        return None
    out = []
    node = b
    while back[node]:
        prev, n, fwd = back[node]
        out.append((edges[n], fwd))
        node = prev
    return out[::-1]


def _legs(way):
    """The way as legs along one road each: [road, s from, s to]."""
    legs = []
    for e, fwd in way:
        s_from, s_to = (e["s0"], e["s1"]) if fwd else (e["s1"], e["s0"])
        if legs and legs[-1][0] == e["road"] and (legs[-1][2] - legs[-1][1]) * (s_to - s_from) > 0:
            legs[-1][2] = s_to
        else:
            legs.append([e["road"], s_from, s_to])
    return legs


def _turn_count(way):
    return len(_legs(way)) - 1


def ways(i):
    """The ways the level's loops drive out and back: (first node, last node, metres of road no
    way before it drives), picked greedily, each covering the most road not yet driven, ways that
    turn at a junction first."""
    edges, leaves = road_graph(i)
    ends = sorted(leaves, key=repr)
    left = {n for n in range(len(edges))}
    key = {id(e): n for n, e in enumerate(edges)}
    chosen = []
    while left:
        best = None
        for ia, a in enumerate(ends):
            for b in ends[ia + 1:]:
                way = _way(edges, a, b)
                if not way:
                    continue
                gain = sum(e["s1"] - e["s0"] for e, _ in way if key[id(e)] in left)
                if gain < 1:
                    continue
                score = (_turn_count(way) > 0, round(gain, 1), _turn_count(way))
                if not best or score > best[0]:
                    best = (score, a, b, way)
        if not best:
            break
        chosen.append((best[1], best[2], best[0][1]))
        left -= {key[id(e)] for e, _ in best[3]}
    return chosen


def _bend(a_line, b_line):
    """A smooth turn from the end of one lane to the start of the next (a cubic curve whose
    handles make a circular arc of a right-angled turn)."""
    e, d0 = a_line[-1], _end_dir(a_line)
    s, d1 = b_line[0], _start_dir(b_line)
    chord = math.hypot(s[0] - e[0], s[1] - e[1])
    theta = math.acos(max(-1.0, min(1.0, d0[0] * d1[0] + d0[1] * d1[1])))
    h = chord / 3 if theta < 0.2 else 4 / 3 * math.tan(theta / 4) * chord / (2 * math.sin(theta / 2))
    c1 = (e[0] + d0[0] * h, e[1] + d0[1] * h)
    c2 = (s[0] - d1[0] * h, s[1] - d1[1] * h)
    n = max(4, int(chord))
    out = []
    for k in range(1, n):
        t = k / n
        u = 1 - t
        out.append(tuple(u * u * u * e[m] + 3 * u * u * t * c1[m] + 3 * u * t * t * c2[m] + t * t * t * s[m]
                         for m in range(2)))
    return out


def _half_circle(a_line, b_line):
    """A half circle from the end of one lane to the start of the other, beyond the end."""
    (ex, ez), d = a_line[-1], _end_dir(a_line)
    sx, sz = b_line[0]
    cx, cz = (ex + sx) / 2, (ez + sz) / 2
    rx, rz = ex - cx, ez - cz
    out = []
    for k in range(1, 8):
        a = math.pi * k / 8
        # Rotate the radius towards the road's end (the direction of travel), then across.
        out.append((cx + rx * math.cos(a) + d[0] * math.hypot(rx, rz) * math.sin(a),
                    cz + rz * math.cos(a) + d[1] * math.hypot(rx, rz) * math.sin(a)))
    return out


def drive_out(i, a, b):
    """The lane from dead end a to dead end b (x, z): along each road in its right-hand lane,
    round a bend at each junction where the way changes road."""
    edges, leaves = road_graph(i)
    lines = places.road_lines(i)
    legs = _legs(_way(edges, a, b))

    def heading(k, s, sign):
        pts = [_flat(p) for p in lines[k]["points"]]
        d = _point_at(pts, max(0.0, min(_length(pts), s)))[1]
        return d[0] * sign, d[1] * sign

    # How far from each junction the turn onto the next leg begins and ends.
    rooms = []
    for (k0, f0, t0), (k1, f1, t1) in zip(legs, legs[1:]):
        s0, s1 = (1 if t0 > f0 else -1), (1 if t1 > f1 else -1)
        d0, d1 = heading(k0, t0 - s0 * 15, s0), heading(k1, f1 + s1 * 15, s1)
        rooms.append(STRAIGHT_IN if d0[0] * d1[0] + d0[1] * d1[1] > math.cos(math.radians(30)) else TURN_IN)
    pieces = []
    for n, (k, s_from, s_to) in enumerate(legs):
        sign = 1 if s_to > s_from else -1
        start_room = leaves[a] if n == 0 else rooms[n - 1]
        end_room = leaves[b] if n == len(legs) - 1 else rooms[n]
        s_from, s_to = s_from + sign * start_room, s_to - sign * end_room
        mid = _trim([_flat(p) for p in lines[k]["points"]], min(s_from, s_to), max(s_from, s_to))
        mid = _dedupe(mid if sign > 0 else mid[::-1])
        pieces.append(offset_line(mid, LANE))
    out = list(pieces[0])
    for prev, nxt in zip(pieces, pieces[1:]):
        out += _bend(prev, nxt) + nxt
    return out


def way_loop(i, a, b):
    """Out from a to b, round, back to a and round: a closed polyline (x, z)."""
    out, back = drive_out(i, a, b), drive_out(i, b, a)
    return out + _half_circle(out, back) + back + _half_circle(back, out)


def loops(i):
    """The level's lane loops, each a closed polyline (x, z), with the metres of lane it alone
    adds to the level's (both ways along the road no loop before it drives)."""
    return [(way_loop(i, a, b), 2 * new) for a, b, new in ways(i)]


def with_heights(i, pts, lift=ROAD_TOP):
    """Points (x, y, z): each `lift` above the middle line of the road nearest to it."""
    lines = [_pts3(line) for line in places.road_lines(i)]
    return [(x, min(_nearest(p3, x, z) for p3 in lines)[3] + lift, z) for x, z in pts]


def car_counts(lengths, total_cars):
    """Cars on each loop, in proportion to `lengths` (largest remainders), at least one each
    while there are cars enough."""
    total = sum(lengths)
    if not total:
        return [0] * len(lengths)
    counts = [max(1, int(total_cars * l / total)) for l in lengths]
    order = sorted(range(len(lengths)), key=lambda n: -(total_cars * lengths[n] / total - counts[n]))
    n = 0
    while sum(counts) < total_cars:
        counts[order[n % len(order)]] += 1
        n += 1
    while sum(counts) > total_cars:
        counts[max(range(len(counts)), key=lambda m: (counts[m], lengths[m]))] -= 1
    return counts


def level_cars(i):
    """The level's few car models: a sedan, a hatchback and a van, in other colours in each place."""
    return [("car_sedan_%d", "car_hatch_%d", "car_van_%d")[k] % ((i + k) % (3 if k == 2 else 4))
            for k in range(CAR_KINDS)]


def bus_start(i):
    from . import levels  # late: the level builder imports the concerns
    (x, _, z), _yaw = levels.start_pose(i)
    return x, z


def bus_yaw(i):
    from . import levels
    return levels.start_pose(i)[1]


def car(i, name, model, path, start, loop_pts):
    m = kit.info(model)
    w, h, l = m["width"], m["height"], m["length"]
    lamps = [path + "/BrakeLightL", path + "/BrakeLightR"]
    # The model's wheel nodes follow these objects: the traffic rolls and steers them.
    wheels = [path + "/" + n for n in CAR_WHEELS]
    return obj(name, comp("Renderer", model=model),
               comp("BoxCollider", size=[w, h, l], center=[0, r(h / 2), 0]),
               comp("TrafficCar", start=r(start), size=[w, h, l], brakeLights=lamps, wheels=wheels,
                    wheelRadius=CAR_WHEEL_RADIUS, wheelbase=r(car_wheelbase(l))),
               position=[r(loop_pts[0][0]), ROAD_TOP, r(loop_pts[0][1])],
               children=[obj("BrakeLightL"), obj("BrakeLightR"),
                         # One spot for both headlamps: in the dark it lights the road ahead.
                         obj("Beam", comp("Light", lightType="spot", color=[1.0, 0.95, 0.82, 1],
                                          intensity=1.8, range=20, spotAngle=60, height=0.65),
                             position=[0, 0.65, r(l / 2)], rotation=[8, 0, 0])] +
               [obj(n) for n in CAR_WHEELS])


def traffic(i):
    root = level_root(i) + "/Traffic"
    kids = []
    jns = junctions(i)
    level_loops = loops(i)
    rings = [pts + pts[:1] for pts, _ in level_loops]
    lengths = [_length(ring) for ring in rings]
    # Spread over the lanes, not the loops: where loops share a street it has no more cars than
    # another.
    lanes = [new for _, new in level_loops]
    counts = car_counts(lanes, min(MAX_CARS, int(sum(lanes) * CARS_PER_METRE)))
    sx, sz = bus_start(i)
    yaw = math.radians(bus_yaw(i))
    by = (math.sin(yaw), math.cos(yaw))
    model = 0
    placed = []  # (x, z) of every car so far, on any loop
    for n, (ring, length, count) in enumerate(zip(rings, lengths, counts)):
        name = "Loop%d" % n
        cars = []
        for c in range(count):
            s = (c + 0.5) * length / count
            # Not in the bus's lane where it starts, nor in a junction, nor on or close behind
            # another car (loops share lanes): move on along the lane until clear.
            for _ in range(80):
                (x, z), d = _point_at(ring, s)
                near_bus = math.hypot(x - sx, z - sz) < 22 and d[0] * by[0] + d[1] * by[1] > 0
                in_junction = any(math.hypot(x - j[0], z - j[1]) < junction_radius(i, j) + 4 for j in jns)
                crowded = any(math.hypot(x - px, z - pz) < 12 for px, pz in placed)
                if not near_bus and not in_junction and not crowded:
                    break
                s = (s + 3) % length
            placed.append((x, z))
            cars.append(car(i, "Car%d" % c, level_cars(i)[model % CAR_KINDS], "%s/%s/Car%d" % (root, name, c), s, ring))
            model += 1
        flat_pts = []
        for x, y, z in with_heights(i, ring[:-1]):
            flat_pts += [r(x), r(y), r(z)]
        kids.append(obj(name, comp("TrafficLoop", points=flat_pts, cruiseKmh=CRUISE_KMH[i]), children=cars))
    for n, j in enumerate(jns):
        kids.append(obj("Junction%d" % n, comp("TrafficJunction", radius=junction_radius(i, j)),
                        position=[r(j[0]), 0, r(j[1])]))
    if i in SIGNALLED:
        kids += lights(i, jns, root)
    # The cars heard from the bus: one quiet loop that swells as the nearest one comes by.
    kids.append(obj("Hum", comp("AudioSource", clip="sounds/traffic_engine.wav", loop=True, playOnAwake=True,
                                volume=0), comp("TrafficHum", range=35, loudest=0.45)))
    return obj("Traffic", children=kids)


def lights(i, jns, root):
    """A light on the near right of every approach to a four-way crossing, facing the traffic
    that comes up to it; the two roads take turns."""
    lines = places.road_lines(i)
    out = []
    for j in jns:
        x, z, ia, sa, ib, sb = j
        arms = []
        for road, s in ((ia, sa), (ib, sb)):
            pts = [_flat(p) for p in lines[road]["points"]]
            if not (10 < s < _length(pts) - 10):
                break
            _, d = _point_at(pts, s)
            arms += [(road == ib, d), (road == ib, (-d[0], -d[1]))]
        else:
            for phase, d in arms:
                other = lines[ib if phase == 0 else ia]["width"]
                width = lines[ia if phase == 0 else ib]["width"]
                back = other / 2 + 3.0  # the stop line, before the crossing road's edge
                rx, rz = _right(d)
                stop = (x - d[0] * back + rx * LANE, z - d[1] * back + rz * LANE)
                corner = (x - d[0] * (back - 0.5) + rx * (width / 2 + 1.2),
                          z - d[1] * (back - 0.5) + rz * (width / 2 + 1.2))
                yaw = math.degrees(math.atan2(-d[0], -d[1]))
                name = "Light%d" % len(out)
                path = root + "/" + name
                out.append(obj(name, comp("Renderer", model="traffic_light"),
                               comp("TrafficLight", stopLine=[r(stop[0]), 0, r(stop[1])],
                                    approach=[r(d[0]), 0, r(d[1])], halfWidth=LANE + 0.5, phase=int(phase),
                                    lamps=[path + "/Red", path + "/Amber", path + "/Green"], **LIGHT),
                               position=[r(corner[0]), 0, r(corner[1])], rotation=[0, r(yaw), 0],
                               children=[obj("Red"), obj("Amber"), obj("Green")]))
    return out


# --- people on the pavements ---------------------------------------------------------------------

def stops_xz(i):
    from . import route
    path = route.path_of(i)
    return [tuple(path.pos(s)[0::2]) for tag, s in route.events(i) if tag in ("Pick", "Pick2", "Drop")]


def people(i):
    """Walkers going up and down the pavements, clear of junctions and of the bus stops (where
    the route's passengers wait)."""
    lines = places.road_lines(i)
    jns = junctions(i)
    stops = stops_xz(i)
    stretches = []
    for k, line in enumerate(lines):
        if not line["traffic"]:
            continue
        for side in (1, -1):
            pts = offset_line([_flat(p) for p in line["points"]], side * (line["width"] / 2 + 1.5))
            length = _length(pts)
            s = 6.0
            while s + 30 < length - 6:
                a, _ = _point_at(pts, s)
                b, _ = _point_at(pts, s + 30)
                clear = all(min(math.hypot(p[0] - j[0], p[1] - j[1]) for p in (a, b)) > junction_radius(i, j) + 5
                            for j in jns)
                clear = clear and all(min(math.hypot(p[0] - q[0], p[1] - q[1]) for p in (a, b)) > 16
                                      for q in stops)
                if clear:
                    stretches.append((line, _trim(pts, s, s + 30)))
                    s += 42
                else:
                    s += 6
    # Spread over the level: every n-th stretch, up to the budget.
    step = max(1, len(stretches) // MAX_PEOPLE)
    chosen = stretches[::step][:MAX_PEOPLE]
    out = []
    for n, (line, pts) in enumerate(chosen):
        speed = WALK_SPEEDS[n % len(WALK_SPEEDS)]
        a, b = pts[0], pts[-1]
        if n % 2:
            a, b = b, a
        (ax, ay, az), (bx, by, bz) = with_heights(i, [a, b], lift=0.0)
        path = [ax, ay, az, bx, by, bz]
        out.append(kit.person("Walker%d" % n, PEOPLE[(n % PEOPLE_KINDS + 2 * i) % len(PEOPLE)], [r(ax), r(ay), r(az)],
                              state="Walk", transitions=[], walk_speed=r(speed / 1.4),
                              extra_components=[comp("PathMover", points=[r(v) for v in path], speed=speed,
                                                     loop=True)]))
    return obj("People", children=out)


def level_objects(i):
    return [traffic(i), people(i)]
