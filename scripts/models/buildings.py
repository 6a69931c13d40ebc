"""The city's buildings. Every building is the template city/Building stretched to its footprint
and height, its collider the same unit box on the same object; its model is a unit box too (1 m
each way about the origin), shaped at the building's own footprint and storey count so that
stretched back its windows keep their size: a 4 m shop floor with shop windows under a fascia,
3 m storeys with a band between them, a parapet.

Each wall is one grid of quads in its own plane, wall and panes side by side, so no pixel of a
facade is shaded twice (a software renderer pays for every one); some panes are lit. The wall
is the first material, so a scene's colour paints it.

Run it after moving or resizing a building: it writes one model per footprint (storeys and
windows along each side) and names it on every building of the scenes below.
"""

import json
import os
import random

from glb import Material, Mesh, hexcolor, write_glb

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.normpath(os.path.join(HERE, "..", "..", "content"))

WALL = Material("Paint", hexcolor("#b9a98f"))
PLINTH = Material("Plinth", hexcolor("#5d5a55"))
GLASS = Material("Glass", hexcolor("#2b3f55"))
LIT = Material("GlassLit", hexcolor("#f3d99a"), emission=(0.55, 0.45, 0.25))
TRIM = Material("Trim", hexcolor("#e4ddd0"))
SHOP = Material("Shopfront", hexcolor("#9fc4d8"))

GROUND = 4.0
STOREY = 3.0
PARAPET = 0.6
BAY = 3.4  # metres of wall per window

# The files that lay out buildings (json.dumps with indent 1, as they are kept).
LAYOUTS = ["scenes/City.json", "templates/roadnet/District.json", "templates/streets/Block.json"]
PALETTE = ["#c9b8a0", "#a38f7a", "#b9a98f", "#9c8a78", "#c7b299", "#b0a090", "#8f7f70", "#d2c4ae"]


def key_for(scale):
    """Storeys, windows along x, windows along z of a building of this size."""
    w, h, d = scale
    storeys = max(2, 1 + round((h - GROUND) / STOREY))
    return storeys, max(2, round(w / BAY)), max(2, round(d / BAY))


def face_quad(m, mat, face, half, u0, u1, v0, v1, proud):
    """A rectangle on one of the four walls (`half` the distance of that wall from the middle):
    u runs along the wall, v up; `face` is +x, -x, +z or -z; the quad faces outwards, `proud`
    metres off the wall."""
    h = half + proud
    if face == "+z":
        pts = [(u0, v0, h), (u1, v0, h), (u1, v1, h), (u0, v1, h)]
    elif face == "-z":
        pts = [(-u0, v0, -h), (-u1, v0, -h), (-u1, v1, -h), (-u0, v1, -h)]
    elif face == "+x":
        pts = [(h, v0, -u0), (h, v0, -u1), (h, v1, -u1), (h, v1, -u0)]
    else:
        pts = [(-h, v0, u0), (-h, v0, u1), (-h, v1, u1), (-h, v1, u0)]
    m.quad(mat, *pts)


def rows_and_cells(m, face, half, length, rows):
    """One wall as a grid of quads in the wall's own plane, nothing laid over anything: a row is
    (v0, v1, material) for a plain band, or (v0, v1, material, cells) for a row of windows, the
    cells [(u0, u1, material)] and the wall's material between them."""
    for row in rows:
        v0, v1, mat = row[:3]
        if len(row) == 3:
            face_quad(m, mat, face, half, -length / 2, length / 2, v0, v1, 0.0)
            continue
        u = -length / 2
        for u0, u1, cell in row[3]:
            if u0 > u:
                face_quad(m, mat, face, half, u, u0, v0, v1, 0.0)
            face_quad(m, cell, face, half, u0, u1, v0, v1, 0.0)
            u = u1
        if u < length / 2:
            face_quad(m, mat, face, half, u, length / 2, v0, v1, 0.0)


def building(key, seed):
    storeys, bays_x, bays_z = key
    W, D = bays_x * BAY, bays_z * BAY
    rnd = random.Random(seed)
    top = GROUND + STOREY * (storeys - 1)
    height = top + PARAPET
    m = Mesh()
    # The roof; the walls are quads in their own planes (no window is drawn over a wall, so a
    # software renderer shades every pixel of a facade once).
    m.quad(TRIM, (-W / 2, height, D / 2), (W / 2, height, D / 2), (W / 2, height, -D / 2), (-W / 2, height, -D / 2))
    for face, length, half in (("+z", W, D / 2), ("-z", W, D / 2), ("+x", D, W / 2), ("-x", D, W / 2)):
        bays = round(length / BAY)
        shops = max(1, bays // 3)
        span = (length - 1.2) / shops
        shop_cells = [(-length / 2 + 0.6 + k * span, -length / 2 + 0.6 + (k + 1) * span - 0.8, SHOP) for k in range(shops)]
        rows = [(0.0, 0.5, PLINTH), (0.5, GROUND - 0.7, WALL, shop_cells), (GROUND - 0.7, GROUND, TRIM)]
        for s in range(1, storeys):
            y = GROUND + STOREY * (s - 1)
            cells = [(-length / 2 + BAY * (b + 0.5) - 0.8, -length / 2 + BAY * (b + 0.5) + 0.8,
                      LIT if rnd.random() < 0.18 else GLASS) for b in range(bays)]
            if s > 1:
                rows.append((y, y + 0.12, TRIM))
            rows += [(y + (0.12 if s > 1 else 0.0), y + 0.8, WALL), (y + 0.8, y + 2.5, WALL, cells), (y + 2.5, y + STOREY, WALL)]
        rows += [(top, height - 0.2, WALL), (height - 0.2, height, TRIM)]
        rows_and_cells(m, face, half, length, rows)
    m.fit((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))
    m.first("Paint")
    return m


def model_name(key):
    return "city/building_%d_%dx%d" % key


def buildings_in(o):
    if o.get("template") == "city/Building":
        yield o
    for child in o.get("children", []) + o.get("objects", []):
        yield from buildings_in(child)


def main():
    out = os.path.join(CONTENT, "models", "city")
    os.makedirs(out, exist_ok=True)
    keys = set()
    for layout in LAYOUTS:
        path = os.path.join(CONTENT, layout)
        data = json.load(open(path))
        for i, b in enumerate(buildings_in(data)):
            key = key_for(b.get("scale", [1, 1, 1]))
            keys.add(key)
            paint = b.setdefault("overrides", {}).setdefault("", {}).setdefault("MeshRenderer", {})
            paint["model"] = model_name(key)
            paint.setdefault("color", PALETTE[i % len(PALETTE)])
        with open(path, "w") as f:
            f.write(json.dumps(data, indent=1) + "\n")
    for old in os.listdir(out):
        if old.startswith("building_"):
            os.remove(os.path.join(out, old))
    for key in sorted(keys):
        name = model_name(key)
        write_glb(os.path.join(CONTENT, "models", name + ".glb"), building(key, sum(key)), os.path.basename(name))


if __name__ == "__main__":
    main()
