#!/usr/bin/env python3
"""Lays out the levels drawn here as a drive: a path of straights and bends, what lines it,
and the bay it ends in; writes content/templates/levels/PACK/N.json for each.

A design is a list of moves from the car's start (the origin, facing +z; +x is the driver's
right):
  ("S", metres)              straight on
  ("B", radius, degrees)     a bend, right for positive degrees
  ("R", metres)              straight back in reverse
  ("RB", radius, degrees)    a bend in reverse (degrees: which way the car's nose turns)
The last move ends where the car stands parked, facing the way its nose points. Along the
forward moves `lane` lines the path on both sides (cones, hedges, walls, pillars, parked
cars, lamps, cacti ... every `step` metres at `half` metres from the middle); `extra` adds
single pieces; the bay is flanked by two parked cars `gap` metres apart (the spare width is
`gap` less the car's 1.8 m). The autopilot's route follows the same moves, so the drawn
course and the proven route cannot drift apart.

Everything else of a level (its manager's rewards and clock, checkpoints, props) is kept
from the file it replaces. Run: python3 scripts/lay_levels.py [PACK/N ...]
"""
import json
import math
import os
import sys

ROOT = os.environ.get("PARKADE_LEVELS", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates", "levels"))

# What each pack builds with: its lane pieces and its parked cars.
PIECES = {
    "Baslangic": {"cone": "Baslangic/Cone", "car": "Baslangic/ParkedCar", "wall": "Baslangic/Wall", "barrier": "Baslangic/Barrier"},
    "2": {"cone": "2/Cone", "car": "2/ParkedCar", "hedge": "2/Hedge", "wall": "2/Wall", "barrier": "2/Barrier"},
    "3": {"cone": "3/Cone", "car": "3/ParkedCar", "wall": "3/Wall", "barrier": "3/Barrier"},
    "4": {"cone": "4/Cone", "car": "4/ParkedCar", "wall": "4/Wall", "pillar": "4/Pillar", "barrier": "4/Barrier"},
    "5": {"cone": "5/Cone", "car": "5/ParkedCar", "wall": "5/Wall", "barrier": "5/Barrier", "lamp": "5/StreetLamp"},
    "Zaman": {"cone": "Zaman/Cone", "car": "Zaman/ParkedCar", "wall": "Zaman/Wall", "barrier": "Zaman/Barrier",
              "cactus": "Zaman/Cactus", "rock": "Zaman/Rock"},
    "z": {"cone": "z/Cone", "car": "z/ParkedCar", "wall": "z/Wall", "barrier": "z/Barrier"},
    "Day_Car": {"cone": "Day_Car/Cone", "car": "Day_Car/ParkedCar", "wall": "Day_Car/Wall", "barrier": "Day_Car/Barrier"},
}
CAR_COLOURS = ["#3d8bfd", "#3ccf6e", "#9b59b6", "#f2c94c", "#e8463c", "#ecf0f1", "#34495e", "#e67e22"]


def walk(moves, sample=2.5):
    """Poses along the moves: (x, z, heading, gear) every `sample` metres and at each end."""
    x, z, h = 0.0, 0.0, 0.0
    out = []
    for m in moves:
        kind = m[0]
        gear = 1 if kind.startswith("R") else 0
        if kind in ("S", "R"):
            length = m[1]
            n = max(1, int(math.ceil(length / sample)))
            sign = -1.0 if gear else 1.0
            for i in range(1, n + 1):
                d = length * i / n * sign
                out.append((x + math.sin(h) * d, z + math.cos(h) * d, h, gear))
            x, z = out[-1][0], out[-1][1]
        else:
            radius, degrees = m[1], m[2]
            turn = math.radians(degrees)
            length = abs(turn) * radius
            n = max(2, int(math.ceil(length / sample)))
            sign = -1.0 if gear else 1.0
            # centre of the bend: to the right of the car for a right turn going forward
            side = 1.0 if turn > 0 else -1.0
            if gear:
                side = -side
            cx = x + math.cos(h) * radius * side
            cz = z - math.sin(h) * radius * side
            for i in range(1, n + 1):
                hi = h + turn * i / n
                px = cx - math.cos(hi) * radius * side
                pz = cz + math.sin(hi) * radius * side
                out.append((px, pz, hi, gear))
            x, z, h = out[-1][0], out[-1][1], h + turn
        if gear:
            pass
    return out


def r2(v):
    return round(v, 2)


def piece(name, template, x, z, heading_deg=0.0, overrides=None):
    o = {"name": name, "template": template, "position": [r2(x), 0.0, r2(z)]}
    if abs(heading_deg) > 1e-6:
        o["rotation"] = [0.0, r2(heading_deg), 0.0]
    if overrides:
        o["overrides"] = overrides
    return o


def lay(pack, design):
    pieces = PIECES[pack]
    poses = walk(design["moves"])
    end = poses[-1]
    ex, ez, eh = end[0], end[1], end[2]
    heading = math.degrees(eh)
    obstacles = []
    # The lane: pieces both sides of the path, from `from` metres after the start to `until`
    # metres before the end (the bay and the last of the way into it stay open).
    lane = design.get("lane")
    if lane:
        kind, half, step = lane["kind"], lane["half"], lane["step"]
        start, stop = lane.get("from", 3.0), lane.get("until", 6.0)
        fine = walk(design["moves"], 0.25)
        total = sum(math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in zip([(0.0, 0.0, 0, 0)] + fine, fine))
        travelled, next_at, i = 0.0, start, 0
        px, pz = 0.0, 0.0
        for (x, z, h, g) in fine:
            travelled += math.hypot(x - px, z - pz)
            px, pz = x, z
            if travelled < next_at or travelled > total - stop:
                continue
            next_at += step
            for side, tag in ((-1, "L"), (1, "R")):
                if tag not in lane.get("sides", "LR"):
                    continue
                ox = x + math.cos(h) * half * side
                oz = z - math.sin(h) * half * side
                i += 1
                facing = math.degrees(h)
                if kind == "lamp":  # square to the lot, as lamps are set out
                    facing = 90.0 * round(facing / 90.0)
                obstacles.append(piece("%s%s%d" % (kind.capitalize(), tag, i), pieces[kind], ox, oz, facing))
    # The bay between two parked cars.
    gap = design.get("gap", 4.0)
    for k, side in enumerate((-1, 1)):
        off = gap / 2 + 0.9
        cx = ex + math.cos(eh) * off * side
        cz = ez - math.sin(eh) * off * side
        colour = CAR_COLOURS[(len(design["moves"]) * 3 + k + design.get("colour", 0)) % len(CAR_COLOURS)]
        obstacles.append(piece("Parked%s" % ("L" if side < 0 else "R"), pieces["car"], cx, cz, heading,
                               {"Body": {"MeshRenderer": {"color": colour}}, "Cabin": {"MeshRenderer": {"color": colour}}}))
    # A wall or barrier across the end of the bay.
    if design.get("end_wall", True):
        # beyond the nose of a car parked nose first, behind the tail of one backed in
        beyond = 3.6 if end[3] == 0 else -3.6
        wx = ex + math.sin(eh) * beyond
        wz = ez + math.cos(eh) * beyond
        width = gap + 4.4
        obstacles.append(piece("EndWall", pieces["wall"], wx, wz, heading,
                               {"": {"BoxCollider": {"size": [r2(width), 1.2, 0.5]}}, "Blocks": {"scale": [r2(width), 1.2, 0.5]}}))
    for k, (kind, x, z, hdg) in enumerate(design.get("extra", [])):
        obstacles.append(piece("%s%d" % (kind.capitalize(), k), pieces[kind], x, z, hdg))
    bay = {"name": "Bay", "template": "%s/Bay" % pack, "position": [r2(ex), 0.0, r2(ez)]}
    if abs(heading) > 1e-6:
        bay["rotation"] = [0.0, r2(heading), 0.0]
    if end[3] == 1:
        bay["overrides"] = {"Stopper": {"position": [0.0, 0.08, -2.55]}}
    route = [[r2(x), r2(z), g] for (x, z, h, g) in walk(design["moves"], 3.0)]
    return obstacles, bay, route, (ex, ez)


def write(key, design):
    pack, n = key.split("/")
    path = os.path.join(ROOT, pack, n + ".json")
    with open(path) as f:
        old = json.load(f)
    obstacles, bay, route, (ex, ez) = lay(pack, design)
    kept = {c["name"]: c for c in old["children"]}
    children = [{"name": "CarSpawn", "template": "CarSpawn", "position": [0.0, 0.6, 0.0]}, kept["Manager"], bay,
                {"name": "Cameras", "template": "CameraRig"},
                {"name": "Helper", "template": "BayArrow", "position": [r2(ex), 0.0, r2(ez)]}]
    if design.get("guide"):
        children[-1]["active"] = True
    if "Flyover" in kept:  # the opening shot of a level whose bay the car cannot see
        children.append(kept["Flyover"])
    for name in design.get("keep", []):
        children.append(kept[name])
    children.append({"name": "Obstacles", "children": obstacles})
    info = kept["Info"]
    info["overrides"]["Level/Text"] = {"Text": {"text": "LEVEL %d" % (int(n) + 1)}}
    info["overrides"]["Objective/Text"] = {"Text": {"text": design["objective"]}}
    children.append(info)
    pilot = {"type": "Autopilot", "route": route}
    pilot.update(design.get("pilot", {}))
    children.append({"name": "Route", "components": [pilot]})
    doc = {"name": old["name"], "active": False, "children": children}
    if "comment" in design:
        doc = {"comment": design["comment"], **doc}
    with open(path, "w") as f:
        f.write(dumps(doc) + "\n")


def dumps(o, indent=0):
    pad = "  "
    inline = json.dumps(o)
    if not isinstance(o, (dict, list)) or len(inline) + 2 * indent <= 110:
        return inline
    if isinstance(o, list) and all(not isinstance(v, (dict, list)) for v in o):
        return inline
    if isinstance(o, list) and all(isinstance(v, list) for v in o):
        return "[" + ", ".join(json.dumps(v) for v in o) + "]"
    if isinstance(o, dict):
        items = [pad * (indent + 1) + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad * indent + "}"
    items = [pad * (indent + 1) + dumps(v, indent + 1) for v in o]
    return "[\n" + ",\n".join(items) + "\n" + pad * indent + "]"


from level_designs import DESIGNS  # noqa: E402  (beside this script)


def main(argv):
    keys = argv or list(DESIGNS)
    for key in keys:
        write(key, DESIGNS[key])
        print("laid out", key)
    return 0


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main(sys.argv[1:]))
