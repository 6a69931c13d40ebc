#!/usr/bin/env python3
"""Lays the corners of the City's bus and van routes on the computer cars' turning lanes.

Each loop of content/templates/citytraffic/ScriptedTraffic.json is four straights joined by
corners; a corner is replaced by the points of the waypoint lane that turns the same way from
the same lane into the same lane (read from content/scenes/City.json), so a bus or van and the
cars of its lane drive one behind the other round the corner and a crossing compares the path
it really drives. Each vehicle's CurrentWayPointID is moved with its point. Run it after
changing the City's lanes or a route; it rewrites the template in place.
"""
import json
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
city_path = os.path.join(root, "content/scenes/City.json")
routes_path = os.path.join(root, "content/templates/citytraffic/ScriptedTraffic.json")


def walk(o):
    yield o
    for c in o.get("children", []):
        yield from walk(c)


def lanes():
    city = json.load(open(city_path))
    out = []
    for top in city["objects"]:
        for o in walk(top):
            if any(c.get("type") == "TrafficSimulation.Segment" for c in o.get("components", [])):
                pts = [c["position"] for c in o.get("children", []) if "position" in c]
                if len(pts) >= 3:
                    out.append((o["name"], [(p[0], p[2]) for p in pts]))
    return out


def unit(a, b):
    dx, dz = b[0] - a[0], b[1] - a[1]
    n = math.hypot(dx, dz)
    return (dx / n, dz / n)


def off_line(p, at, d):
    # distance of p from the line through `at` along unit `d`
    return abs((p[0] - at[0]) * d[1] - (p[1] - at[1]) * d[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1]


def turning_lane(all_lanes, at_in, d_in, at_out, d_out):
    found = []
    for name, pts in all_lanes:
        if dot(unit(pts[0], pts[1]), d_in) < 0.8 or dot(unit(pts[-2], pts[-1]), d_out) < 0.8:
            continue
        if dot(d_in, d_out) > 0.5:
            continue  # straight on
        if off_line(pts[0], at_in, d_in) < 0.3 and off_line(pts[-1], at_out, d_out) < 0.3:
            found.append((name, pts))
    return found


def main():
    all_lanes = lanes()
    doc = json.load(open(routes_path))
    paths = next(c for c in doc["children"] if c["name"] == "Paths")
    moved = {}
    for route in paths["children"]:
        pts = route["children"]
        if len(pts) != 16:
            continue  # not a loop of four corners (the ferry)
        xz = [(p["position"][0], p["position"][2]) for p in pts]
        y = pts[0]["position"][1]
        new_pts, index_of_old = [], {}
        for k in range(4):
            first = 4 * k
            prev_last = (first - 1) % 16
            next_first = (first + 4) % 16
            d_in = unit(xz[prev_last], xz[first])
            d_out = unit(xz[first + 3], xz[next_first])
            found = turning_lane(all_lanes, xz[first], d_in, xz[first + 3], d_out)
            if len(found) != 1:
                sys.exit(f"{route['name']} corner {k}: {len(found)} matching lanes {[f[0] for f in found]}")
            index_of_old[first] = len(new_pts)
            new_pts.extend(found[0][1])
        moved[route["name"]] = index_of_old
        route["children"] = [{"name": f"P{i}", "position": [round(p[0], 2), y, round(p[1], 2)]}
                             for i, p in enumerate(new_pts)]
        for c in route.get("components", []):
            if c.get("type") == "EditorPathScript":
                c["path_objs"] = [f"Paths/{route['name']}/P{i}" for i in range(len(new_pts))]
    for group in doc["children"]:
        for v in group.get("children", []):
            mop = v.get("overrides", {}).get("", {}).get("MoveOnPath")
            if not mop or mop.get("pathName") not in moved:
                continue
            old = mop.get("CurrentWayPointID", 0)
            table = moved[mop["pathName"]]
            if old not in table:
                sys.exit(f"{v['name']}: starts at point {old}, not the first point of a corner")
            mop["CurrentWayPointID"] = table[old]
    with open(routes_path, "w") as f:
        json.dump(doc, f, indent=1)



if __name__ == "__main__":
    main()
