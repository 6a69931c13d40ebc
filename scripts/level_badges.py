#!/usr/bin/env python3
"""Writes the time-limit badges of every level select from the level files.

A level with a time limit (its manager's `timeLimit` with `minutes` and `seconds`, or in the
unsuffixed pack the `TimeDown` beside its manager) gets an orange "M:SS LIMIT" badge on its
button in the pack's level select (the pause menu's copy) and in the garage's copy; a level
without one gets none. Only the level buttons are rewritten, so the rest of each file keeps its
layout. Run after changing a level's clock: python3 scripts/level_badges.py
(tests/e2e/level_content_test.cpp fails while a badge and its level disagree).
"""
import glob
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Pack folder under templates/levels, the level-select component of the pack.
PACKS = [
    ("Baslangic", "LevelSelectBaslangic"),
    ("2", "LevelSelect2"),
    ("3", "LevelSelect3"),
    ("4", "LevelSelect4"),
    ("5", "LevelSelect5"),
    ("Zaman", "LevelSelectZaman"),
    ("z", "LevelSelectz"),
    ("Day_Car", "LevelSelect"),
]


def level_files(pack):
    files = glob.glob(os.path.join(ROOT, "templates", "levels", pack, "*.json"))
    return sorted(files, key=lambda f: int(os.path.basename(f)[:-5]))


def manager_defaults(pack):
    with open(os.path.join(ROOT, "templates", pack, "Manager.json")) as f:
        doc = json.load(f)
    return {c["type"]: c for c in doc.get("components", [])}


def time_limit(pack, level):
    """(minutes, seconds) of the level's clock, or None for an untimed level."""
    defaults = manager_defaults(pack)
    manager = next(c for c in level["children"] if c.get("name") == "Manager")
    fields = manager.get("overrides", {}).get("", {})
    if "TimeDown" in defaults:
        clock = dict(defaults["TimeDown"])
        clock.update(fields.get("TimeDown", {}))
        return clock.get("minutes", 0.0), clock.get("seconds", 59.0)
    manager_type = next(t for t in defaults if t.startswith("ParkingManager"))
    own = dict(defaults[manager_type])
    own.update(fields.get(manager_type, {}))
    if not own.get("timeLimit", False):
        return None
    return own.get("minutes", 0.0), own.get("seconds", 59.0)


def badge_text(limit):
    minutes, seconds = limit
    return "%d:%02d LIMIT" % (int(minutes), int(seconds))


def badge(text):
    rect = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5]}
    return {
        "name": "Limit",
        "components": [
            dict({"type": "RectTransform", "anchoredPosition": [0, 92], "sizeDelta": [150, 30]}, **rect),
            {"type": "Image", "color": "#f5a623", "cornerRadius": 15, "raycastTarget": False},
        ],
        "children": [
            {
                "name": "Text",
                "components": [
                    dict({"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [150, 30]}, **rect),
                    {"type": "Text", "text": text, "fontSize": 18, "color": "#1d1d1d", "alignment": 1, "bold": True},
                ],
            }
        ],
    }


# --- JSON text with the spans of its objects, so that one object can be replaced in place.

WS = re.compile(r"\s*")
NUMBER = re.compile(r"-?\d+(\.\d+)?([eE][-+]?\d+)?")


def scan(text, i, spans):
    i = WS.match(text, i).end()
    c = text[i]
    if c == "{":
        start, out = i, {}
        i = WS.match(text, i + 1).end()
        if text[i] == "}":
            spans[id(out)] = (start, i + 1)
            return out, i + 1
        while True:
            key, i = scan(text, i, spans)
            i = WS.match(text, i).end() + 1  # ':'
            out[key], i = scan(text, i, spans)
            i = WS.match(text, i).end()
            if text[i] == "}":
                spans[id(out)] = (start, i + 1)
                return out, i + 1
            i += 1  # ','
    if c == "[":
        out = []
        i = WS.match(text, i + 1).end()
        if text[i] == "]":
            return out, i + 1
        while True:
            value, i = scan(text, i, spans)
            out.append(value)
            i = WS.match(text, i).end()
            if text[i] == "]":
                return out, i + 1
            i += 1
    if c == '"':
        end = i + 1
        while text[end] != '"':
            end += 2 if text[end] == "\\" else 1
        return json.loads(text[i : end + 1]), end + 1
    for word, value in (("true", True), ("false", False), ("null", None)):
        if text.startswith(word, i):
            return value, i + len(word)
    m = NUMBER.match(text, i)
    return json.loads(m.group(0)), m.end()


def dumps(o, indent):
    """The layout of the content files: nested objects one key a line, short ones inline."""
    pad = "  "
    inline = json.dumps(o)
    if not isinstance(o, (dict, list)) or len(inline) + 2 * indent <= 100:
        return inline
    if isinstance(o, list) and all(not isinstance(v, (dict, list)) for v in o):
        return inline
    if isinstance(o, dict):
        items = [pad * (indent + 1) + json.dumps(k) + ": " + dumps(v, indent + 1) for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad * indent + "}"
    items = [pad * (indent + 1) + dumps(v, indent + 1) for v in o]
    return "[\n" + ",\n".join(items) + "\n" + pad * indent + "]"


def select_components(o, select_type, found):
    if isinstance(o, dict):
        if any(isinstance(c, dict) and c.get("type") == select_type for c in o.get("components", [])):
            found.append(o)
        for v in o.values():
            select_components(v, select_type, found)
    elif isinstance(o, list):
        for v in o:
            select_components(v, select_type, found)


def rewrite(path, texts_by_type):
    with open(path) as f:
        text = f.read()
    spans = {}
    doc, _ = scan(text, 0, spans)
    edits = []
    for select_type, texts in texts_by_type.items():
        selects = []
        select_components(doc, select_type, selects)
        for select in selects:
            for button in select.get("children", []):
                m = re.fullmatch(r"Level(\d+)", button.get("name", ""))
                if not m or int(m.group(1)) >= len(texts):
                    continue
                want = texts[int(m.group(1))]
                kids = [k for k in button.get("children", []) if k.get("name") != "Limit"]
                if want:
                    kids.append(badge(want))
                new = dict(button)
                new.pop("children", None)
                if kids:
                    new["children"] = kids
                if new == button:
                    continue
                start, end = spans[id(button)]
                line_start = text.rfind("\n", 0, start) + 1
                indent = (start - line_start) // 2
                edits.append((start, end, dumps(new, indent)))
    for start, end, replacement in sorted(edits, reverse=True):
        text = text[:start] + replacement + text[end:]
    if edits:
        json.loads(text)
        with open(path, "w") as f:
            f.write(text)
    return len(edits)


def main():
    texts_by_type = {}
    for pack, select_type in PACKS:
        texts = []
        for f in level_files(pack):
            with open(f) as fh:
                limit = time_limit(pack, json.load(fh))
            texts.append(badge_text(limit) if limit else None)
        texts_by_type[select_type] = texts
        changed = rewrite(os.path.join(ROOT, "templates", pack, "LevelSelect.json"), {select_type: texts})
        if changed:
            print("%s/LevelSelect.json: %d buttons" % (pack, changed))
    changed = rewrite(os.path.join(ROOT, "scenes", "Garage.json"), texts_by_type)
    if changed:
        print("Garage.json: %d buttons" % changed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
