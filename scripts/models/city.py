"""The city's vehicles: the bus, the delivery van and the tram, built to the boxes their
templates give them (collider and body), wheels left to the templates (they turn).

Paint first (a template's colour paints it), then glass, trim and lamps.
"""

import os

from glb import Material, Mesh, hexcolor, write_glb
from geometry import arc, extrude_side

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

PAINT = Material("Paint", hexcolor("#1f5fbf"))  # the bus's; the van and tram set their own
GLASS = Material("Glass", hexcolor("#1b2633"))
TRIM = Material("Trim", hexcolor("#222428"))
WHITE = Material("White", hexcolor("#eef0f2"))
HEAD = Material("Headlamp", hexcolor("#fff6da"), emission=(0.9, 0.85, 0.65))
TAIL = Material("Taillamp", hexcolor("#a3161b"), emission=(0.3, 0.02, 0.02))
SIGN = Material("Destination", hexcolor("#ffa000"), emission=(0.9, 0.5, 0.0))
STRIPE = Material("Stripe", hexcolor("#f2c200"))
STEEL = Material("Steel", hexcolor("#8e949c"))


def arches(pts, mats, wheels, y0):
    for zw, yw, r in sorted(wheels):
        for p in arc(zw, yw, r + 0.08, 185, -5, 8):
            pts.append(p)
            mats.append(TRIM)


def side_shell(m, W, L, y0, y1, wheels, nose_round=0.25, tail_round=0.15, bevel=0.08):
    """A tall box body with wheel arches cut into its sides and rounded front and back."""
    pts, mats = [(-L / 2 + 0.05, y0)], [TRIM]
    arches(pts, mats, wheels, y0)
    pts += [(L / 2 - 0.05, y0), (L / 2, y0 + 0.1), (L / 2, y1 - nose_round), (L / 2 - nose_round * 0.5, y1),
            (-L / 2 + tail_round * 0.5, y1), (-L / 2, y1 - tail_round), (-L / 2, y0 + 0.1)]
    mats += [None] * 7
    extrude_side(m, PAINT, pts, mats, W / 2, bevel, inset_top=0.02)


def window_band(m, W, z0, z1, y0, y1, posts):
    """Side windows as glass panels standing just proud of both sides, split by posts."""
    for s in (-1, 1):
        m.box(GLASS, (s * (W / 2 + 0.005), (y0 + y1) / 2, (z0 + z1) / 2), (0.02, y1 - y0, z1 - z0))
        for zp in posts:
            m.box(PAINT, (s * (W / 2 + 0.012), (y0 + y1) / 2, zp), (0.02, y1 - y0 + 0.02, 0.1))


def bus():
    W, H, L = 2.5, 2.6, 10.0
    y0, y1 = 0.35, 2.95
    m = Mesh()
    wheels = [(3.4, 0.5, 0.5), (-3.4, 0.5, 0.5)]
    side_shell(m, W - 0.02, L - 0.04, y0, y1, wheels)
    window_band(m, W - 0.02, -4.6, 4.3, 1.75, 2.65, [-3.3, -1.9, -0.5, 0.9, 2.3])
    # Doors: glass from the floor up, front and middle, on the kerb side (+X).
    for zd in (3.9, 0.2):
        m.box(GLASS, (W / 2 - 0.005, 1.5, zd), (0.03, 2.2, 1.1))
        m.box(TRIM, (W / 2 + 0.005, 1.5, zd), (0.02, 2.2, 0.04))
    # Windscreen, destination sign, rear window, roof pod.
    m.box(GLASS, (0, 1.85, L / 2 - 0.005), (W - 0.3, 1.3, 0.04))
    m.box(SIGN, (0, 2.72, L / 2 - 0.005), (1.6, 0.28, 0.04))
    m.box(GLASS, (0, 2.2, -L / 2 + 0.005), (W - 0.5, 0.8, 0.04))
    m.box(WHITE, (0, y1 + 0.06, -1.5), (W - 0.5, 0.12, 3.0), chamfer=0.05)
    m.box(STRIPE, (0, 1.2, 0), (W + 0.02, 0.16, L - 0.3))
    for sx in (-1, 1):
        m.box(HEAD, (sx * 0.9, 0.75, L / 2), (0.35, 0.16, 0.04))
        m.box(TAIL, (sx * 0.95, 0.8, -L / 2), (0.3, 0.2, 0.04))
        m.box(TRIM, (sx * (W / 2 + 0.01), 2.3, L / 2 - 0.3), (0.04, 0.3, 0.08))  # mirror arms
    m.box(TRIM, (0, y0 + 0.12, L / 2 - 0.06), (W - 0.04, 0.24, 0.12), chamfer=0.03)
    m.box(TRIM, (0, y0 + 0.12, -L / 2 + 0.06), (W - 0.04, 0.24, 0.12), chamfer=0.03)
    m.first("Paint")
    return m


def van():
    """A box van: cargo box behind, a cab with a sloped bonnet in front."""
    global PAINT
    PAINT = Material("Paint", hexcolor("#f4f4f4"))
    m = Mesh()
    W, L = 2.0, 5.4
    y0 = 0.3
    wheels = [(1.75, 0.4, 0.4), (-1.75, 0.4, 0.4)]
    pts, mats = [(-L / 2 + 0.05, y0)], [TRIM]
    arches(pts, mats, wheels, y0)
    pts += [(L / 2 - 0.05, y0), (L / 2, y0 + 0.1), (L / 2, 1.0), (L / 2 - 0.35, 1.25), (1.2, 2.0), (0.9, 2.02),
            (0.9, 2.5), (-L / 2 + 0.05, 2.5), (-L / 2, 2.45), (-L / 2, y0 + 0.1)]
    mats += [None] * 10
    extrude_side(m, PAINT, pts, mats, W / 2 - 0.01, 0.06, inset_top=0.0)
    # Windscreen on the cab's slope, side windows of the cab.
    # The windscreen: a thin pane lying on the cab's slope.
    za, ya, zb, yb = L / 2 - 0.4, 1.28, 1.25, 1.97
    nz, ny = (yb - ya), -(zb - za)
    k = (nz * nz + ny * ny) ** 0.5
    nz, ny = nz / k, ny / k
    hw = W / 2 - 0.15
    faces = []
    for off in (0.004, 0.02):
        faces.append([(x, y + ny * off, z + nz * off) for x, y, z in ((-hw, ya, za), (hw, ya, za), (hw, yb, zb), (-hw, yb, zb))])
    a, b = faces
    m.convex(GLASS, [a, b] + [[a[i], a[(i + 1) % 4], b[(i + 1) % 4], b[i]] for i in range(4)])
    for s in (-1, 1):
        m.box(GLASS, (s * (W / 2 - 0.0), 1.6, 1.6), (0.02, 0.5, 0.8))
        m.box(TRIM, (s * (W / 2 + 0.02), 1.55, 2.05), (0.06, 0.2, 0.1))
        m.box(HEAD, (s * 0.7, 0.85, L / 2), (0.3, 0.14, 0.04))
        m.box(TAIL, (s * 0.75, 0.8, -L / 2), (0.2, 0.3, 0.04))
    m.box(TRIM, (0, y0 + 0.1, L / 2 - 0.04), (W - 0.02, 0.2, 0.1), chamfer=0.03)
    m.box(TRIM, (0, y0 + 0.1, -L / 2 + 0.04), (W - 0.02, 0.2, 0.1), chamfer=0.03)
    m.box(TRIM, (0, 1.45, -L / 2 - 0.005), (0.02, 1.9, 0.02))  # rear door split
    for s in (-1, 1):
        m.box(Material("Livery", hexcolor("#d06a1a")), (s * (W / 2 + 0.004), 1.5, -0.75), (0.01, 0.7, 2.4))
    m.first("Paint")
    return m


def tram():
    global PAINT
    PAINT = Material("Paint", hexcolor("#c03030"))
    m = Mesh()
    W, L = 1.9, 9.0
    y0, y1 = 0.4, 2.55
    wheels = [(3.7, 0.35, 0.35), (-3.7, 0.35, 0.35)]
    side_shell(m, W - 0.02, L - 0.04, y0, y1, wheels, nose_round=0.5, tail_round=0.5)
    window_band(m, W - 0.02, -3.9, 3.9, 1.45, 2.3, [-2.6, -1.3, 0.0, 1.3, 2.6])
    m.box(GLASS, (0, 1.9, L / 2 - 0.02), (W - 0.4, 0.8, 0.06))
    m.box(GLASS, (0, 1.9, -L / 2 + 0.02), (W - 0.4, 0.8, 0.06))
    m.box(WHITE, (0, 1.15, 0), (W + 0.01, 0.14, L - 0.5))
    # Pantograph on the roof.
    m.box(TRIM, (0, y1 + 0.06, 0.5), (0.9, 0.08, 1.2))
    m.beam(STEEL, (0, y1 + 0.1, 0.2), (0, y1 + 0.45, 0.8), 0.05, 0.05)
    m.box(STEEL, (0, y1 + 0.47, 0.8), (1.0, 0.03, 0.05))
    for sx in (-1, 1):
        m.box(HEAD, (sx * 0.6, 0.75, L / 2 - 0.01), (0.3, 0.14, 0.04))
        m.box(TAIL, (sx * 0.6, 0.75, -L / 2 + 0.01), (0.3, 0.14, 0.04))
    m.first("Paint")
    return m


def pedestrian():
    """A person 1.7 m tall standing on y = 0 in the capsule's space (its shirt the paint)."""
    m = Mesh()
    shirt = Material("Paint", hexcolor("#3c78d8"))
    skin = Material("Skin", hexcolor("#e0ac84"))
    trousers = Material("Trousers", hexcolor("#2d3340"))
    hair = Material("Hair", hexcolor("#3b2a20"))
    shoes = Material("Shoes", hexcolor("#1d1d1f"))
    for sx in (-1, 1):
        m.box(trousers, (sx * 0.09, 0.43, 0), (0.13, 0.78, 0.16), chamfer=0.02)
        m.box(shoes, (sx * 0.09, 0.035, 0.03), (0.13, 0.07, 0.24), chamfer=0.02)
        m.box(shirt, (sx * 0.25, 1.17, 0), (0.1, 0.5, 0.12), chamfer=0.02)
        m.box(skin, (sx * 0.25, 0.86, 0), (0.08, 0.12, 0.08), chamfer=0.01)
    m.box(shirt, (0, 1.18, 0), (0.4, 0.6, 0.22), chamfer=0.04)
    m.box(skin, (0, 1.5, 0), (0.09, 0.06, 0.09))
    m.sphere(skin, (0, 1.6, 0), 0.11, rings=4, sides=8, squash=(0.95, 1.05, 1.0))
    m.sphere(hair, (0, 1.65, -0.015), 0.115, rings=3, sides=8, squash=(1.0, 0.7, 1.02))
    m.first("Paint")
    return m


def main():
    out = os.path.join(CONTENT, "models", "city")
    os.makedirs(out, exist_ok=True)
    for name, build in (("bus", bus), ("van", van), ("tram", tram), ("pedestrian", pedestrian)):
        write_glb(os.path.join(out, name + ".glb"), build(), name)


if __name__ == "__main__":
    main()
