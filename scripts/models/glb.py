"""Writes glTF 2.0 binary files (.glb) from plain Python lists, and the building blocks the model
scripts share: a mesh builder with low-poly shapes (boxes with chamfered edges, prisms from a
profile, cylinders, cones, spheres) and named materials.

Coordinates are the game's: +Y up, +Z the model's front, +X its right. glTF puts the model's
left at +X, so the writer mirrors X (and turns each triangle round) on the way out; the game's
loader mirrors it back. Faces are flat shaded: every triangle gets its own three corners, the
look the game wants and the simplest thing to get right.
"""

import json
import math
import struct


class Material:
    def __init__(self, name, color, emission=(0.0, 0.0, 0.0), strength=1.0, unlit=False, alpha=1.0):
        self.name = name
        self.color = color  # as a colour picker shows it (sRGB), 0..1
        self.emission = emission  # linear
        self.strength = strength
        self.unlit = unlit
        self.alpha = alpha

    def to_gltf(self):
        lin = [round(pow(c, 2.2), 5) for c in self.color]
        m = {
            "name": self.name,
            "pbrMetallicRoughness": {"baseColorFactor": lin + [self.alpha], "metallicFactor": 0.0, "roughnessFactor": 0.8},
        }
        if any(self.emission):
            m["emissiveFactor"] = [min(1.0, e) for e in self.emission]
            if self.strength != 1.0:
                m.setdefault("extensions", {})["KHR_materials_emissive_strength"] = {"emissiveStrength": self.strength}
        if self.unlit:
            m.setdefault("extensions", {})["KHR_materials_unlit"] = {}
        if self.alpha < 1.0:
            m["alphaMode"] = "BLEND"
        return m


def hexcolor(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] * 1.0 / n) if n > 1e-12 else (0.0, 1.0, 0.0)


class Mesh:
    """Triangles grouped by material, in the order materials are first used."""

    def __init__(self):
        self.groups = {}  # material name -> (Material, [tri])
        self.order = []

    def tri(self, mat, a, b, c):
        """One triangle, corners counter-clockwise seen from outside."""
        if mat.name not in self.groups:
            self.groups[mat.name] = (mat, [])
            self.order.append(mat.name)
        n = _cross(_sub(b, a), _sub(c, a))
        if n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 1e-14:
            return
        self.groups[mat.name][1].append((a, b, c))

    def quad(self, mat, a, b, c, d):
        self.tri(mat, a, b, c)
        self.tri(mat, a, c, d)

    def poly(self, mat, pts):
        """A convex polygon, corners counter-clockwise seen from outside."""
        for i in range(1, len(pts) - 1):
            self.tri(mat, pts[0], pts[i], pts[i + 1])

    def convex(self, mat, faces):
        """Polygons of one convex piece, each turned to face away from the piece's middle
        (so their corners may be listed either way round)."""
        pts = [p for f in faces for p in f]
        mid = tuple(sum(p[i] for p in pts) / len(pts) for i in range(3))
        for f in faces:
            n = _cross(_sub(f[1], f[0]), _sub(f[2], f[0]))
            c = tuple(sum(p[i] for p in f) / len(f) for i in range(3))
            out = _sub(c, mid)
            self.poly(mat, f if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] >= 0 else list(reversed(f)))

    def beam(self, mat, p0, p1, w, h, up=(1.0, 0.0, 0.0)):
        """A box from p0 to p1, `w` wide along `up` and `h` across the other way."""
        d = _norm(_sub(p1, p0))
        v = _norm(_cross(d, up))
        u = _norm(_cross(v, d))
        ring = []
        for p in (p0, p1):
            ring.append([tuple(p[i] + su * u[i] * w / 2 + sv * v[i] * h / 2 for i in range(3))
                         for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1))])
        a, b = ring
        faces = [a, b] + [[a[i], a[(i + 1) % 4], b[(i + 1) % 4], b[i]] for i in range(4)]
        self.convex(mat, faces)

    def add(self, other, scale=(1.0, 1.0, 1.0)):
        """Another mesh's triangles, scaled about the origin, in their own materials."""
        for name in other.order:
            mat, tris = other.groups[name]
            for t in tris:
                self.tri(mat, *[tuple(p[i] * scale[i] for i in range(3)) for p in t])

    def first(self, name):
        """Puts a material's group first (the one the game repaints)."""
        if name in self.order:
            self.order.remove(name)
            self.order.insert(0, name)

    def fit(self, lo, hi):
        """Moves and stretches every corner so the mesh's bounds become lo..hi exactly (a part
        drawn as big as the collider it stands for)."""
        blo, bhi = self.bounds()
        def remap(p):
            return tuple(lo[i] + (p[i] - blo[i]) * (hi[i] - lo[i]) / (bhi[i] - blo[i]) if bhi[i] > blo[i] else (lo[i] + hi[i]) / 2
                         for i in range(3))
        for name in self.order:
            mat, tris = self.groups[name]
            self.groups[name] = (mat, [tuple(remap(p) for p in t) for t in tris])
        return self

    def bounds(self):
        pts = [p for n in self.order for t in self.groups[n][1] for p in t]
        lo = tuple(min(p[i] for p in pts) for i in range(3))
        hi = tuple(max(p[i] for p in pts) for i in range(3))
        return lo, hi

    # Shapes -----------------------------------------------------------------------------

    def box(self, mat, center, size, chamfer=0.0, faces="all"):
        """A box; `chamfer` cuts its vertical and top edges at 45 degrees (metres)."""
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        if chamfer <= 0:
            x0, x1, y0, y1, z0, z1 = cx - hx, cx + hx, cy - hy, cy + hy, cz - hz, cz + hz
            c = [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]
            self.quad(mat, c[4], c[5], c[6], c[7])  # front +z
            self.quad(mat, c[1], c[0], c[3], c[2])  # back -z
            self.quad(mat, c[5], c[1], c[2], c[6])  # right +x
            self.quad(mat, c[0], c[4], c[7], c[3])  # left -x
            self.quad(mat, c[3], c[7], c[6], c[2])  # top
            if faces == "all":
                self.quad(mat, c[0], c[1], c[5], c[4])  # bottom
            return
        # Chamfered: a prism of the octagon-ish footprint, the top inset by the chamfer.
        k = min(chamfer, hx * 0.9, hz * 0.9, hy * 0.9)
        foot = [(hx - k, -hz), (hx, -hz + k), (hx, hz - k), (hx - k, hz), (-hx + k, hz), (-hx, hz - k), (-hx, -hz + k), (-hx + k, -hz)]
        def inset(v, h):
            return max(-(h - k), min(h - k, v))

        top = [(inset(x, hx), inset(z, hz)) for x, z in foot]
        yb, ym, yt = cy - hy, cy + hy - k, cy + hy
        lower = [(cx + x, yb, cz + z) for x, z in foot]
        mid = [(cx + x, ym, cz + z) for x, z in foot]
        up = [(cx + x, yt, cz + z) for x, z in top]
        n = len(foot)
        for i in range(n):
            j = (i + 1) % n
            self.quad(mat, lower[j], lower[i], mid[i], mid[j])
            self.quad(mat, mid[j], mid[i], up[i], up[j])
        self.poly(mat, list(reversed(up)))
        if faces == "all":
            self.poly(mat, lower)

    def prism_x(self, mat, profile, x0, x1, caps=True):
        """A profile in the (z, y) plane, counter-clockwise seen from +X, extruded from x0 to x1."""
        n = len(profile)
        for i in range(n):
            j = (i + 1) % n
            zi, yi = profile[i]
            zj, yj = profile[j]
            self.quad(mat, (x0, yi, zi), (x0, yj, zj), (x1, yj, zj), (x1, yi, zi))
        if caps:
            self.poly(mat, [(x1, y, z) for z, y in profile])
            self.poly(mat, [(x0, y, z) for z, y in reversed(profile)])

    def loft(self, mat, rings, caps=True):
        """Quads between rings of the same number of points (each ring counter-clockwise
        seen from the end the rings run towards)."""
        for r in range(len(rings) - 1):
            a, b = rings[r], rings[r + 1]
            n = len(a)
            for i in range(n):
                j = (i + 1) % n
                self.quad(mat, a[i], a[j], b[j], b[i])
        if caps:
            self.poly(mat, list(reversed(rings[0])))
            self.poly(mat, rings[-1])

    def cylinder(self, mat, center, radius, length, axis="y", sides=10, cap_mat=None, r2=None):
        """A cylinder (a cone frustum with r2) along an axis through `center`."""
        r2 = radius if r2 is None else r2
        rings = []
        for t, r in ((-length / 2, radius), (length / 2, r2)):
            ring = []
            for i in range(sides):
                a = 2 * math.pi * i / sides
                u, v = math.cos(a) * r, math.sin(a) * r
                ring.append(_axis_point(center, axis, t, u, v))
            rings.append(ring)
        self.loft(mat, rings, caps=False)
        cm = cap_mat or mat
        self.poly(cm, list(reversed(rings[0])))
        if r2 > 1e-6:
            self.poly(cm, rings[1])

    def sphere(self, mat, center, radius, rings=5, sides=8, squash=(1.0, 1.0, 1.0)):
        pts = []
        for r in range(rings + 1):
            phi = math.pi * r / rings
            ring = []
            for s in range(sides):
                th = 2 * math.pi * s / sides
                ring.append((center[0] + radius * squash[0] * math.sin(phi) * math.cos(th),
                             center[1] + radius * squash[1] * math.cos(phi),
                             center[2] + radius * squash[2] * math.sin(phi) * math.sin(th)))
            pts.append(ring)
        for r in range(rings):
            for s in range(sides):
                t = (s + 1) % sides
                self.quad(mat, pts[r][s], pts[r][t], pts[r + 1][t], pts[r + 1][s])


def _axis_point(center, axis, t, u, v):
    cx, cy, cz = center
    if axis == "y":
        return (cx + v, cy + t, cz + u)
    if axis == "x":
        return (cx + t, cy + u, cz + v)
    return (cx + u, cy + v, cz + t)


def write_glb(path, mesh, name):
    """One node, one mesh, a primitive per material (in mesh.order)."""
    blob = bytearray()
    accessors, views, prims, materials = [], [], [], []
    for mi, mname in enumerate(mesh.order):
        mat, tris = mesh.groups[mname]
        if not tris:
            continue
        pos, nor = [], []
        for a, b, c in tris:
            # Into glTF's space: mirror X, and turn the triangle round to keep it outward.
            pa, pb, pc = [(-p[0], p[1], p[2]) for p in (a, c, b)]
            n = _norm(_cross(_sub(pb, pa), _sub(pc, pa)))
            for p in (pa, pb, pc):
                pos.extend(p)
                nor.extend(n)
        count = len(pos) // 3
        lo = [min(pos[i::3]) for i in range(3)]
        hi = [max(pos[i::3]) for i in range(3)]
        for data, kind, extra in ((pos, "VEC3", {"min": lo, "max": hi}), (nor, "VEC3", {})):
            off = len(blob)
            blob += struct.pack("<%df" % len(data), *data)
            views.append({"buffer": 0, "byteOffset": off, "byteLength": len(data) * 4, "target": 34962})
            acc = {"bufferView": len(views) - 1, "componentType": 5126, "count": count, "type": kind}
            acc.update(extra)
            accessors.append(acc)
        materials.append(mat.to_gltf())
        prims.append({"attributes": {"POSITION": len(accessors) - 2, "NORMAL": len(accessors) - 1},
                      "material": len(materials) - 1, "mode": 4})
    doc = {
        "asset": {"version": "2.0", "generator": "parkade scripts/models"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": prims}],
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob)}],
    }
    used = sorted({e for m in materials for e in m.get("extensions", {})})
    if used:
        doc["extensionsUsed"] = used
    js = json.dumps(doc, separators=(",", ":")).encode()
    js += b" " * ((4 - len(js) % 4) % 4)
    blob += b"\0" * ((4 - len(blob) % 4) % 4)
    total = 12 + 8 + len(js) + 8 + len(blob)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(js), b"JSON"))
        f.write(js)
        f.write(struct.pack("<I4s", len(blob), b"BIN\0"))
        f.write(blob)
