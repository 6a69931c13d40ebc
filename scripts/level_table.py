#!/usr/bin/env python3
"""Prints the table of docs/levels.md: per level its spare width, its moves and its clock, with
the autopilot's time from a test run's XML (ctest or parkade_tests --gtest_output=xml:FILE).

Spare width: the free width beside a 1.8 m car between the two nearest obstacles either side
of the bay (parked cars, walls, cones), measured across the bay. Moves: the runs of one gear
the route takes (a reverse park after driving past is 2, a three-point turn 3).
Run: python3 scripts/level_table.py [autopilot.xml]
"""
import glob
import json
import math
import os
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")
PACKS = [("Baslangic", "Baslangic", "Baslangic"), ("2", "2", "2"), ("3", "3", "3"), ("4", "4", "4"),
         ("5", "5", "5"), ("Zaman", "Zaman", "Zaman"), ("z", "z", "z"), ("Day_Car", "None", "Classic")]
# Half widths of what stands beside a bay, across it (parked cars side on, walls end on).
HALF = {"ParkedCar": 0.9, "Cone": 0.25, "Wall": 0.25, "Pillar": 0.35, "Barrier": 0.175, "Hedge": 0.25}


def child(d, name):
    return next((c for c in d.get("children", []) if c.get("name") == name), None)


def clock(pack, level):
    with open(os.path.join(ROOT, pack, "Manager.json")) as f:
        defaults = {c["type"]: c for c in json.load(f)["components"]}
    fields = child(level, "Manager").get("overrides", {}).get("", {})
    if "TimeDown" in defaults:
        c = dict(defaults["TimeDown"], **fields.get("TimeDown", {}))
        return c.get("minutes", 0) * 60 + c.get("seconds", 59)
    kind = next(t for t in defaults if t.startswith("ParkingManager"))
    c = dict(defaults[kind], **fields.get(kind, {}))
    return c.get("minutes", 0) * 60 + c.get("seconds", 59) if c.get("timeLimit") else None


def spare(level):
    bay = child(level, "Bay")
    bx, _, bz = bay.get("position", [0, 0, 0])
    yaw = math.radians(bay.get("rotation", [0, 0, 0])[1])
    rx, rz = math.cos(yaw), -math.sin(yaw)
    fx, fz = math.sin(yaw), math.cos(yaw)
    left, right = 9.9, 9.9
    for group in ("Obstacles", "Props"):
        g = child(level, group)
        for o in (g or {}).get("children", []):
            kind = next((k for k in HALF if k in o.get("template", "")), None)
            if not kind:
                continue
            x, _, z = o.get("position", [0, 0, 0])
            across = (x - bx) * rx + (z - bz) * rz
            along = (x - bx) * fx + (z - bz) * fz
            if abs(along) > 2.6:  # beside the bay only, not before or behind it
                continue
            edge = abs(across) - HALF[kind]
            if across < 0:
                left = min(left, edge)
            else:
                right = min(right, edge)
    return left + right - 1.8


def moves(level):
    route = child(level, "Route")["components"][0]["route"]
    runs = 0
    last = None
    for p in route:
        if p[2] != last:
            runs += 1
            last = p[2]
    return runs


def times(xml_path):
    out = {}
    if not xml_path:
        return out
    for case in ET.parse(xml_path).iter("testcase"):
        name = case.get("name", "")
        value = case.get("seconds")
        for prop in case.iter("property"):
            if prop.get("name") == "seconds":
                value = prop.get("value")
        if "_Level" in name and value:
            out[name.split("/")[-1]] = float(value)
    return out


def main(argv):
    took = times(argv[0] if argv else None)
    print("| pack | level | spare (m) | moves | clock | autopilot (s) | clock used |")
    print("|---|---|---|---|---|---|---|")
    for folder, test_name, shown in PACKS:
        files = sorted(glob.glob(os.path.join(ROOT, "levels", folder, "*.json")),
                       key=lambda f: int(os.path.basename(f)[:-5]))
        for f in files:
            n = int(os.path.basename(f)[:-5])
            with open(f) as fh:
                level = json.load(fh)
            limit = clock(folder, level)
            t = took.get("Pack%s_Level%d_Car0" % (test_name, n))
            # the autopilot's time up to the finish menu, less the 4 s parked countdown
            drive = t - 4.0 if t else None
            used = "%d%%" % round(100 * drive / limit) if (drive and limit) else "-"
            s = spare(level)
            print("| %s | %d | %s | %d | %s | %s | %s |" % (
                shown, n + 1, "%.1f" % s if s < 9 else "open", moves(level),
                "%d:%02d" % divmod(int(limit), 60) if limit else "-", "%.0f" % drive if drive else "?", used))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
