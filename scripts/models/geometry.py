"""Shapes beyond glb.Mesh's basics: side profiles with wheel arches, extruded with bevelled
edges (the car bodies), and the polygon triangulation they need."""

import math


def signed_area(pts):
    a = 0.0
    for i in range(len(pts)):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % len(pts)]
        a += x0 * y1 - x1 * y0
    return a / 2


def _inside(p, a, b, c):
    def s(p1, p2, p3):
        return (p1[0] - p3[0]) * (p2[1] - p3[1]) - (p2[0] - p3[0]) * (p1[1] - p3[1])

    d1, d2, d3 = s(p, a, b), s(p, b, c), s(p, c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def triangulate(pts):
    """Ear clipping of a simple polygon (counter-clockwise in its own 2D coordinates): index
    triples, each counter-clockwise."""
    idx = list(range(len(pts)))
    out = []
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        n = len(idx)
        for k in range(n):
            i0, i1, i2 = idx[(k - 1) % n], idx[k], idx[(k + 1) % n]
            a, b, c = pts[i0], pts[i1], pts[i2]
            cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
            if cross <= 1e-12:
                continue
            if any(_inside(pts[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            out.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break
    if len(idx) == 3:
        out.append(tuple(idx))
    return out


def arc(cz, cy, r, a0, a1, steps):
    """Points on a circle in the (z, y) plane from angle a0 to a1 (degrees, 0 = +z, 90 = up)."""
    return [(cz + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def extrude_side(mesh, paint, profile, edge_mats, half_width, bevel, inset_top=0.0):
    """A body from a side profile in the (z, y) plane, counter-clockwise with z to the right
    and y up, `edge_mats[i]` the material of the edge from point i to i + 1 (None: `paint`,
    which also covers both sides). Five slices across the width: the two outer ones pulled in by `bevel` so the
    shoulders and ends are rounded; `inset_top` narrows the top edges further (tumblehome)."""
    if signed_area(profile) < 0:
        raise ValueError("profile must run counter-clockwise")
    ys = [p[1] for p in profile]
    y_lo, y_hi = min(ys), max(ys)
    cz = sum(p[0] for p in profile) / len(profile)
    cy = (y_lo + y_hi) / 2

    def slice_at(x_abs, shrink):
        # Points pulled towards the middle of the profile by `shrink` metres.
        out = []
        for z, y in profile:
            dz, dy = z - cz, y - cy
            sz = -shrink if dz > 0 else shrink
            sy = -shrink if dy > 0 else 0.0  # the bottom stays flat
            out.append((z + sz if abs(dz) > shrink else z, y + sy if dy > 0 else y))
        return [(x_abs, y, z) for z, y in out]

    def x_of(x_abs, y):
        t = (y - y_lo) / (y_hi - y_lo) if y_hi > y_lo else 0.0
        return x_abs * (1.0 - inset_top * t * t)

    rings_x = [(-half_width, bevel), (-half_width + bevel * 0.35, bevel * 0.25), (half_width - bevel * 0.35, bevel * 0.25), (half_width, bevel)]
    rings = []
    for xa, sh in rings_x:
        ring = slice_at(xa, sh)
        rings.append([(x_of(x, y), y, z) for x, y, z in ring])
    n = len(profile)
    for r in range(len(rings) - 1):
        a, b = rings[r], rings[r + 1]
        for i in range(n):
            j = (i + 1) % n
            m = edge_mats[i] if edge_mats and edge_mats[i] is not None else paint
            # Edge i..j runs counter-clockwise in (z, y); +X is "towards" the rings' order.
            mesh.quad(m, a[j], a[i], b[i], b[j])
    side = paint
    tris = triangulate(profile)
    left, right = rings[0], rings[-1]
    for i0, i1, i2 in tris:
        mesh.tri(side, right[i0], right[i2], right[i1])
        mesh.tri(side, left[i0], left[i1], left[i2])
