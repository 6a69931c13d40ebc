"""The garage's five cars, their tyre and stock rim, and the trailer.

Each body is built to the sizes its template already gives the car (collider, body, cabin,
lamps, wheels in content/templates/cars/CarN.json), so the garage's roofs, spoilers, body kits
and decals, placed for those sizes, sit on the modelled car. The body's footprint stays within
the collider (a test checks 3 cm); the cabin rises above it, as the old boxes did.

Materials, in the order the game expects: paint first (the garage repaints material 0), then
glass, trim, chrome, lamps.
"""

import json
import os

from glb import Material, Mesh, hexcolor, write_glb
from geometry import arc, extrude_side

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

PAINT = Material("Paint", hexcolor("#d7263d"))
GLASS = Material("Glass", hexcolor("#22303f"))
TRIM = Material("Trim", hexcolor("#202225"))
CHROME = Material("Chrome", hexcolor("#b9bec6"))
HEAD = Material("Headlamp", hexcolor("#fff6da"), emission=(0.9, 0.85, 0.65))
TAIL = Material("Taillamp", hexcolor("#a3161b"), emission=(0.35, 0.02, 0.02))
AMBER = Material("Indicator", hexcolor("#f2a23a"), emission=(0.3, 0.15, 0.0))
PLATE = Material("Plate", hexcolor("#f1f1e8"))
RUBBER = Material("Tyre", hexcolor("#1b1b1b"))
SIDEWALL = Material("Sidewall", hexcolor("#2c2c2e"))

# (template, model name, kind) — what each garage car is.
CARS = [
    ("Car0", "hatchback", "hatch"),
    ("Car1", "saloon", "saloon"),
    ("Car2", "pickup", "pickup"),
    ("Car3", "estate", "estate"),
    ("Car4", "sports", "sports"),
]


BODY_HEIGHT = {"Car0": 0.55, "Car1": 0.55, "Car2": 0.72, "Car3": 0.5, "Car4": 0.46}


def car_sizes(template):
    base = json.load(open(os.path.join(CONTENT, "templates", "Car.json")))
    parts = {c["name"]: c for c in base["children"]}
    size = {
        "collider": [c for c in base["components"] if c["type"] == "BoxCollider"][0],
        "Body": parts["Body"],
        "Cabin": parts["Cabin"],
        "HeadlightL": parts["HeadlightL"],
        "TailL": parts["TailL"],
        "WheelFL": dict(parts["WheelFL"], radius=0.35),
        "WheelRL": dict(parts["WheelRL"], radius=0.35),
    }
    size = json.loads(json.dumps(size))
    if template != "Car0":
        over = json.load(open(os.path.join(CONTENT, "templates", "cars", template + ".json")))["overrides"]
        for key in ("Cabin", "HeadlightL", "TailL", "WheelFL", "WheelRL"):
            o = over.get(key, {})
            for f in ("position", "scale"):
                if f in o:
                    size[key][f] = o[f]
            if "WheelCollider" in o and "radius" in o["WheelCollider"]:
                size[key]["radius"] = o["WheelCollider"]["radius"]
        if "BoxCollider" in over.get("", {}):
            size["collider"].update(over[""]["BoxCollider"])
    # The body: the collider's width and length, the height of the car's old body box, its
    # middle 0.15 m above the car's origin.
    c = size["collider"]["size"]
    size["Body"] = {"position": [0, 0.15, 0], "scale": [c[0], BODY_HEIGHT[template], c[2]]}
    return size


def body_profile(L, y0, y1, wheels, nose, tail, arch_steps=8):
    """The lower body's side: bottom with two wheel arches, nose, bonnet/deck line, tail.
    Returns points (z, y) counter-clockwise and the material of each edge."""
    pts, mats = [], []

    def add(p, m=None):
        pts.append(p)
        mats.append(m)

    add((-L / 2 + 0.1, y0), TRIM)
    for zw, yw, r in sorted(wheels):
        ra = r + 0.06
        for p in arc(zw, yw, ra, 185, -5, arch_steps):
            add(p, TRIM)
        mats[-1] = TRIM
    add((L / 2 - 0.12, y0), None)
    add((L / 2, y0 + 0.1), None)
    add((L / 2, y1 - nose), None)
    add((L / 2 - 0.16, y1 - nose * 0.25), None)
    add((L / 2 - 0.6, y1), None)
    add((-L / 2 + 0.35, y1), None)
    add((-L / 2 + 0.04, y1 - tail * 0.3), None)
    add((-L / 2, y1 - tail), None)
    add((-L / 2, y0 + 0.12), None)
    return pts, mats


def cabin(mesh, zr_base, zr_roof, zf_roof, zf_base, y1, y2, wb, wt, pillar_z):
    """The glasshouse: glass all round, a painted roof panel and pillars."""
    prof = [(zr_base, y1), (zf_base, y1), (zf_roof, y2), (zr_roof, y2)]

    def x_at(y):
        t = (y - y1) / (y2 - y1)
        return wb / 2 + (wt / 2 - wb / 2) * t

    left = [(-x_at(y), y, z) for z, y in prof]
    right = [(x_at(y), y, z) for z, y in prof]
    edge_mats = [PAINT, GLASS, PAINT, GLASS]
    for i in range(4):
        j = (i + 1) % 4
        mesh.quad(edge_mats[i], left[j], left[i], right[i], right[j])
    mesh.poly(GLASS, [right[0], right[3], right[2], right[1]])
    mesh.poly(GLASS, [left[0], left[1], left[2], left[3]])
    # Roof panel over the glass, slightly larger.
    t = 0.035
    mesh.box(PAINT, (0, y2 + 0.005, (zf_roof + zr_roof) / 2), (wt + 0.05, t, zf_roof - zr_roof + 0.06), chamfer=0.015)
    # Pillars: thin painted strips standing proud of the side glass.
    for zp in pillar_z:
        for s in (-1, 1):
            xm = x_at((y1 + y2) / 2) * s
            mesh.box(PAINT, (xm + 0.012 * s, (y1 + y2) / 2, zp), (0.03, y2 - y1, 0.09))
    # A-pillars along the windscreen's edges, C-pillars along the rear screen's.
    for s in (-1, 1):
        for zb, zt in ((zf_base, zf_roof), (zr_base, zr_roof)):
            p0 = (s * (x_at(y1) - 0.005), y1, zb)
            p1 = (s * (x_at(y2) - 0.005), y2, zt)
            mesh.beam(PAINT, p0, p1, 0.05, 0.08)


# Cars of the car parks and streets: the first garage car's sizes (the parked cars' and traffic
# cars' colliders are its footprint) in three body styles, so a row of parked cars is varied.
STREET_CARS = [("street_hatchback", "hatch"), ("street_saloon", "saloon"), ("street_estate", "estate")]


def build_car(template, kind, street=False):
    """A garage car, or (`street`) one of the cars the streets and car parks fill with: the same
    shape in fewer triangles (rounder arches and door seams are what a player looks at in the
    garage, not in a row of a hundred cars)."""
    s = car_sizes(template)
    by, bs = s["Body"]["position"][1], s["Body"]["scale"]
    W, H, L = bs
    y0, y1 = by - H / 2, by + H / 2
    cz, cl = s["Cabin"]["position"][2], s["Cabin"]["scale"][2]
    y2 = s["Cabin"]["position"][1] + s["Cabin"]["scale"][1] / 2
    wb = s["Cabin"]["scale"][0]
    fl, rl = s["WheelFL"], s["WheelRL"]
    wheels = [(fl["position"][2], fl["position"][1], fl["radius"]), (rl["position"][2], rl["position"][1], rl["radius"])]

    m = Mesh()
    nose = {"hatch": 0.16, "saloon": 0.14, "pickup": 0.12, "estate": 0.15, "sports": 0.2}[kind]
    tail = {"hatch": 0.1, "saloon": 0.12, "pickup": 0.06, "estate": 0.1, "sports": 0.16}[kind]
    prof, mats = body_profile(L, y0, y1, wheels, nose, tail, arch_steps=4 if street else 8)
    extrude_side(m, PAINT, prof, mats, W / 2, 0.07, inset_top=0.05)

    # Glasshouse per body style: where the windscreen starts, the roof, the rear screen.
    if kind == "hatch":
        zf_base, zf_roof, zr_roof, zr_base, pillars = cz + cl / 2 + 0.15, cz + 0.36 * cl, -L / 2 + 0.5, -L / 2 + 0.14, [cz - 0.05]
    elif kind == "saloon":
        zf_base, zf_roof, zr_roof, zr_base, pillars = cz + cl / 2 + 0.2, cz + 0.34 * cl, cz - 0.36 * cl, cz - cl / 2 - 0.3, [cz + 0.02]
    elif kind == "pickup":
        zf_base, zf_roof, zr_roof, zr_base, pillars = cz + cl / 2 + 0.1, cz + 0.36 * cl, cz - 0.44 * cl, cz - 0.47 * cl, [cz + 0.02]
    elif kind == "estate":
        zf_base, zf_roof, zr_roof, zr_base, pillars = cz + cl / 2 + 0.25, cz + 0.4 * cl, -L / 2 + 0.22, -L / 2 + 0.1, [cz + 0.1, -L / 2 + 0.75]
    else:  # sports: long bonnet, low roof, fastback
        zf_base, zf_roof, zr_roof, zr_base, pillars = cz + cl / 2 + 0.35, cz + 0.3 * cl, cz - 0.3 * cl, -L / 2 + 0.5, []
    cabin(m, zr_base, zr_roof, zf_roof, zf_base, y1 - 0.01, y2 - 0.03, wb, wb * 0.84, pillars)

    if kind == "pickup":
        zb0, zb1 = -L / 2 + 0.04, zr_base - 0.02
        for sx in (-1, 1):
            m.box(PAINT, (sx * (W / 2 - 0.05), y1 + 0.12, (zb0 + zb1) / 2), (0.09, 0.26, zb1 - zb0), chamfer=0.02)
        m.box(PAINT, (0, y1 + 0.12, zb0 + 0.05), (W - 0.02, 0.26, 0.09), chamfer=0.02)
        m.box(TRIM, (0, y1 + 0.005, (zb0 + zb1) / 2), (W - 0.2, 0.02, zb1 - zb0 - 0.1), faces="top")
    if kind == "sports":
        # Side intakes and a low bonnet vent.
        for sx in (-1, 1):
            m.box(TRIM, (sx * (W / 2 - 0.005), (y0 + y1) / 2 + 0.02, wheels[1][0] + wheels[1][2] + 0.35), (0.02, 0.1, 0.35))
        m.box(TRIM, (0, y1 + 0.003, L / 2 - 0.9), (0.5, 0.01, 0.25))

    # Bumpers, grille, plates. The bumpers run to the body's corners, which the rounded body
    # does not reach: a car turned in its bay is drawn as wide as it is hit.
    m.box(TRIM, (0, y0 + 0.08, L / 2 - 0.06), (W, 0.16, 0.12), chamfer=0.01)
    m.box(TRIM, (0, y0 + 0.08, -L / 2 + 0.06), (W, 0.16, 0.12), chamfer=0.01)
    hx, hy = abs(s["HeadlightL"]["position"][0]), s["HeadlightL"]["position"][1]
    tx, ty = abs(s["TailL"]["position"][0]), s["TailL"]["position"][1]
    hy = min(hy, y1 - nose - 0.06)
    ty = min(ty, y1 - tail - 0.06)
    m.box(TRIM, (0, hy - 0.01, L / 2 - 0.005), (2 * hx - 0.45, 0.1, 0.03))
    m.box(PLATE, (0, y0 + 0.1, L / 2 + 0.012), (0.42, 0.1, 0.02))
    m.box(PLATE, (0, y0 + 0.1, -L / 2 - 0.012), (0.42, 0.1, 0.02))
    for sx in (-1, 1):
        m.box(HEAD, (sx * hx, hy, L / 2 - 0.005), (0.36, 0.12, 0.04), chamfer=0.01)
        m.box(AMBER, (sx * (hx + 0.22), hy, L / 2 - 0.01), (0.08, 0.08, 0.04))
        m.box(TAIL, (sx * tx, ty, -L / 2 + 0.005), (0.36, 0.13, 0.04), chamfer=0.01)
        # Mirrors on the doors, inside the collider's width.
        mx = min(wb / 2 + 0.07, W / 2 - 0.03)
        m.box(PAINT, (sx * mx, y1 + 0.09, zf_base - 0.18), (0.1, 0.08, 0.1), chamfer=0.01)
        m.box(GLASS, (sx * mx, y1 + 0.09, zf_base - 0.235), (0.08, 0.06, 0.01))
        # Door seams and a handle.
        for zd in [] if street else ([cz + 0.05] if kind in ("hatch", "sports") else [cz + 0.05, cz - 0.65])[:1 if kind != "saloon" and kind != "estate" else 2]:
            m.box(TRIM, (sx * (W / 2 + 0.001), (y0 + y1) / 2 + 0.05, zd), (0.004, y1 - y0 - 0.25, 0.012))
            m.box(CHROME, (sx * (W / 2 + 0.004), y1 - 0.1, zd - 0.15), (0.01, 0.025, 0.1))
    m.first("Paint")
    return m


def build_tyre():
    """The tyre in the engine's cylinder space: axis Y, 2 high, radius 0.5."""
    import math
    m = Mesh()
    sides = 16
    prof = [(0.3, 1.0, SIDEWALL), (0.46, 1.0, RUBBER), (0.5, 0.7, RUBBER), (0.5, -0.7, RUBBER), (0.46, -1.0, SIDEWALL), (0.3, -1.0, SIDEWALL)]
    rings = []
    for r, y, _ in prof:
        rings.append([(r * math.cos(2 * math.pi * i / sides), y, r * math.sin(2 * math.pi * i / sides)) for i in range(sides)])
    for k in range(len(rings) - 1):
        a, b = rings[k], rings[k + 1]
        mat = prof[k][2] if prof[k][2] is prof[k + 1][2] else RUBBER
        if k == 0 or k == len(rings) - 2:
            mat = SIDEWALL
        for i in range(sides):
            j = (i + 1) % sides
            m.quad(mat, a[j], b[j], b[i], a[i])
    # Tread blocks: raised squares round the middle.
    m.first("Tyre")
    return m


def build_rim(spokes=5):
    """The stock rim in cylinder space (axis Y, 2 high, radius 0.5): a lip, a dish with
    spokes on both faces (the same rim serves left and right wheels), a hub."""
    import math
    m = Mesh()
    steel = CHROME
    dark = Material("RimShadow", hexcolor("#3a3d42"))
    m.cylinder(steel, (0, 0, 0), 0.5, 2.0, axis="y", sides=16, cap_mat=dark)
    for face in (-1, 1):
        y = face * 1.0
        m.cylinder(steel, (0, y, 0), 0.16, 0.3, axis="y", sides=8)
        for k in range(spokes):
            a = 2 * math.pi * k / spokes
            c = (math.cos(a) * 0.3, y, math.sin(a) * 0.3)
            # a spoke: a box along its radius
            pts = []
            half_w, r0, r1, t = 0.06, 0.12, 0.47, 0.12
            d = (math.cos(a), math.sin(a))
            n = (-d[1], d[0])
            corners = [(r0, -half_w), (r1, -half_w * 1.3), (r1, half_w * 1.3), (r0, half_w)]
            ring_lo = [(d[0] * r + n[0] * w, y - face * t / 2, d[1] * r + n[1] * w) for r, w in corners]
            ring_hi = [(d[0] * r + n[0] * w, y + face * t / 2, d[1] * r + n[1] * w) for r, w in corners]
            for i in range(4):
                j = (i + 1) % 4
                m.quad(steel, ring_lo[i], ring_lo[j], ring_hi[j], ring_hi[i])
            m.poly(steel, ring_hi if face > 0 else list(reversed(ring_hi)))
            del c, pts
    m.first("Chrome")
    return m


def build_wheel():
    """The wheel of the cars of the streets (whose rims never change), tyre and rim in one
    model and one renderer, in the cylinder's space: a ten-sided tyre, its sidewalls and a flat
    rim with a hub on both faces. About a fifth of the garage's tyre and rim: a city holds a
    few hundred of these."""
    import math
    m = Mesh()
    sides = 10
    hub = Material("RimShadow", hexcolor("#3a3d42"))

    def ring(r, y):
        return [(r * math.cos(2 * math.pi * i / sides), y, r * math.sin(2 * math.pi * i / sides)) for i in range(sides)]

    outer = [ring(0.5, y) for y in (1.0, -1.0)]
    for i in range(sides):
        j = (i + 1) % sides
        m.quad(RUBBER, outer[0][j], outer[1][j], outer[1][i], outer[0][i])
    for face in (1, -1):
        y = face * 1.0
        o, rim, cap = ring(0.5, y), ring(0.31, y), ring(0.12, y + face * 0.03)
        for i in range(sides):
            j = (i + 1) % sides
            quad = [o[j], o[i], rim[i], rim[j]] if face > 0 else [o[i], o[j], rim[j], rim[i]]
            m.quad(SIDEWALL, *quad)
        m.poly(CHROME, rim if face < 0 else list(reversed(rim)))
        m.poly(hub, cap if face < 0 else list(reversed(cap)))
    m.first("Tyre")
    return m


def main():
    out = os.path.join(CONTENT, "models", "cars")
    os.makedirs(out, exist_ok=True)
    for template, name, kind in CARS:
        write_glb(os.path.join(out, name + ".glb"), build_car(template, kind), name)
    for name, kind in STREET_CARS:
        write_glb(os.path.join(out, name + ".glb"), build_car("Car0", kind, street=True), name)
    write_glb(os.path.join(out, "tyre.glb"), build_tyre(), "tyre")
    write_glb(os.path.join(out, "rim.glb"), build_rim(), "rim")
    write_glb(os.path.join(out, "wheel.glb"), build_wheel(), "wheel")


if __name__ == "__main__":
    main()
