"""Props of the car parks and streets: cones, barriers, wheel stoppers, walls, pillars, hedges,
trees, rocks, cacti, snow banks, shopping trolleys, lamps, benches.

A prop's template keeps its colliders; its model is drawn into them. For a template prop each
part of the model is built inside the collider it stands for (read from the template itself,
so a collider moved there moves its picture) and stretched to fill it exactly: a trunk in the
trunk's box, a crown in the crown's. Props that a scene scales to size (walls, hedges,
pillars, stoppers, snow banks, trolley rows, a barrier's board and legs) are unit models, a box of 1 m each way about the
origin, shaped at a typical size and stretched to the unit box; their collider is the same
unit box on the same object.
"""

import json
import math
import os
import random

from glb import Material, Mesh, hexcolor, write_glb

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

ORANGE = Material("Orange", hexcolor("#ff6a13"))
WHITE = Material("Reflective", hexcolor("#f4f4f0"), emission=(0.08, 0.08, 0.08))
BLACK = Material("Rubber", hexcolor("#26272a"))
RED = Material("Red", hexcolor("#d8342c"))
CONCRETE = Material("Concrete", hexcolor("#b9b4a8"))
CONCRETE2 = Material("ConcreteDark", hexcolor("#a29d92"))
YELLOW = Material("Yellow", hexcolor("#f2c12e"))
STEEL = Material("Steel", hexcolor("#8e949c"))
DARKSTEEL = Material("DarkSteel", hexcolor("#3a3f46"))
LEAF = Material("Leaf", hexcolor("#3f9a3a"))
LEAF2 = Material("LeafLight", hexcolor("#5cb24a"))
BARK = Material("Bark", hexcolor("#6b4a2f"))
SAND = Material("Sandstone", hexcolor("#a0704a"))
SAND2 = Material("SandstoneLight", hexcolor("#b5835a"))
CACTUS = Material("Cactus", hexcolor("#4f8f3a"))
CACTUS2 = Material("CactusRib", hexcolor("#3f7a2e"))
SNOW = Material("Snow", hexcolor("#f1f5fa"))
SNOW2 = Material("SnowShade", hexcolor("#d9e2ee"))
LAMP = Material("Lamp", hexcolor("#fff3c4"), emission=(1.0, 0.9, 0.6))
WOOD = Material("Wood", hexcolor("#a0683a"))


class Box:
    """An axis-aligned box: a collider's bounds in its template's space."""

    def __init__(self, lo, hi):
        self.lo, self.hi = tuple(lo), tuple(hi)
        self.w, self.h, self.d = (hi[i] - lo[i] for i in range(3))
        self.cx, self.cy, self.cz = ((hi[i] + lo[i]) / 2 for i in range(3))
        self.y0, self.y1 = lo[1], hi[1]

    @staticmethod
    def sized(size, center=(0.0, 0.0, 0.0)):
        return Box([center[i] - size[i] / 2 for i in range(3)], [center[i] + size[i] / 2 for i in range(3)])


UNIT = Box.sized((1, 1, 1))


def into(m, box, build):
    """Builds a part with `build(part_mesh, box)` and adds it stretched to fill `box`."""
    part = Mesh()
    build(part, box)
    part.fit(box.lo, box.hi)
    m.add(part)


# Reading colliders from templates -------------------------------------------------------------

def _collider_bounds(c, pos, scale):
    kind = c["type"]
    center = c.get("center", [0.0, 0.0, 0.0])
    if kind == "BoxCollider":
        size = c.get("size", [1.0, 1.0, 1.0])
        lo = [center[i] - size[i] / 2 for i in range(3)]
        hi = [center[i] + size[i] / 2 for i in range(3)]
    elif kind == "MeshCollider":
        if c.get("mesh") == "box":
            lo, hi = [center[i] - 0.5 for i in range(3)], [center[i] + 0.5 for i in range(3)]
        else:
            vs = c["vertices"]
            lo = [min(v[i] for v in vs) + center[i] for i in range(3)]
            hi = [max(v[i] for v in vs) + center[i] for i in range(3)]
    elif kind == "SphereCollider":
        r = c.get("radius", 0.5)
        lo, hi = [center[i] - r for i in range(3)], [center[i] + r for i in range(3)]
    else:
        return None
    return Box([pos[i] + lo[i] * scale[i] for i in range(3)], [pos[i] + hi[i] * scale[i] for i in range(3)])


def collider_parts(template):
    """The solid colliders of a template in its root's space, root first, then the children in
    order: the parts a prop's model is drawn into."""
    data = json.load(open(os.path.join(CONTENT, "templates", template + ".json")))
    parts = []

    def walk(o, pos, scale, root):
        if not root:
            if any(abs(a) > 1e-9 for a in o.get("rotation", [0, 0, 0])):
                raise ValueError(template + ": a turned part (" + o["name"] + ") cannot be read as a box")
            p, s = o.get("position", [0, 0, 0]), o.get("scale", [1, 1, 1])
            pos = [pos[i] + p[i] * scale[i] for i in range(3)]
            scale = [scale[i] * s[i] for i in range(3)]
        for c in o.get("components", []):
            if c.get("isTrigger"):
                continue
            b = _collider_bounds(c, pos, scale)
            if b:
                parts.append(b)
        for child in o.get("children", []):
            walk(child, pos, scale, False)

    walk(data, [0.0, 0.0, 0.0], [1.0, 1.0, 1.0], True)
    return parts


# Shapes ---------------------------------------------------------------------------------------

def _blob(m, mats, center, radius, squash, seed, rings=4, sides=7, jitter=0.18, half=False):
    """A lumpy low-poly ball: a sphere whose corners are pushed in and out; `half` keeps the
    upper half, closed by a flat bottom (a rock or a snow bank on the ground)."""
    rnd = random.Random(seed)
    pts = []
    for r in range(rings + 1):
        phi = (math.pi / 2 if half else math.pi) * r / rings
        ring = []
        for s in range(sides):
            th = 2 * math.pi * (s + (0.5 if r % 2 else 0.0)) / sides
            k = 1.0 + (rnd.uniform(-jitter, jitter) if 0 < r < rings else 0.0)
            if half and r == rings:
                k = 1.0 + rnd.uniform(-jitter, 0.0)
            ring.append((center[0] + radius * squash[0] * k * math.sin(phi) * math.cos(th),
                         center[1] + radius * squash[1] * k * math.cos(phi),
                         center[2] + radius * squash[2] * k * math.sin(phi) * math.sin(th)))
        pts.append(ring)
    for r in range(rings):
        for s in range(sides):
            t = (s + 1) % sides
            mat = mats[(r + s) % len(mats)]
            if r == 0:
                m.tri(mat, pts[0][s], pts[1][t], pts[1][s])
            elif r == rings - 1 and not half:
                m.tri(mat, pts[r][s], pts[r][t], pts[r + 1][s])
            else:
                m.quad(mat, pts[r][s], pts[r][t], pts[r + 1][t], pts[r + 1][s])
    if half:
        m.poly(mats[-1], pts[rings])


def _ball(mats, seed, half=False, jitter=0.16):
    def build(m, b):
        _blob(m, mats, (b.cx, b.y0 if half else b.cy, b.cz), 1.0, (b.w / 2, b.h if half else b.h / 2, b.d / 2),
              seed, rings=4 if not half else 3, sides=9, jitter=jitter, half=half)
    return build


def _column(mat, sides=8, top=0.85, cap=None):
    """An upright cylinder filling the box, tapering to `top` of its radius."""
    def build(m, b):
        r = min(b.w, b.d) / 2
        m.cylinder(mat, (b.cx, b.cy, b.cz), r, b.h, axis="y", sides=sides, r2=r * top, cap_mat=cap)
    return build


# Template props -------------------------------------------------------------------------------

def cone(parts):
    """A traffic cone: a square rubber foot (the root's collider) and a banded body."""
    base, body = parts[0], parts[1]
    m = Mesh()
    into(m, base, lambda p, b: (p.box(BLACK, (b.cx, b.cy, b.cz), (b.w, b.h, b.d)),
                                p.box(DARKSTEEL, (b.cx, b.y1, b.cz), (b.w * 0.7, 0.002, b.d * 0.7), faces="top")))

    def banded(p, b):
        r0, r1 = b.w / 2, b.w * 0.09
        bands = [(0.0, 0.3, ORANGE), (0.3, 0.45, WHITE), (0.45, 0.6, ORANGE), (0.6, 0.72, WHITE), (0.72, 1.0, ORANGE)]
        for f0, f1, mat in bands:
            ya, yb = b.y0 + b.h * f0, b.y0 + b.h * f1
            ra, rb = r0 + (r1 - r0) * f0, r0 + (r1 - r0) * f1
            p.cylinder(mat, (b.cx, (ya + yb) / 2, b.cz), ra, yb - ya, axis="y", sides=12, r2=rb)

    into(m, body, banded)
    m.first("Orange")
    return m


def barrier_board():
    """A road barrier's board, shaped at 2 x 0.35 x 0.12 m: red and white stripes under a dark
    top rail. A unit model on the board's own object, so a level that lengthens the board
    lengthens its picture with it."""
    m = Mesh()
    w, h, d = 2.0, 0.35, 0.12
    n = 7
    for i in range(n):
        m.box(RED if i % 2 == 0 else WHITE, (-w / 2 + w / n * (i + 0.5), 0, 0), (w / n, h, d))
    m.box(DARKSTEEL, (0, h / 2 - 0.01, 0), (w, 0.02, d))
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Red")
    return m


def barrier_leg():
    """A barrier's trestle, shaped at 0.12 x 0.6 x 0.3 m: a foot, two splayed steel legs and a
    cross bar."""
    m = Mesh()
    w, h, d = 0.12, 0.6, 0.3
    m.box(DARKSTEEL, (0, 0.03, 0), (w, 0.06, d))
    for sz in (-1, 1):
        m.beam(STEEL, (0, 0.06, sz * (d / 2 - 0.03)), (0, h, sz * 0.02), 0.05, w * 0.6)
    m.box(STEEL, (0, h - 0.02, 0), (w * 0.8, 0.04, 0.1))
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Steel")
    return m


def tree(parts):
    """A broadleaf tree: a tapering trunk and two lumpy crowns, each in its collider."""
    trunk, crowns = parts[0], parts[1:]
    m = Mesh()
    into(m, trunk, _column(BARK, sides=7, top=0.6))
    for i, crown in enumerate(crowns):
        into(m, crown, _ball([LEAF, LEAF2] if i % 2 == 0 else [LEAF2, LEAF], 7 + i))
    m.first("Leaf")
    return m


def lamp(parts):
    """A park lamp: a slim pole and a glowing globe under a dark cap."""
    pole, globe = parts[0], parts[1]
    m = Mesh()
    into(m, pole, _column(DARKSTEEL, sides=8, top=0.7))

    def lit(p, b):
        p.sphere(LAMP, (b.cx, b.cy, b.cz), 0.5, rings=5, sides=10)
        p.cylinder(DARKSTEEL, (b.cx, 0.42, b.cz), 0.3, 0.16, axis="y", sides=10, r2=0.05)

    into(m, globe, lit)
    m.first("DarkSteel")
    return m


def street_lamp(parts):
    """A street lamp: a foot, a tapering pole, an arm and a head whose underside glows."""
    base, pole, arm, head = parts[:4]
    m = Mesh()
    into(m, base, _column(DARKSTEEL, sides=8, top=0.65))
    into(m, pole, _column(DARKSTEEL, sides=8, top=0.7))
    into(m, arm, lambda p, b: p.box(DARKSTEEL, (b.cx, b.cy, b.cz), (b.w, b.h, b.d), chamfer=0.02))

    def lit(p, b):
        p.box(DARKSTEEL, (b.cx, b.cy + b.h * 0.1, b.cz), (b.w, b.h * 0.8, b.d), chamfer=b.h * 0.3)
        p.box(LAMP, (b.cx, b.y0 + 0.01, b.cz), (b.w * 0.8, 0.02, b.d * 0.8))

    into(m, head, lit)
    m.first("DarkSteel")
    return m


def bench(parts):
    """A park bench: wooden slats on the seat and the back, dark steel legs."""
    seat, back, legs = parts[0], parts[1], parts[2:]
    m = Mesh()

    def slats(n, across_z):
        def build(p, b):
            for i in range(n):
                if across_z:
                    p.box(WOOD, (b.cx, b.cy, b.lo[2] + b.d * (i + 0.5) / n), (b.w, b.h, b.d / n * 0.82), chamfer=0.008)
                else:
                    p.box(WOOD, (b.cx, b.lo[1] + b.h * (i + 0.5) / n, b.cz), (b.w, b.h / n * 0.8, b.d), chamfer=0.008)
        return build

    def leg(p, b):
        for sz in (-1, 1):
            p.box(DARKSTEEL, (b.cx, b.cy, b.cz + sz * (b.d / 2 - 0.03)), (b.w, b.h, 0.06))
        p.box(DARKSTEEL, (b.cx, b.y1 - 0.03, b.cz), (b.w, 0.06, b.d))

    into(m, seat, slats(3, True))
    into(m, back, slats(2, False))
    for part in legs:
        into(m, part, leg)
    m.first("Wood")
    return m


def _rock_ball(seed):
    """A rock in its collider, a ball of 24 sides about its waist like the collider's own: the
    waist is kept exact (so a rock turned any way is as wide as what it hits) and the rings
    above and below are pushed in at random, which makes it lumpy."""
    def build(m, b):
        rnd = random.Random(seed)
        lats = [90, 60, 30, 0, -30, -60, -90]
        sides = 24
        rings = []
        for lat in lats:
            k = 1.0 if lat in (0, 90, -90) else 1.0 - rnd.uniform(0.0, 0.16)
            ring = []
            for sd in range(sides):
                dent = 1.0 if lat == 0 else k * (1.0 - rnd.uniform(0.0, 0.08))
                a = math.radians(15.0 * sd)
                r = math.cos(math.radians(lat)) * dent
                ring.append((b.cx + b.w / 2 * r * math.cos(a), b.cy + b.h / 2 * math.sin(math.radians(lat)),
                             b.cz + b.d / 2 * r * math.sin(a)))
            rings.append(ring)
        for i in range(len(rings) - 1):
            for sd in range(sides):
                t = (sd + 1) % sides
                mat = (SAND, SAND2)[(i + sd // 3) % 2]
                a, c = rings[i], rings[i + 1]
                if i == 0:
                    m.tri(mat, a[0], c[t], c[sd])
                elif i == len(rings) - 2:
                    m.tri(mat, a[sd], a[t], c[0])
                else:
                    m.quad(mat, a[sd], a[t], c[t], c[sd])
    return build


def rock(parts):
    """Desert rocks: a lumpy ball in each collider."""
    m = Mesh()
    for i, part in enumerate(parts):
        into(m, part, _rock_ball(11 + i))
    m.first("Sandstone")
    return m


def cactus(parts):
    """A saguaro: a ribbed trunk with a round top and two arms that bend upwards. Its columns
    have 24 sides like their colliders, so a cactus turned any way is as wide as what it hits."""
    m = Mesh()

    def column(p, b):
        r = 0.5
        p.cylinder(CACTUS, (0, 0.0, 0), r, 1.6, axis="y", sides=24, cap_mat=CACTUS2)
        p.sphere(CACTUS, (0, 0.8, 0), r * 0.98, rings=4, sides=12, squash=(1, 0.4, 1))
        for k in range(6):
            a = 2 * math.pi * k / 6
            p.box(CACTUS2, (math.cos(a) * 0.47, 0.0, math.sin(a) * 0.47), (0.05, 1.6, 0.05))

    def elbow(p, b):
        p.cylinder(CACTUS, (0, 0, 0), 0.5, 1.0, axis="x", sides=8)

    for i, part in enumerate(parts):
        # The trunk and the upright ends are columns; the boxes between are the elbows.
        into(m, part, elbow if i in (1, 3) else column)
    m.first("Cactus")
    return m


# Unit props (stretched by the scene) ----------------------------------------------------------

def wall_unit():
    """A concrete wall: a darker foot, the wall, a lighter cap, stacked to fill the box exactly.
    Walls are one model stretched (and turned) to their length, so nothing on it may narrow or
    round the box: a turned wall's bounds stay its collider's."""
    m = Mesh()
    m.box(CONCRETE2, (0, -0.44, 0), (1, 0.12, 1))
    m.box(CONCRETE, (0, 0.01, 0), (1, 0.78, 1))
    m.box(Material("Cap", hexcolor("#cdc8bd")), (0, 0.45, 0), (1, 0.1, 1))
    m.first("Concrete")
    return m


def hedge_unit():
    """A clipped hedge: dark foliage and a lighter, sunlit top."""
    m = Mesh()
    m.box(LEAF, (0, -0.1, 0), (1, 0.8, 1))
    m.box(LEAF2, (0, 0.4, 0), (1, 0.2, 1))
    m.first("Leaf")
    return m


def pillar_unit():
    """A car-park pillar: chamfered, a yellow and black band at bumper height."""
    m = Mesh()
    m.box(CONCRETE, (0, 0, 0), (1, 1, 1), chamfer=0.08)
    for i, (y0, y1) in enumerate(((-0.46, -0.4), (-0.4, -0.34), (-0.34, -0.28), (-0.28, -0.22))):
        m.box(YELLOW if i % 2 == 0 else BLACK, (0, (y0 + y1) / 2, 0), (1.01, y1 - y0, 1.01), chamfer=0.08)
    m.first("Concrete")
    return m


def stopper_unit():
    """A wheel stopper, shaped at 1.6 x 0.16 x 0.25 m: a concrete kerb with sloped faces (its
    foot keeps the box's corners) and two yellow marks on top."""
    m = Mesh()
    w, h, d = 1.6, 0.16, 0.25
    prof = [(-d / 2, 0.0), (d / 2, 0.0), (d / 2, h * 0.45), (d * 0.3, h), (-d * 0.3, h), (-d / 2, h * 0.45)]
    ends = [[(x, y, z) for z, y in prof] for x in (-w / 2, w / 2)]
    n = len(prof)
    m.convex(CONCRETE, ends + [[ends[0][i], ends[0][(i + 1) % n], ends[1][(i + 1) % n], ends[1][i]] for i in range(n)])
    for k in (-0.3, 0.3):
        m.box(YELLOW, (k * w, h + 0.001, 0), (0.22, 0.002, d * 0.6), faces="top")
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Concrete")
    return m


def snowbank_unit():
    """A snow bank along the road, shaped at 2 x 0.9 x 80 m: a long, flat-topped pile with
    lumps along its crest."""
    m = Mesh()
    w, h, length = 2.0, 0.9, 80.0
    prof = [(-w / 2, 0.0), (w / 2, 0.0), (w * 0.38, h * 0.55), (w * 0.18, h * 0.85), (-w * 0.18, h * 0.85), (-w * 0.38, h * 0.55)]
    # The pile runs along Z: its profile is across X.
    ends = [[(x, y, z) for x, y in prof] for z in (-length / 2, length / 2)]
    n = len(prof)
    m.convex(SNOW, ends + [[ends[0][i], ends[0][(i + 1) % n], ends[1][(i + 1) % n], ends[1][i]] for i in range(n)])
    rnd = random.Random(5)
    n = 40
    for i in range(n):
        z = -length / 2 + length * (i + 0.5) / n
        _blob(m, [SNOW, SNOW2], (rnd.uniform(-0.1, 0.1), h * 0.6, z), 1.0,
              (w * 0.3, h * 0.4, length / n * 0.7), 5 + i, rings=3, sides=7, jitter=0.1, half=True)
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Snow")
    return m


def trolley_row_unit():
    """A row of shopping trolleys pushed into each other, shaped at 0.7 x 1 x 5 m."""
    m = Mesh()
    w, h, length = 0.7, 1.0, 5.0
    n = 6
    step = (length - 0.95) / (n - 1)
    for k in range(n):
        z0 = -length / 2 + k * step
        z1 = z0 + 0.95
        # Castors, a chassis, a wire basket (corner posts and rails) and a red handle.
        for sx in (-1, 1):
            for z in (z0 + 0.1, z1 - 0.15):
                m.cylinder(BLACK, (sx * (w / 2 - 0.08), 0.06, z), 0.06, 0.04, axis="x", sides=8)
        m.beam(STEEL, (0, 0.14, z0 + 0.05), (0, 0.14, z1 - 0.1), 0.5, 0.03, up=(1, 0, 0))
        for sx in (-1, 1):
            x = sx * (w / 2 - 0.02)
            m.beam(STEEL, (x, 0.12, z1 - 0.12), (x, h - 0.08, z1 - 0.02), 0.03, 0.03)
            for y in (0.45, 0.7, h - 0.1):
                m.beam(STEEL, (x, y, z0 + 0.12), (x, y, z1 - 0.08), 0.02, 0.02, up=(0, 1, 0))
        for y in (0.45, h - 0.1):
            m.beam(STEEL, (-w / 2 + 0.02, y, z1 - 0.08), (w / 2 - 0.02, y, z1 - 0.08), 0.02, 0.02, up=(0, 1, 0))
        m.box(RED, (0, h - 0.03, z1 - 0.02), (w, 0.06, 0.05))
    m.box(STEEL, (0, 0.3, -length / 2 + 0.06), (w - 0.1, 0.3, 0.02))
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Steel")
    return m


# Traffic lights: parts drawn on the template's own pole and head objects ---------------------

def traffic_pole():
    """A traffic light's pole in the cylinder's space (radius 0.5, 2 high about the middle),
    on a flared foot."""
    m = Mesh()
    m.cylinder(DARKSTEEL, (0, 0.05, 0), 0.5, 1.9, axis="y", sides=10)
    m.cylinder(DARKSTEEL, (0, -0.9, 0), 0.95, 0.2, axis="y", sides=10, r2=0.6)
    m.first("DarkSteel")
    return m


def traffic_head():
    """A traffic light's head, shaped at 0.45 x 0.8 x 0.35 m: a black housing on a white-edged
    back board, a hood over the middle, where the template's own lamp shines, and two unlit
    lenses above and below it."""
    m = Mesh()
    w, h, d = 0.45, 0.8, 0.35
    m.box(BLACK, (0, 0, 0), (w, h, d), chamfer=0.03)
    m.box(WHITE, (0, 0, -d / 2 - 0.015), (w + 0.14, h + 0.14, 0.03))
    m.box(BLACK, (0, 0, -d / 2 - 0.04), (w + 0.08, h + 0.08, 0.03))
    off = Material("LensOff", hexcolor("#2c2f33"))
    for y in (h * 0.3, -h * 0.3):
        m.cylinder(off, (0, y, d / 2 + 0.005), w * 0.28, 0.01, axis="z", sides=10)
        m.box(BLACK, (0, y + 0.1, d / 2 + 0.07), (w * 0.7, 0.02, 0.14))
    m.box(BLACK, (0, 0.12, d / 2 + 0.1), (w * 0.8, 0.02, 0.2))
    m.fit(UNIT.lo, UNIT.hi)
    m.first("Rubber")
    return m


# Model name -> how it is built: from a template's colliders, or a unit model.
TEMPLATE_PROPS = {
    "props/cone": ("Cone", cone),
    "props/tree": ("2/Tree", tree),
    "props/lamp": ("2/Lamp", lamp),
    "props/street_lamp": ("5/StreetLamp", street_lamp),
    "props/bench": ("2/Bench", bench),
    "props/rock": ("Zaman/Rock", rock),
    "props/cactus": ("Zaman/Cactus", cactus),
}
UNIT_PROPS = {
    "props/wall": wall_unit,
    "props/hedge_row": hedge_unit,
    "props/pillar_unit": pillar_unit,
    "props/stopper": stopper_unit,
    "props/snowbank": snowbank_unit,
    "props/trolleys": trolley_row_unit,
    "props/barrier_board": barrier_board,
    "props/barrier_leg": barrier_leg,
    "city/traffic_pole": traffic_pole,
    "city/traffic_head": traffic_head,
}


def main():
    out = os.path.join(CONTENT, "models")
    for name, (template, build) in TEMPLATE_PROPS.items():
        write_glb(os.path.join(out, name + ".glb"), build(collider_parts(template)), os.path.basename(name))
    for name, build in UNIT_PROPS.items():
        write_glb(os.path.join(out, name + ".glb"), build(), os.path.basename(name))


if __name__ == "__main__":
    main()
