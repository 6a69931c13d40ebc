"""The city's buildings. Every building is the template city/Building stretched to its footprint
and height, its collider the same unit box on the same object; its model is a unit box too (1 m
each way about the origin), shaped at the building's own footprint and storey count so that
stretched back its windows keep their size: a 4 m shop floor with shop windows under a fascia,
3 m storeys with a band between them, a parapet.

Windows are single quads standing a hand's breadth proud of the wall (a city shows a few
thousand, and a software renderer pays for every triangle); some panes are lit. The wall is
the first material, so a scene's colour paints it.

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


def band(m, mat, w, d, y0, y1, proud):
    """A band round all four walls (a storey line, the fascia): a box a little larger."""
    m.box(mat, (0, (y0 + y1) / 2, 0), (w + 2 * proud, y1 - y0, d + 2 * proud))


def building(key, seed):
    storeys, bays_x, bays_z = key
    W, D = bays_x * BAY, bays_z * BAY
    rnd = random.Random(seed)
    top = GROUND + STOREY * (storeys - 1)
    height = top + PARAPET
    m = Mesh()
    # The wall itself, the shop floor's plinth and the parapet's cap.
    m.box(WALL, (0, height / 2, 0), (W, height, D))
    band(m, PLINTH, W, D, 0.0, 0.5, 0.03)
    band(m, TRIM, W, D, GROUND - 0.5, GROUND, 0.06)
    band(m, TRIM, W, D, height - 0.2, height, 0.06)
    for face, length, half in (("+z", W, D / 2), ("-z", W, D / 2), ("+x", D, W / 2), ("-x", D, W / 2)):
        bays = round(length / BAY)
        # Shop windows, one to about three bays, between the fascia and the plinth.
        shops = max(1, bays // 3)
        for k in range(shops):
            u0 = -length / 2 + 0.6 + k * (length - 1.2) / shops
            u1 = u0 + (length - 1.2) / shops - 0.8
            face_quad(m, SHOP, face, half, u0, u1, 0.6, GROUND - 0.7, 0.02)
        for s in range(1, storeys):
            y = GROUND + STOREY * (s - 1)
            if s > 1:
                band(m, TRIM, W, D, y - 0.12, y, 0.03)
            for b in range(bays):
                u = -length / 2 + BAY * (b + 0.5)
                face_quad(m, LIT if rnd.random() < 0.18 else GLASS, face, half, u - 0.8, u + 0.8, y + 0.8, y + 2.5, 0.02)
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
