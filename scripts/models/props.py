"""Props of the car parks and streets: cones, barriers, bollards, wheel stoppers, walls,
pillars, hedges, trees, rocks, cacti, snow banks, shopping trolleys, street lamps, benches.

Each model is built into a box: the collider of the template that shows it (size, centre), so
a prop looks exactly as big as what the car hits. The model's origin is the template's; y = 0 is
where the prop stands when its collider's bottom is there.
"""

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
ROCK = Material("Rock", hexcolor("#9a8f84"))
ROCK2 = Material("RockDark", hexcolor("#7f756b"))
CACTUS = Material("Cactus", hexcolor("#4f8f3a"))
SNOW = Material("Snow", hexcolor("#f3f6fa"))
SNOW2 = Material("SnowShade", hexcolor("#dde5ef"))
LAMP = Material("Lamp", hexcolor("#fff3c4"), emission=(1.0, 0.9, 0.6))
WOOD = Material("Wood", hexcolor("#9b6a3c"))


class Box:
    """The space a prop fills: its collider in the template's space."""

    def __init__(self, size, center):
        self.w, self.h, self.d = size
        self.cx, self.cy, self.cz = center
        self.y0 = self.cy - self.h / 2
        self.y1 = self.cy + self.h / 2


def cone(b):
    m = Mesh()
    base_h = 0.05 * b.h / 0.75
    m.box(BLACK, (b.cx, b.y0 + base_h / 2, b.cz), (b.w, base_h, b.d), chamfer=0.02)
    r0, r1 = min(b.w, b.d) * 0.42, min(b.w, b.d) * 0.09
    y = b.y0 + base_h
    top = b.y1 - 0.01
    # Orange and white bands up the body, each a frustum.
    bands = [(0.0, 0.38, ORANGE), (0.38, 0.52, WHITE), (0.52, 0.66, ORANGE), (0.66, 0.76, WHITE), (0.76, 1.0, ORANGE)]
    for f0, f1, mat in bands:
        ya, yb = y + (top - y) * f0, y + (top - y) * f1
        ra, rb = r0 + (r1 - r0) * f0, r0 + (r1 - r0) * f1
        m.cylinder(mat, (b.cx, (ya + yb) / 2, b.cz), ra, yb - ya, axis="y", sides=12, r2=rb)
    m.cylinder(ORANGE, (b.cx, top + 0.005, b.cz), r1, 0.01, axis="y", sides=12)
    m.first("Orange")
    return m


def barrier(b):
    m = Mesh()
    leg_w = 0.1
    for sx in (-1, 1):
        x = b.cx + sx * (b.w / 2 - leg_w / 2 - 0.04)
        # A-frame foot and a post.
        m.box(DARKSTEEL, (x, b.y0 + 0.03, b.cz), (0.14, 0.06, b.d), chamfer=0.01)
        m.box(STEEL, (x, b.y0 + (b.h - 0.05) / 2, b.cz), (leg_w * 0.6, b.h - 0.05, leg_w * 0.6))
    # The board: red and white stripes, slanted.
    board_h, y = 0.32 * b.h / 0.9, b.y1 - 0.18 * b.h / 0.9
    n = 7
    seg = b.w / n
    for i in range(n):
        mat = RED if i % 2 == 0 else WHITE
        m.box(mat, (b.cx - b.w / 2 + seg * (i + 0.5), y, b.cz), (seg, board_h, 0.1), chamfer=0.01)
    m.box(RED, (b.cx, b.y1 - 0.02, b.cz), (b.w, 0.04, 0.06))
    m.first("Red")
    return m


def wall(b):
    """Concrete blocks laid in courses, each a chamfered block, two shades."""
    m = Mesh()
    rows = max(1, round(b.h / 0.4))
    rh = b.h / rows
    long_axis_x = b.w >= b.d
    length = b.w if long_axis_x else b.d
    depth = b.d if long_axis_x else b.w
    for r in range(rows):
        count = max(1, round(length / 1.0))
        bl = length / count
        offset = (bl / 2) if r % 2 else 0.0
        edges = [-length / 2] + [-length / 2 + bl * i + offset for i in range(1, count + (1 if offset else 0))] + [length / 2]
        edges = sorted(set(min(max(e, -length / 2), length / 2) for e in edges))
        for i in range(len(edges) - 1):
            a, c = edges[i], edges[i + 1]
            if c - a < 0.05:
                continue
            mat = CONCRETE if (i + r) % 3 else CONCRETE2
            mid = (a + c) / 2
            y = b.y0 + rh * (r + 0.5)
            if long_axis_x:
                m.box(mat, (b.cx + mid, y, b.cz), (c - a - 0.02, rh - 0.02, depth), chamfer=0.015)
            else:
                m.box(mat, (b.cx, y, b.cz + mid), (depth, rh - 0.02, c - a - 0.02), chamfer=0.015)
    m.first("Concrete")
    return m


def wall_unit(b):
    """A concrete wall in a unit box: a darker foot, the wall, a lighter cap, stacked to fill
    the box exactly. Walls are one model stretched (and turned) to their length, so nothing on
    it may narrow or round the box: a turned wall's bounds stay its collider's."""
    m = Mesh()
    m.box(CONCRETE2, (0, -0.44, 0), (1, 0.12, 1))
    m.box(CONCRETE, (0, 0.01, 0), (1, 0.78, 1))
    m.box(Material("Cap", hexcolor("#cdc8bd")), (0, 0.45, 0), (1, 0.1, 1))
    m.first("Concrete")
    return m


def hedge_unit(b):
    """A clipped hedge in a unit box: dark foliage and a lighter, sunlit top."""
    m = Mesh()
    m.box(LEAF, (0, -0.1, 0), (1, 0.8, 1))
    m.box(LEAF2, (0, 0.4, 0), (1, 0.2, 1))
    m.first("Leaf")
    return m


def pillar_unit(b):
    """A car-park pillar in a unit box: chamfered, a yellow and black band at bumper height."""
    m = Mesh()
    m.box(CONCRETE, (0, 0, 0), (1, 1, 1), chamfer=0.08)
    for i, (y0, y1) in enumerate(((-0.46, -0.4), (-0.4, -0.34), (-0.34, -0.28), (-0.28, -0.22))):
        m.box(YELLOW if i % 2 == 0 else BLACK, (0, (y0 + y1) / 2, 0), (1.01, y1 - y0, 1.01), chamfer=0.08)
    m.first("Concrete")
    return m


def pillar(b):
    m = Mesh()
    m.box(CONCRETE, (b.cx, b.cy, b.cz), (b.w, b.h, b.d), chamfer=0.04)
    # Hazard band at bumper height: yellow and black.
    for i, y in enumerate((0.15, 0.35, 0.55, 0.75)):
        m.box(YELLOW if i % 2 == 0 else BLACK, (b.cx, b.y0 + y, b.cz), (b.w + 0.01, 0.2, b.d + 0.01), chamfer=0.04)
    m.first("Concrete")
    return m


def bollard(b):
    m = Mesh()
    r = min(b.w, b.d) / 2
    m.cylinder(DARKSTEEL, (b.cx, b.y0 + (b.h - r * 0.6) / 2, b.cz), r * 0.92, b.h - r * 0.6, axis="y", sides=10)
    m.sphere(DARKSTEEL, (b.cx, b.y1 - r * 0.6, b.cz), r * 0.92, rings=4, sides=10, squash=(1, 0.65, 1))
    m.cylinder(YELLOW, (b.cx, b.y1 - r * 1.6, b.cz), r, 0.12, axis="y", sides=10)
    m.cylinder(BLACK, (b.cx, b.y0 + 0.02, b.cz), r, 0.04, axis="y", sides=10)
    m.first("DarkSteel")
    return m


def stopper(b):
    m = Mesh()
    m.box(CONCRETE, (b.cx, b.cy, b.cz), (b.w, b.h, b.d), chamfer=min(b.h, b.d) * 0.35)
    long_x = b.w >= b.d
    L = b.w if long_x else b.d
    for k in (-0.3, 0.3):
        c = (b.cx + k * L, b.y1 + 0.002, b.cz) if long_x else (b.cx, b.y1 + 0.002, b.cz + k * L)
        s = (0.18, 0.004, b.d * 0.4) if long_x else (b.w * 0.4, 0.004, 0.18)
        m.box(YELLOW, c, s, faces="top")
    m.first("Concrete")
    return m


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


def hedge(b, seed=3):
    """A clipped hedge: a rounded block and a lighter, lumpy top."""
    m = Mesh()
    m.box(LEAF, (b.cx, b.y0 + b.h * 0.4, b.cz), (b.w, b.h * 0.8, b.d), chamfer=min(b.w, b.d) * 0.12)
    m.box(LEAF2, (b.cx, b.y1 - b.h * 0.14, b.cz), (b.w - 0.06, b.h * 0.28, b.d - 0.06), chamfer=min(b.w, b.d) * 0.2)
    m.first("Leaf")
    return m


def tree(b, seed=7):
    """A trunk and a crown of three lumpy balls, filling the box."""
    m = Mesh()
    r = min(b.w, b.d) / 2
    trunk_h = b.h * 0.45
    m.cylinder(BARK, (b.cx, b.y0 + trunk_h / 2, b.cz), r * 0.09, trunk_h, axis="y", sides=7, r2=r * 0.06)
    crown_c = b.y0 + b.h * 0.68
    _blob(m, [LEAF, LEAF2], (b.cx, crown_c, b.cz), r * 0.98, (1.0, b.h * 0.3 / r, 1.0), seed)
    _blob(m, [LEAF2, LEAF], (b.cx + r * 0.2, b.y1 - b.h * 0.16, b.cz - r * 0.15), r * 0.62, (1.0, b.h * 0.16 / (r * 0.62), 1.0), seed + 1)
    m.first("Leaf")
    return m


def conifer(b):
    m = Mesh()
    r = min(b.w, b.d) / 2
    m.cylinder(BARK, (b.cx, b.y0 + b.h * 0.1, b.cz), r * 0.1, b.h * 0.2, axis="y", sides=6)
    tiers = 3
    for i in range(tiers):
        y0 = b.y0 + b.h * (0.15 + 0.27 * i)
        hh = b.h * 0.4 if i < tiers - 1 else b.y1 - y0
        rr = r * (1.0 - 0.25 * i)
        m.cylinder(LEAF if i % 2 == 0 else LEAF2, (b.cx, y0 + hh / 2, b.cz), rr, hh, axis="y", sides=8, r2=0.0)
        m.cylinder(SNOW, (b.cx, y0 + hh * 0.78, b.cz), rr * 0.3, hh * 0.1, axis="y", sides=8, r2=rr * 0.2)
    m.first("Leaf")
    return m


def rock(b, seed=11):
    m = Mesh()
    rx, ry, rz = b.w / 2, b.h, b.d / 2
    # Half a lumpy ball standing on the ground.
    _blob(m, [ROCK, ROCK2], (b.cx, b.y0, b.cz), 1.0, (rx, ry, rz), seed, rings=3, sides=8, jitter=0.1, half=True)
    m.first("Rock")
    return m


def snowbank(b, seed=5):
    m = Mesh()
    long_x = b.w >= b.d
    L = b.w if long_x else b.d
    D = b.d if long_x else b.w
    n = max(1, round(L / 1.5))
    for i in range(n):
        t = -L / 2 + L * (i + 0.5) / n
        c = (b.cx + t, b.y0, b.cz) if long_x else (b.cx, b.y0, b.cz + t)
        sq = (L / n / 2 * 1.05, b.h, D / 2) if long_x else (D / 2, b.h, L / n / 2 * 1.05)
        _blob(m, [SNOW, SNOW2], c, 1.0, sq, seed + i, rings=3, sides=8, jitter=0.08, half=True)
    m.first("Snow")
    return m


def cactus(b):
    m = Mesh()
    r = min(b.w, b.d) / 2
    stem_r = r * 0.35
    m.cylinder(CACTUS, (b.cx, b.y0 + (b.h - stem_r) / 2, b.cz), stem_r, b.h - stem_r, axis="y", sides=8)
    m.sphere(CACTUS, (b.cx, b.y1 - stem_r, b.cz), stem_r, rings=3, sides=8)
    for sx, hy, top in ((-1, 0.35, 0.75), (1, 0.5, 0.85)):
        x = b.cx + sx * (r - stem_r * 0.6)
        arm_r = stem_r * 0.6
        m.beam(CACTUS, (b.cx, b.y0 + b.h * hy, b.cz), (x, b.y0 + b.h * hy, b.cz), arm_r * 1.6, arm_r * 1.6, up=(0, 1, 0))
        m.cylinder(CACTUS, (x, b.y0 + b.h * (hy + top) / 2, b.cz), arm_r, b.h * (top - hy), axis="y", sides=6)
    m.first("Cactus")
    return m


def trolley(b):
    m = Mesh()
    # Wheels, a frame, a wire basket (bars), a red handle.
    wr = 0.06
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.cylinder(BLACK, (b.cx + sx * (b.w / 2 - 0.06), b.y0 + wr, b.cz + sz * (b.d / 2 - 0.08)), wr, 0.04, axis="x", sides=8)
    base_y = b.y0 + 0.16
    top_y = b.y1 - 0.12
    m.box(STEEL, (b.cx, base_y, b.cz), (b.w - 0.04, 0.03, b.d - 0.04))
    bx0, bx1 = b.cx - b.w / 2 + 0.02, b.cx + b.w / 2 - 0.02
    bz0, bz1 = b.cz - b.d / 2 + 0.02, b.cz + b.d / 2 - 0.12
    by0 = b.y0 + b.h * 0.45
    for x in (bx0, bx1):
        for z in (bz0, bz1):
            m.beam(STEEL, (x, base_y, z), (x, top_y, z), 0.025, 0.025)
    for y in (by0, (by0 + top_y) / 2, top_y):
        m.beam(STEEL, (bx0, y, bz0), (bx1, y, bz0), 0.02, 0.02, up=(0, 1, 0))
        m.beam(STEEL, (bx0, y, bz1), (bx1, y, bz1), 0.02, 0.02, up=(0, 1, 0))
        m.beam(STEEL, (bx0, y, bz0), (bx0, y, bz1), 0.02, 0.02, up=(0, 1, 0))
        m.beam(STEEL, (bx1, y, bz0), (bx1, y, bz1), 0.02, 0.02, up=(0, 1, 0))
    for k in range(1, 5):
        x = bx0 + (bx1 - bx0) * k / 5
        m.beam(STEEL, (x, by0, bz0), (x, top_y, bz0), 0.015, 0.015)
        m.beam(STEEL, (x, by0, bz1), (x, top_y, bz1), 0.015, 0.015)
    m.box(RED, (b.cx, b.y1 - 0.03, b.cz + b.d / 2 - 0.04), (b.w - 0.02, 0.05, 0.06), chamfer=0.01)
    m.first("Steel")
    return m


def street_lamp(b):
    m = Mesh()
    r = min(b.w, b.d) / 2
    m.cylinder(DARKSTEEL, (b.cx, b.y0 + 0.15, b.cz), r, 0.3, axis="y", sides=8, r2=r * 0.7)
    pole_top = b.y1 - 0.25
    m.cylinder(DARKSTEEL, (b.cx, (b.y0 + pole_top) / 2, b.cz), r * 0.45, pole_top - b.y0, axis="y", sides=8, r2=r * 0.3)
    m.box(DARKSTEEL, (b.cx, b.y1 - 0.14, b.cz), (r * 1.9, 0.16, r * 1.9), chamfer=0.03)
    m.box(LAMP, (b.cx, b.y1 - 0.23, b.cz), (r * 1.5, 0.03, r * 1.5))
    m.cylinder(DARKSTEEL, (b.cx, b.y1 - 0.03, b.cz), r * 0.5, 0.06, axis="y", sides=8, r2=r * 0.1)
    m.first("DarkSteel")
    return m


def arm_lamp(b):
    """A street lamp on a pole with an arm reaching forwards (+Z) to a head that glows below."""
    m = Mesh()
    r = 0.2
    px, pz = b.cx, b.cz - b.d / 2 + r
    top = b.y1 - 0.05
    m.cylinder(DARKSTEEL, (px, b.y0 + 0.15, pz), r, 0.3, axis="y", sides=8, r2=r * 0.7)
    m.cylinder(DARKSTEEL, (px, (b.y0 + top) / 2, pz), 0.08, top - b.y0, axis="y", sides=8, r2=0.06)
    hz = b.cz + b.d / 2 - 0.35
    m.beam(DARKSTEEL, (px, top - 0.05, pz), (px, top - 0.05, hz - 0.2), 0.08, 0.08, up=(0, 1, 0))
    m.box(DARKSTEEL, (px, top - 0.08, hz), (0.5, 0.14, 0.7), chamfer=0.04)
    m.box(LAMP, (px, top - 0.16, hz), (0.42, 0.02, 0.6))
    m.first("DarkSteel")
    return m


def bench(b):
    m = Mesh()
    long_x = b.w >= b.d
    L, D = (b.w, b.d) if long_x else (b.d, b.w)

    def box(c, s, mat, ch=0.0):
        if long_x:
            m.box(mat, (b.cx + c[0], c[1], b.cz + c[2]), s, chamfer=ch)
        else:
            m.box(mat, (b.cx + c[2], c[1], b.cz + c[0]), (s[2], s[1], s[0]), chamfer=ch)

    seat_y = b.y0 + b.h * 0.5
    for k in (-0.4, 0.4):
        box((k * L, b.y0 + b.h * 0.25, 0), (0.06, b.h * 0.5, D * 0.9), DARKSTEEL)
    for i in range(3):
        box((0, seat_y, -D / 2 + D * (i + 0.5) / 3), (L, 0.04, D / 3 - 0.02), WOOD, 0.01)
    for i in range(2):
        box((0, b.y1 - 0.06 - i * 0.12, -D / 2 + 0.04), (L, 0.09, 0.04), WOOD, 0.01)
    m.first("Wood")
    return m


BUILDERS = {
    "cone": cone, "barrier": barrier, "wall": wall, "pillar": pillar, "bollard": bollard,
    "stopper": stopper, "hedge": hedge, "tree": tree, "conifer": conifer, "rock": rock,
    "snowbank": snowbank, "cactus": cactus, "trolley": trolley, "street_lamp": street_lamp,
    "bench": bench, "arm_lamp": arm_lamp, "wall_unit": wall_unit, "hedge_unit": hedge_unit, "pillar_unit": pillar_unit,
}

# Model name -> (builder, collider size, collider centre). The sizes are the colliders of the
# templates that show them; a test holds each model within 3 cm of its template's collider.
PROPS = {
    "props/cone": ("cone", (0.45, 0.75, 0.45), (0, 0.375, 0)),
    "props/barrier": ("barrier", (2.0, 0.9, 0.35), (0, 0.45, 0)),
    "props/blocks": ("wall", (4.0, 1.2, 0.5), (0, 0.6, 0)),
    "props/wall": ("wall_unit", (1, 1, 1), (0, 0, 0)),
    "props/hedge_row": ("hedge_unit", (1, 1, 1), (0, 0, 0)),
    "props/pillar_unit": ("pillar_unit", (1, 1, 1), (0, 0, 0)),
    "props/pillar": ("pillar", (0.6, 3.0, 0.6), (0, 1.5, 0)),
    "props/bollard": ("bollard", (0.2, 0.9, 0.2), (0, 0.45, 0)),
    "props/stopper": ("stopper", (1.6, 0.12, 0.2), (0, 0.06, 0)),
    "props/hedge": ("hedge", (3.0, 1.0, 0.8), (0, 0.5, 0)),
    "props/tree": ("tree", (3.2, 5.4, 3.2), (0, 2.7, 0)),
    "props/conifer": ("conifer", (2.4, 5.0, 2.4), (0, 2.5, 0)),
    "props/rock": ("rock", (1.4, 0.8, 1.1), (0, 0.4, 0)),
    "props/snowbank": ("snowbank", (3.0, 0.7, 1.2), (0, 0.35, 0)),
    "props/cactus": ("cactus", (0.9, 2.0, 0.4), (0, 1.0, 0)),
    "props/trolley": ("trolley", (0.6, 1.0, 0.9), (0, 0.5, 0)),
    "props/street_lamp": ("street_lamp", (0.4, 3.95, 0.4), (0, 1.975, 0)),
    "props/bench": ("bench", (1.8, 1.0, 0.5), (0, 0.5, 0)),
}


def main():
    out = os.path.join(CONTENT, "models")
    for name, (kind, size, center) in PROPS.items():
        os.makedirs(os.path.dirname(os.path.join(out, name)), exist_ok=True)
        write_glb(os.path.join(out, name + ".glb"), BUILDERS[kind](Box(size, center)), os.path.basename(name))


if __name__ == "__main__":
    main()
