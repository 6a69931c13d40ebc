#!/usr/bin/env python3
"""Writes the game's scene and template files under content/ from the layouts below.

The scenes are data; this script is how we author them: every level is a few lines of
layout here, and the JSON the engine loads is regenerated from it. Run it after changing a
layout:  python3 scripts/make_content.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# --- building blocks -------------------------------------------------------------------------

def obj(name, comps=None, children=None, pos=None, rot=None, scale=None, tag=None, layer=None,
        active=None, template=None, overrides=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot is not None:
        o["rotation"] = [round(float(v), 4) for v in rot]
    if scale is not None:
        o["scale"] = [round(float(v), 4) for v in scale]
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    if overrides:
        o["overrides"] = overrides
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def call(target, component, op, arg=None):
    b = {"target": target, "component": component, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def mesh(kind, color, **extra):
    return comp("MeshRenderer", mesh=kind, color=color, **extra)


def box(name, pos, size, color, rot=None, collider=True, layer=None, comps=None, tag=None, children=None):
    cs = [mesh("box", color)]
    if collider:
        cs.append(comp("BoxCollider"))
    cs += comps or []
    return obj(name, cs, children=children, pos=pos, scale=size, rot=rot, layer=layer, tag=tag)


# UI ----------------------------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, stretch=None):
    r = {"type": "RectTransform", "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if stretch:
        r["anchorMin"], r["anchorMax"] = list(stretch[0]), list(stretch[1])
    else:
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor)
    r["pivot"] = list(pivot if pivot else (0.5, 0.5))
    return r


def panel(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), color=None, radius=0, sprite=None,
          children=None, comps=None, active=None, stretch=None, tag=None, raycast=True):
    cs = [rect(anchor, pos, size, stretch=stretch)]
    if color is not None:
        img = comp("Image", color=color, cornerRadius=radius)
        if sprite:
            img["sprite"] = sprite
        if not raycast:
            img["raycastTarget"] = False
        cs.append(img)
    cs += comps or []
    return obj(name, cs, children=children, active=active, tag=tag)


def label(name, text, anchor=(0.5, 0.5), pos=(0, 0), size=(400, 60), font=32, color="#ffffff",
          align=1, bold=False, active=None, comps=None):
    cs = [rect(anchor, pos, size), comp("Text", text=text, fontSize=font, color=color, alignment=align, bold=bold)]
    cs += comps or []
    return obj(name, cs, active=active)


def button(name, text, on_click, anchor=(0.5, 0.5), pos=(0, 0), size=(320, 90), color="#f5a623",
           text_color="#1d1d1d", font=36, radius=22, sprite=None, children=None, active=None):
    kids = []
    if text:
        kids.append(label("Label", text, size=size, font=font, color=text_color, bold=True))
    kids += children or []
    img = comp("Image", color=color, cornerRadius=radius)
    if sprite:
        img["sprite"] = sprite
    return obj(name, [rect(anchor, pos, size), img, comp("Button", onClick=on_click)], children=kids,
               active=active)


def canvas(name, children, order=0, tag=None, active=None, comps=None):
    cs = [comp("Canvas", referenceResolution=[1280, 720], matchWidthOrHeight=0.5, sortOrder=order)]
    cs += comps or []
    return obj(name, cs, children=children, tag=tag, active=active)


def camera(name, pos, rot, comps=None, tag=None, active=None, fov=60, sky=True):
    cs = [comp("Camera", fieldOfView=fov, nearClipPlane=0.1, farClipPlane=500, clearFlags=0 if sky else 1,
               backgroundColor="#20242c")]
    cs += comps or []
    return obj(name, cs, pos=pos, rot=rot, tag=tag, active=active)


def lights():
    return [
        obj("RenderSettings", [comp("RenderSettings", ambientColor=[0.55, 0.6, 0.7], ambientGroundColor=[0.3, 0.28, 0.25],
                                    skyTop="#3f7fd6", skyHorizon="#bcd9f2", skyGround="#6b6b60")]),
        obj("Sun", [comp("Light", lightType=0, color=[1.0, 0.96, 0.88], intensity=1.15)], rot=[50, -30, 0]),
    ]


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=1)
        f.write("\n")


# --- colours -------------------------------------------------------------------------------------

ORANGE = "#f5a623"
DARK = "#1d2230e6"
PANEL = "#262c3bf0"
WHITE = "#ffffff"
GREEN = "#3ccf6e"
RED = "#e8463c"
BLUE = "#3d8bfd"
GREY = "#8a93a6"

# --- the car ------------------------------------------------------------------------------------

WHEELS = [("WheelFL", -0.8, 1.35), ("WheelFR", 0.8, 1.35), ("WheelRL", -0.8, -1.35), ("WheelRR", 0.8, -1.35)]


def car_template(driving=True):
    """The player's car: body, wheels, markers, lights, horn, cameras and the driving controls.

    Without `driving` it is the car on display in the menus: no controls, no driver.
    """
    wheel_objs = [obj(n, [comp("WheelCollider", radius=0.35, suspensionDistance=0.2)], pos=[x, -0.1, z])
                  for n, x, z in WHEELS]
    models = [obj(n + "Model", children=[
        obj("Tyre", [mesh("cylinder", "#1b1b1b")], rot=[0, 0, 90], scale=[0.7, 0.13, 0.7]),
        obj("Rim", [mesh("cylinder", "#c9ced6")], rot=[0, 0, 90], scale=[0.42, 0.135, 0.42])],
        pos=[x, -0.1, z]) for n, x, z in WHEELS]
    body = [
        obj("Body", [mesh("box", "#d7263d")], pos=[0, 0.15, 0], scale=[1.8, 0.55, 4.2]),
        obj("Cabin", [mesh("box", "#d7263d")], pos=[0, 0.62, -0.25], scale=[1.56, 0.42, 2.1]),
        obj("Windscreen", [mesh("box", "#1e2a3a")], pos=[0, 0.63, 0.82], rot=[-30, 0, 0], scale=[1.45, 0.05, 0.5]),
        obj("SideWindows", [mesh("box", "#1e2a3a")], pos=[0, 0.64, -0.3], scale=[1.58, 0.3, 1.8]),
        obj("Bumper", [mesh("box", "#2b2b2b")], pos=[0, -0.05, 2.1], scale=[1.8, 0.2, 0.12]),
        obj("HeadlightL", [mesh("box", "#fff7d6", emission=[1, 0.95, 0.8], unlit=True)], pos=[-0.6, 0.2, 2.11], scale=[0.35, 0.15, 0.04]),
        obj("HeadlightR", [mesh("box", "#fff7d6", emission=[1, 0.95, 0.8], unlit=True)], pos=[0.6, 0.2, 2.11], scale=[0.35, 0.15, 0.04]),
        obj("TailL", [mesh("box", "#5a0d0d")], pos=[-0.6, 0.25, -2.11], scale=[0.35, 0.14, 0.04]),
        obj("TailR", [mesh("box", "#5a0d0d")], pos=[0.6, 0.25, -2.11], scale=[0.35, 0.14, 0.04]),
    ]
    brake = obj("BrakeLights", active=False, children=[
        obj("L", [mesh("box", "#ff2020", emission=[2.0, 0.1, 0.1], unlit=True)], pos=[-0.6, 0.25, -2.13], scale=[0.36, 0.15, 0.04]),
        obj("R", [mesh("box", "#ff2020", emission=[2.0, 0.1, 0.1], unlit=True)], pos=[0.6, 0.25, -2.13], scale=[0.36, 0.15, 0.04])])
    reverse = obj("ReverseLights", active=False, children=[
        obj("L", [mesh("box", "#ffffff", emission=[1.5, 1.5, 1.5], unlit=True)], pos=[-0.25, 0.25, -2.13], scale=[0.16, 0.12, 0.04]),
        obj("R", [mesh("box", "#ffffff", emission=[1.5, 1.5, 1.5], unlit=True)], pos=[0.25, 0.25, -2.13], scale=[0.16, 0.12, 0.04])])
    markers = [
        obj("Front", [comp("BoxCollider", size=[0.3, 0.3, 0.2])], pos=[0, 0.2, 1.95], tag="Front", layer="Player"),
        obj("Back", [comp("BoxCollider", size=[0.3, 0.3, 0.2])], pos=[0, 0.2, -1.95], tag="Back", layer="Player"),
    ]
    controls = [neon_controls()] if driving else []
    driver = [comp("Horn"), comp("CameraManager"),
              comp("InputSystem", controllType="Keyboard", reverseImage="Neon/Gear", steeringWheel="Neon/WheelPanel/Wheel",
                   sWheel="Neon/WheelPanel", arrowKeys="Neon/ArrowPanel")] if driving else []
    return obj("Car" if driving else "DisplayCar", [
        comp("Rigidbody", mass=1200, angularDrag=0.05),
        comp("BoxCollider", size=[1.8, 0.7, 4.2], center=[0, 0.25, 0]),
        comp("VehicleController", wheels=[n for n, _, _ in WHEELS], wheelModels=[n + "Model" for n, _, _ in WHEELS],
             enginePower=1400, maxSpeed=60, brakePower=6000, maxSteerAngle=35,
             brakeLights=["BrakeLights"], reverseLights=["ReverseLights"]),
    ] + driver, children=wheel_objs + models + body + [brake, reverse] + markers + controls, tag="Player", layer="Player")


def pedal_trigger(down, up):
    return comp("EventTrigger", onPointerDown=down, onPointerUp=up)


def neon_controls():
    """On-screen driving controls, sized for thumbs on a phone (reference 1280 x 720)."""
    car = "~"
    return canvas("Neon", tag="Neon", order=1, children=[
        # Right thumb: gas and brake pedals.
        panel("Gas", anchor=(1, 0), pos=(-110, 150), size=(150, 230), color="#262c3bcc", radius=28,
              comps=[pedal_trigger([call(car, "InputSystem", "Throttle")], [call(car, "InputSystem", "ThrottleRelease")])],
              children=[panel("Icon", size=(100, 100), color=GREEN, sprite="arrow_up", raycast=False),
                        label("Label", "GAS", pos=(0, -80), size=(150, 40), font=24, bold=True, color="#cfd6e4")]),
        panel("Pedal", anchor=(1, 0), pos=(-280, 120), size=(150, 170), color="#262c3bcc", radius=28,
              comps=[pedal_trigger([call(car, "InputSystem", "Geri")], [call(car, "InputSystem", "ThrottleRelease")])],
              children=[panel("Icon", size=(90, 90), color=RED, sprite="arrow_down", raycast=False)]),
        panel("HandBrake", anchor=(1, 0), pos=(-280, 275), size=(150, 90), color="#f5a623dd", radius=22,
              comps=[pedal_trigger([call(car, "InputSystem", "Brake", True)], [call(car, "InputSystem", "Brake", False)])],
              children=[label("Label", "HAND", size=(150, 90), font=28, color="#1d1d1d", bold=True)]),
        panel("Gear", anchor=(1, 0), pos=(-110, 340), size=(110, 110), color="#262c3bdd", radius=55,
              comps=[comp("Button", onClick=[call(car, "InputSystem", "ToggleReversing")])],
              children=[label("Label", "R", size=(110, 110), font=44, bold=True)]),
        panel("CameraButton", anchor=(1, 1), pos=(-170, -45), size=(80, 80), color="#262c3bdd", radius=40,
              comps=[comp("Button", onClick=[call(car, "CameraManager", "next_camera")])],
              children=[label("Label", "CAM", size=(80, 80), font=22, bold=True)]),
        # Left thumb: the wheel or the arrow buttons (the saved control type picks one).
        panel("WheelPanel", anchor=(0, 0), pos=(190, 180), size=(300, 300), children=[
            panel("Wheel", pos=(0, 0), size=(280, 280), color="#e6e9efdd", sprite="wheel",
                  comps=[comp("SteeringWheel", maximumSteeringAngle=200, releaseSpeed=400),
                         comp("SteeringWheelDrag", wheel=".")])]),
        panel("ArrowPanel", anchor=(0, 0), pos=(230, 140), size=(380, 200), active=False, children=[
            panel("Left", pos=(-95, 0), size=(170, 170), color="#262c3bdd", radius=30, sprite="arrow_left",
                  comps=[pedal_trigger([call(car, "InputSystem", "Steer", False)], [call(car, "InputSystem", "SteerRelease")])]),
            panel("Right", pos=(95, 0), size=(170, 170), color="#262c3bdd", radius=30, sprite="arrow_right",
                  comps=[pedal_trigger([call(car, "InputSystem", "Steer", True)], [call(car, "InputSystem", "SteerRelease")])]),
        ]),
    ])

# --- level pieces -------------------------------------------------------------------------------

PACK = "Baslangic"
MANAGER = "ParkingManager" + PACK


def ground(size=120):
    kids = [box("Asphalt", [0, -0.5, 0], [size, 1, size], "#3b3f46")]
    # Lane edge lines and dashes down the driving lane, plus a kerb ring round the lot.
    for x in (-6.0, 6.0):
        kids.append(obj("Line", [mesh("box", "#e9e9e9")], pos=[x, 0.005, 10], scale=[0.15, 0.01, 60]))
    for i in range(-6, 14):
        kids.append(obj("Dash", [mesh("box", "#f2c94c")], pos=[0, 0.005, i * 4], scale=[0.15, 0.01, 2]))
    for s in (-1, 1):
        kids.append(box("Kerb", [s * 30, 0.15, 10], [0.6, 0.3, 80], "#9aa0a6"))
        kids.append(box("Kerb", [0, 0.15, 10 + s * 40], [60, 0.3, 0.6], "#9aa0a6"))
    # Grass beyond the kerbs so the lot reads as a lot.
    for s in (-1, 1):
        kids.append(obj("Grass", [mesh("box", "#4f8a3c")], pos=[s * 45, -0.49, 10], scale=[30, 1, 120]))
    return obj("Ground", children=kids)


def bay(name, pos, yaw, manager):
    """Six volumes, a marking that turns green and a painted frame."""
    m = manager
    vols = []
    for n, (x, z) in enumerate([(-0.45, 1.0), (0.45, 1.0), (-0.45, -1.0), (0.45, -1.0)], start=1):
        vols.append(obj("T%d" % n, [comp("BoxCollider", isTrigger=True, size=[0.3, 1.0, 0.3]),
                                     comp("ParkingTrigger" + PACK, tNum=n, tManager=m)], pos=[x, 0.5, z]))
    vols.append(obj("FrontVolume", [comp("BoxCollider", isTrigger=True, size=[1.0, 1.0, 0.7]),
                                     comp("TriggerFrontBack" + PACK, manager=m, triggerType="Front")], pos=[0, 0.5, 1.95]))
    vols.append(obj("BackVolume", [comp("BoxCollider", isTrigger=True, size=[1.0, 1.0, 0.7]),
                                    comp("TriggerFrontBack" + PACK, manager=m, triggerType="Back")], pos=[0, 0.5, -1.95]))
    frame = [obj("FrameL", [mesh("box", "#f2c94c")], pos=[-1.35, 0.012, 0], scale=[0.15, 0.01, 5.6]),
             obj("FrameR", [mesh("box", "#f2c94c")], pos=[1.35, 0.012, 0], scale=[0.15, 0.01, 5.6]),
             obj("FrameEnd", [mesh("box", "#f2c94c")], pos=[0, 0.012, 2.8], scale=[2.85, 0.01, 0.15])]
    marking = obj("Marking", [mesh("box", "#30343b", emission=[1, 1, 1])], pos=[0, 0.01, 0], scale=[2.5, 0.01, 5.3])
    stopper = box("Stopper", [0, 0.08, 2.55], [1.6, 0.16, 0.25], "#c9c9c9", collider=False)
    return obj(name, children=[marking, stopper] + frame + vols, pos=pos, rot=[0, yaw, 0])


def cone(name, pos):
    return obj(name, [comp("BoxCollider", size=[0.45, 0.75, 0.45], center=[0, 0.375, 0]),
                      comp("CollisionItem" + PACK)], pos=pos, layer="Obstacle", children=[
        obj("Base", [mesh("box", "#2b2b2b")], pos=[0, 0.03, 0], scale=[0.5, 0.06, 0.5]),
        obj("Cone", [mesh("cone", "#ff7a1a")], pos=[0, 0.06, 0], scale=[0.42, 0.7, 0.42]),
        obj("Stripe", [mesh("cylinder", "#ffffff")], pos=[0, 0.42, 0], scale=[0.26, 0.04, 0.26])])


def barrier(name, pos, length=2.0, yaw=0):
    return obj(name, [comp("BoxCollider", size=[length, 0.9, 0.35], center=[0, 0.45, 0]),
                      comp("CollisionItem" + PACK)], pos=pos, rot=[0, yaw, 0], layer="Obstacle", children=[
        obj("Board", [mesh("box", "#e8463c")], pos=[0, 0.6, 0], scale=[length, 0.35, 0.12]),
        obj("Stripe", [mesh("box", "#ffffff")], pos=[0, 0.6, -0.07], scale=[length * 0.3, 0.36, 0.02]),
        obj("LegL", [mesh("box", "#dddddd")], pos=[-length / 2 + 0.15, 0.3, 0], scale=[0.12, 0.6, 0.3]),
        obj("LegR", [mesh("box", "#dddddd")], pos=[length / 2 - 0.15, 0.3, 0], scale=[0.12, 0.6, 0.3])])


def wall(name, pos, size, yaw=0, color="#b9b4a8"):
    return obj(name, [comp("BoxCollider", size=list(size), center=[0, size[1] / 2, 0]),
                      comp("CollisionItem" + PACK)], pos=pos, rot=[0, yaw, 0], layer="Obstacle", children=[
        obj("Blocks", [mesh("box", color)], pos=[0, size[1] / 2, 0], scale=list(size))])


def parked_car(name, pos, yaw=0, color="#3d8bfd"):
    return obj(name, [comp("BoxCollider", size=[1.8, 1.3, 4.2], center=[0, 0.65, 0]),
                      comp("CollisionItem" + PACK)], pos=pos, rot=[0, yaw, 0], layer="Obstacle", children=[
        obj("Body", [mesh("box", color)], pos=[0, 0.55, 0], scale=[1.8, 0.6, 4.2]),
        obj("Cabin", [mesh("box", color)], pos=[0, 1.05, -0.25], scale=[1.55, 0.45, 2.1]),
        obj("Glass", [mesh("box", "#1e2a3a")], pos=[0, 1.07, -0.25], scale=[1.57, 0.32, 1.8])] +
        [obj("Tyre", [mesh("cylinder", "#1b1b1b")], pos=[x, 0.35, z], rot=[0, 0, 90], scale=[0.7, 0.13, 0.7])
         for x in (-0.85, 0.85) for z in (-1.35, 1.35)])


def cone_row(prefix, x, z0, z1, step=3.0):
    out, z, i = [], z0, 0
    while z <= z1 + 1e-6:
        out.append(cone("%s%d" % (prefix, i), [x, 0, z]))
        z += step
        i += 1
    return out


# --- the Baslangic levels ----------------------------------------------------------------------
# Each level: where the car starts, where the bay is, what stands in the way, and its settings.
# Rewards are coins for 0, 1, 2 and 3 collisions, and gercek money likewise.

def level_defs():
    levels = []
    # 0: straight ahead, nose first, a wide lane of cones; room behind the bay for a late stop.
    levels.append(dict(
        title="First Park", start=[0, 0.6, 0], yaw=0, bay=[0, 0, 16], bay_yaw=0,
        obstacles=cone_row("ConeL", -2.7, 4, 16) + cone_row("ConeR", 2.7, 4, 16) +
        [barrier("EndBarrier", [0, 0, 21.0], 3.2)],
        rewards=[100, 60, 30, 0], gercek=[3, 2, 1, 0]))
    # 1: tail first: reverse gear, back into the bay behind the car.
    levels.append(dict(
        title="Back It In", start=[0, 0.6, 0], yaw=0, bay=[0, 0, -16], bay_yaw=0,
        obstacles=cone_row("ConeL", -2.5, -12, 3) + cone_row("ConeR", 2.5, -12, 3) +
        [barrier("EndBarrier", [0, 0, -21.0], 3.2), parked_car("ParkedL", [-3.2, 0, -16], 0, "#3d8bfd"),
         parked_car("ParkedR", [3.2, 0, -16], 0, "#f2c94c")],
        rewards=[150, 90, 45, 0], gercek=[4, 2, 1, 0]))
    # 2: against the clock: a longer, narrower lane and no time to creep (the 4 s wait counts).
    levels.append(dict(
        title="Against the Clock", start=[0, 0.6, 0], yaw=0, bay=[0, 0, 28], bay_yaw=0,
        obstacles=cone_row("ConeL", -2.3, 4, 24, 2.5) + cone_row("ConeR", 2.3, 4, 24, 2.5) +
        [wall("EndWall", [0, 0, 32.6], [6, 1.2, 0.5])],
        time_limit=(0, 15), rewards=[200, 120, 60, 0], gercek=[5, 3, 1, 0]))
    # 3: a right turn at the end of the lane into a bay between parked cars.
    levels.append(dict(
        title="The Corner", start=[0, 0.6, 0], yaw=0, bay=[9.5, 0, 24], bay_yaw=90,
        obstacles=cone_row("ConeL", -2.6, 4, 22) + cone_row("ConeR", 2.6, 4, 15) +
        [wall("BackWall", [4, 0, 29.5], [16, 1.2, 0.5]), wall("EndWall", [14.0, 0, 24], [0.5, 1.2, 6]),
         parked_car("ParkedA", [9.5, 0, 27.2], 90, "#3ccf6e"), parked_car("ParkedB", [9.5, 0, 20.8], 90, "#9b59b6")],
        rewards=[250, 150, 75, 0], gercek=[6, 3, 1, 0]))
    # 4: a sideways offset out of the lane, past a barrier, into a tight gap between parked
    # cars (a metre each side), a wall at the end.
    levels.append(dict(
        title="Tight Squeeze", start=[0, 0.6, 0], yaw=0, bay=[2.2, 0, 28], bay_yaw=0,
        obstacles=cone_row("ConeL", -2.4, 4, 22, 2.5) + cone_row("ConeR", 2.4, 4, 12, 2.5) +
        cone_row("ConeF", 5.0, 16.5, 22, 2.5) +
        [parked_car("ParkedL", [-0.6, 0, 28], 0, "#e8463c"), parked_car("ParkedR", [5.0, 0, 28], 0, "#ffffff"),
         wall("EndWall", [2.2, 0, 32.4], [8, 1.2, 0.5]), barrier("Mid", [-0.9, 0, 21.5], 2.2)],
        time_limit=(1, 0), rewards=[300, 180, 90, 0], gercek=[8, 4, 2, 0]))
    return levels


def manager_fields(level, idx):
    limit = level.get("time_limit")
    r, g = level["rewards"], level["gercek"]
    f = dict(
        FinishMenu="/HUD/FinishMenu", TimerCountMen="/HUD/Countdown", OdukReklami="/HUD/FinishMenu/Offer",
        FailedMenu="/HUD/FailedMenu", CountDownText="/HUD/Countdown/Digits", CollistionCountText="/HUD/TopBar/Hits/Count",
        FinishScoreText="/HUD/FinishMenu/Rewards/Coins/Amount", FinishScoreTextG="/HUD/FinishMenu/Rewards/Gercek/Amount",
        ParkRenderer="/Level%d/Bay/Marking" % idx, ParkRendererCanvas="/HUD/TopBar/BayIcon",
        Helper="/Level%d/Helper" % idx, AlarmSound="/Level%d/Manager" % idx,
        star1="/HUD/FinishMenu/Stars1", star2="/HUD/FinishMenu/Stars2", star3="/HUD/FinishMenu/Stars3",
        clipSucces="success", clipLost="failure", TimeDownMenu="/HUD/TopBar/Clock",
        bestTime="/HUD/FinishMenu/BestTime", currentTime="/HUD/FinishMenu/CurrentTime", _text="/HUD/TopBar/Clock/Time",
        timeLimit=bool(limit))
    for i in range(4):
        f["CollisionBaslangic%d" % i] = r[i]
        f["CollisionBaslangic%d%d" % (i, i)] = g[i]
    if limit:
        f["minutes"], f["seconds"] = float(limit[0]), float(limit[1])
    return f


def level_root(idx, level):
    car = obj("Car", template="Car", pos=level["start"], rot=[0, level["yaw"], 0], overrides={
        "": {"CameraManager": {"cameras": ["/Level%d/Cameras/Chase" % idx, "/Level%d/Cameras/High" % idx,
                                           "/Level%d/Cameras/Orbit" % idx]}}})
    manager = obj("Manager", [comp(MANAGER, **manager_fields(level, idx)),
                              comp("AudioSource", clip="alarm", volume=0.8)], tag="Manager")
    cams = obj("Cameras", children=[
        camera("Chase", [0, 3, -6], [15, 0, 0], tag="MainCamera",
               comps=[comp("SmoothFollow", distance=7.5, height=3.2, heightDamping=3, rotationDamping=3,
                           offset=[0, 0.6, 0], currentCamera=".")]),
        camera("High", [0, 14, -8], [55, 0, 0], tag="MainCamera", active=False,
               comps=[comp("SmoothFollow", distance=9, height=11, heightDamping=4, rotationDamping=2,
                           currentCamera=".")]),
        camera("Orbit", [0, 4, -8], [20, 0, 0], tag="MainCamera", active=False,
               comps=[comp("add", distance=8, targetHeight=1.0, maxDistance=14, minDistance=3,
                           collisionLayers=["Default", "Obstacle"])]),
    ])
    bx, _, bz = level["bay"]
    helper = obj("Helper", active=False, children=[
        obj("Arrow", [mesh("cone", "#3ccf6e", emission=[0.2, 0.9, 0.4])], pos=[bx, 3.0, bz], rot=[180, 0, 0],
            scale=[0.8, 1.2, 0.8])])
    return obj("Level%d" % idx, active=False, children=[
        manager, bay("Bay", level["bay"], level["bay_yaw"], "/Level%d/Manager" % idx), car, cams, helper,
        obj("Obstacles", children=level["obstacles"])])


# --- HUD and menus of a pack scene -------------------------------------------------------------

def star_row(name, n, active=False):
    kids = []
    for i in range(3):
        on = i < n
        kids.append(panel("Star%d" % i, pos=((i - 1) * 110, 10 if i == 1 else 0), size=(100, 100),
                          color="#ffd23f" if on else "#4a5163", sprite="star", raycast=False))
    return panel(name, anchor=(0.5, 0.5), pos=(0, 150), size=(340, 120), active=active, children=kids)


def hud(pack_scene):
    top = panel("TopBar", anchor=(0.5, 1), pos=(0, -45), size=(1280, 90), children=[
        panel("Hits", anchor=(0, 0.5), pos=(140, 0), size=(230, 64), color=DARK, radius=32, children=[
            panel("Icon", anchor=(0, 0.5), pos=(36, 0), size=(44, 44), color="#ff7a1a", sprite="circle", raycast=False),
            label("Caption", "HITS", anchor=(0, 0.5), pos=(100, 0), size=(80, 50), font=24, color=GREY, align=0),
            label("Count", "0", anchor=(1, 0.5), pos=(-34, 0), size=(60, 50), font=34, bold=True, align=2)]),
        panel("Lives", anchor=(0, 0.5), pos=(330, 0), size=(130, 64), color=DARK, radius=32, children=[
            obj("Life1", [rect((0.5, 0.5), (-28, 0), (40, 40)), comp("Image", color=RED, sprite="circle", raycastTarget=False)], tag="kaza1"),
            obj("Life2", [rect((0.5, 0.5), (28, 0), (40, 40)), comp("Image", color=RED, sprite="circle", raycastTarget=False)], tag="kaza2")]),
        panel("Clock", anchor=(0.5, 0.5), pos=(0, 0), size=(200, 64), color=DARK, radius=32, active=False, children=[
            label("Time", "00:59", size=(200, 64), font=38, bold=True)]),
        panel("BayIcon", anchor=(1, 0.5), pos=(-270, 0), size=(40, 60), color=WHITE, radius=8, raycast=False),
        obj("Pause", [rect((1, 0.5), (-70, 0), (80, 80)), comp("Image", color="#262c3bdd", cornerRadius=40),
                      comp("Button", onClick=[call("/HUD/PauseRoot", "PauseMenu", "open")])], children=[
            panel("Icon", size=(44, 44), color=WHITE, sprite="pause", raycast=False)]),
    ])
    countdown = panel("Countdown", anchor=(0.5, 0.5), pos=(0, 120), size=(260, 200), color=DARK, radius=40, active=False,
                      children=[label("Caption", "PARKING", pos=(0, 60), size=(260, 50), font=28, color=GREY),
                                label("Digits", "3", pos=(0, -20), size=(260, 130), font=110, bold=True, color=GREEN)])
    finish = panel("FinishMenu", stretch=((0, 0), (1, 1)), size=(0, 0), color="#0b0e14b0", active=False, children=[
        panel("Card", pos=(0, 0), size=(640, 560), color=PANEL, radius=36),
        label("Title", "PARKED!", pos=(0, 235), size=(600, 80), font=64, bold=True, color=GREEN),
        star_row("Stars1", 1), star_row("Stars2", 2), star_row("Stars3", 3),
        panel("Rewards", pos=(0, 30), size=(560, 80), children=[
            panel("Coins", pos=(-130, 0), size=(250, 70), color=DARK, radius=35, children=[
                panel("Icon", anchor=(0, 0.5), pos=(38, 0), size=(44, 44), color="#ffd23f", sprite="coin", raycast=False),
                label("Amount", "0", anchor=(1, 0.5), pos=(-95, 0), size=(150, 60), font=36, bold=True, align=2)]),
            panel("Gercek", pos=(130, 0), size=(250, 70), color=DARK, radius=35, children=[
                panel("Icon", anchor=(0, 0.5), pos=(38, 0), size=(44, 44), color="#5ee0c0", sprite="circle", raycast=False),
                label("Amount", "0", anchor=(1, 0.5), pos=(-95, 0), size=(150, 60), font=36, bold=True, align=2)])]),
        label("BestTime", "", pos=(0, -40), size=(560, 44), font=28, color="#cfd6e4"),
        label("CurrentTime", "", pos=(0, -80), size=(560, 44), font=28, color="#cfd6e4"),
        button("Retry", "RETRY", [call("/HUD/FinishMenu", "Success" + PACK, "Retry")], pos=(-200, -190), size=(180, 80),
               color="#4a5163", text_color=WHITE, font=30),
        button("Continue", "NEXT", [call("/HUD/FinishMenu", "Success" + PACK, "Continue")], pos=(0, -190), size=(200, 80),
               color=GREEN, font=34),
        button("Exit", "GARAGE", [call("/HUD/FinishMenu", "Success" + PACK, "Exit")], pos=(200, -190), size=(180, 80),
               color="#4a5163", text_color=WHITE, font=30),
        panel("Offer", pos=(0, -275), size=(420, 46), color="#3d8bfd", radius=23, children=[
            label("Text", "Watch a video: double coins", size=(420, 46), font=22)]),
    ], comps=[comp("Success" + PACK, LoadingTXT="/HUD/FinishMenu/Title")])
    failed = panel("FailedMenu", stretch=((0, 0), (1, 1)), size=(0, 0), color="#0b0e14b0", active=False, children=[
        panel("Card", pos=(0, 0), size=(600, 400), color=PANEL, radius=36),
        label("Title", "LEVEL FAILED", pos=(0, 120), size=(560, 80), font=60, bold=True, color=RED),
        label("Reason", "Too many hits or out of time", pos=(0, 40), size=(560, 50), font=28, color="#cfd6e4"),
        button("Retry", "RETRY", [call("/HUD/FailedMenu", "Success" + PACK, "Retry")], pos=(-120, -90), size=(200, 84),
               color=ORANGE, font=34),
        button("Exit", "GARAGE", [call("/HUD/FailedMenu", "Success" + PACK, "Exit")], pos=(120, -90), size=(200, 84),
               color="#4a5163", text_color=WHITE, font=30),
    ], comps=[comp("Success" + PACK, LoadingTXT="/HUD/FailedMenu/Reason")])
    pause = obj("PauseRoot", [rect(stretch=((0, 0), (1, 1)), size=(0, 0)),
                              comp("PauseMenu", menu="/HUD/PauseRoot/PausePanel"), comp("duraklatmaEkrani"),
                              comp("bolumTekrar")], children=[
        panel("PausePanel", stretch=((0, 0), (1, 1)), size=(0, 0), color="#0b0e14c8", active=False, children=[
            label("Title", "PAUSED", pos=(0, 270), size=(600, 80), font=60, bold=True),
            level_select_panel("LevelSelect", in_garage=False, pos=(0, 40)),
            button("Resume", "RESUME", [call("/HUD/PauseRoot", "PauseMenu", "resume")], pos=(-230, -270), size=(220, 80),
                   color=GREEN, font=32),
            button("Retry", "RETRY", [call("/HUD/PauseRoot", "PauseMenu", "resume"),
                                      call("/HUD/PauseRoot", "bolumTekrar", "RestartGame")],
                   pos=(0, -270), size=(200, 80), color=ORANGE, font=32),
            button("Garage", "GARAGE", [call("/HUD/PauseRoot", "duraklatmaEkrani", "pauseKapatTusu"),
                                        call("/HUD/PauseRoot", "duraklatmaEkrani", "LoadLevel", "Garage")],
                   pos=(230, -270), size=(220, 80), color="#4a5163", text_color=WHITE, font=32),
        ])])
    return canvas("HUD", order=2, children=[top, countdown, finish, failed, pause])


def level_select_panel(name, in_garage, pos=(0, 0), count=5, scene_name="Baslangic"):
    path = ("/Menu/LevelSelect" if in_garage else "/HUD/PauseRoot/PausePanel/LevelSelect")
    buttons, locks, s1, s2, s3, times = [], [], [], [], [], []
    for i in range(count):
        x = (i - (count - 1) / 2) * 200
        bpath = path + "/Level%d" % i
        buttons.append(obj("Level%d" % i, [rect((0.5, 0.5), (x, 20), (180, 220)),
                                           comp("Image", color=PANEL, cornerRadius=26),
                                           comp("Button", onClick=[call(path, "LevelSelect" + PACK, "SelectLevel", i)])],
                           children=[
            label("Number", str(i + 1), pos=(0, 45), size=(160, 90), font=72, bold=True),
            panel("Star1", pos=(-50, -30), size=(44, 44), color="#ffd23f", sprite="star", raycast=False),
            panel("Star2", pos=(0, -22), size=(44, 44), color="#ffd23f", sprite="star", raycast=False),
            panel("Star3", pos=(50, -30), size=(44, 44), color="#ffd23f", sprite="star", raycast=False),
            label("Best", "00:00", pos=(0, -80), size=(170, 36), font=24, color="#cfd6e4"),
            panel("Lock", stretch=((0, 0), (1, 1)), size=(0, 0), color="#11141be8", radius=26, children=[
                panel("Icon", pos=(0, 10), size=(80, 80), color="#8a93a6", sprite="lock", raycast=False)])]))
        locks.append(bpath + "/Lock")
        s1.append(bpath + "/Star1")
        s2.append(bpath + "/Star2")
        s3.append(bpath + "/Star3")
        times.append(bpath + "/Best")
    dialog = panel("Confirm", stretch=((0, 0), (1, 1)), size=(0, 0), color="#0b0e14c0", active=False, children=[
        panel("Card", pos=(0, 0), size=(520, 280), color=PANEL, radius=32),
        label("Question", "Play this level?", pos=(0, 60), size=(480, 60), font=40, bold=True),
        button("Yes", "PLAY", [call(path, "LevelSelect" + PACK, "SelectLevelNow")], pos=(-110, -60), size=(190, 80),
               color=GREEN, font=34),
        button("No", "BACK", [call(path + "/Confirm", "duraklatmaEkrani", "SetFalse", {"object": path + "/Confirm"})],
               pos=(110, -60), size=(190, 80), color="#4a5163", text_color=WHITE, font=30)],
        comps=[comp("duraklatmaEkrani")])
    sel = comp("LevelSelect" + PACK, Locks=locks, star1Level=s1, star2Level=s2, star3Level=s3, bestTime=times,
               selectDialog=path + "/Confirm", inGarage=in_garage, levelName=scene_name)
    if in_garage:
        sel["loading"] = "/Menu/Loading"
    return obj(name, [rect((0.5, 0.5), pos, (1040, 260)), sel], children=buttons + [dialog])


def pack_scene():
    levels = level_defs()
    roots = [level_root(i, l) for i, l in enumerate(levels)]
    loader = obj("LevelLoader", [comp("LevelLoader" + PACK, Levels=["/Level%d" % i for i in range(len(levels))])])
    return {"objects": [loader] + lights() + [ground()] + roots + [hud(PACK)]}


# --- start-up, main menu and garage -------------------------------------------------------------

def showroom(car_pos=(0, 0.6, 0), yaw=-35):
    """A lit pad with the car on display."""
    return [obj("Pad", [mesh("cylinder", "#2d3340")], pos=[0, -0.05, 0], scale=[9, 0.05, 9]),
            obj("Ring", [mesh("cylinder", "#f5a623", emission=[0.25, 0.14, 0.02])], pos=[0, -0.06, 0], scale=[9.4, 0.04, 9.4]),
            box("Floor", [0, -0.6, 0], [80, 1, 80], "#1a1e26"),
            obj("DisplayCar", template="DisplayCar", pos=list(car_pos), rot=[0, yaw, 0]),
            obj("Spot", [comp("Light", lightType=1, color=[1, 0.9, 0.75], intensity=2.0, range=14)], pos=[2, 5, -3])]


def startup_scene():
    return {"objects": [
        obj("Utility", [comp("MainUtility", startingScore=10000, gercekPara=0)]),
        camera("Camera", [0, 1, -10], [0, 0, 0], sky=False),
        canvas("Splash", children=[
            panel("Back", stretch=((0, 0), (1, 1)), size=(0, 0), color="#141821"),
            label("Title", "PARKADE", pos=(0, 80), size=(900, 160), font=130, bold=True, color=ORANGE),
            label("Tag", "park it like you mean it", pos=(0, -10), size=(900, 60), font=34, color="#cfd6e4"),
            obj("Progress", [rect((0.5, 0.5), (0, -140), (600, 26)), comp("Image", color="#2d3340", cornerRadius=13),
                             comp("Slider", minValue=0, maxValue=1, value=0, interactable=False)], children=[
                panel("Fill", stretch=((0, 0), (1, 1)), size=(0, 0), color=ORANGE, radius=13)]),
        ]),
        obj("Loader", [comp("loadManager", progressBar="/Splash/Progress")]),
    ]}


def menu_scene():
    return {"objects": lights() + showroom() + [
        camera("Camera", [6, 3.2, -7.5], [14, -40, 0], tag="MainCamera"),
        obj("Menu", [comp("MainMenu", Loading="/UI/Loading"), comp("MuteManager"), comp("rateButtonCode"),
                     comp("MainUtility", Loading="/UI/Loading", exitMenu="/UI/ExitMenu")]),
        canvas("UI", children=[
            label("Title", "PARKADE", anchor=(0, 1), pos=(300, -90), size=(560, 120), font=96, bold=True, color=ORANGE),
            button("Play", "PLAY", [call("/Menu", "MainMenu", "LoadLevel", "Garage")], anchor=(0, 0.5), pos=(250, 40),
                   size=(360, 100), font=44),
            button("Mute", "SOUND", [call("/Menu", "MuteManager", "MutePressed")], anchor=(0, 0.5), pos=(160, -90),
                   size=(170, 80), color="#4a5163", text_color=WHITE, font=28),
            button("Rate", "RATE", [call("/Menu", "rateButtonCode", "Rate")], anchor=(0, 0.5), pos=(340, -90),
                   size=(170, 80), color="#4a5163", text_color=WHITE, font=28),
            button("Exit", "EXIT", [call("/Menu", "MainMenu", "Exit")], anchor=(0, 0.5), pos=(250, -200),
                   size=(360, 80), color="#3a3f4d", text_color=WHITE, font=30),
            panel("Loading", stretch=((0, 0), (1, 1)), size=(0, 0), color="#141821f0", active=False, children=[
                label("Text", "Yükleniyor...", size=(600, 80), font=48, bold=True)]),
            # Escape toggles this (MainUtility).
            panel("ExitMenu", stretch=((0, 0), (1, 1)), size=(0, 0), color="#0b0e14c0", active=False, children=[
                panel("Card", size=(520, 260), color=PANEL, radius=32),
                label("Question", "Leave the game?", pos=(0, 55), size=(480, 60), font=40, bold=True),
                button("Yes", "QUIT", [call("/Menu", "MainUtility", "Exit")], pos=(-110, -55), size=(190, 80),
                       color=RED, text_color=WHITE, font=32),
                button("No", "STAY", [call("/Menu", "MainUtility", "SetFalse", {"object": "/UI/ExitMenu"})],
                       pos=(110, -55), size=(190, 80), color=GREEN, font=32)]),
        ]),
    ]}


def garage_scene():
    return {"objects": lights() + showroom((4.5, 0.6, 2), -30) + [
        camera("Camera", [0, 3.5, -9], [12, 0, 0], tag="MainCamera"),
        canvas("Menu", comps=[comp("anamenuDon")], children=[
            label("Title", "CHOOSE A LEVEL", anchor=(0.5, 1), pos=(0, -70), size=(900, 90), font=60, bold=True),
            label("Pack", "Baslangic", anchor=(0.5, 1), pos=(0, -130), size=(900, 50), font=32, color=ORANGE),
            level_select_panel("LevelSelect", in_garage=True, pos=(0, -60)),
            button("Back", "MENU", [call("/Menu", "anamenuDon", "NextLevelButton", "anamenu")], anchor=(0, 1),
                   pos=(120, -60), size=(180, 70), color="#4a5163", text_color=WHITE, font=28),
            panel("Loading", stretch=((0, 0), (1, 1)), size=(0, 0), color="#141821f0", active=False, children=[
                label("Text", "Yükleniyor...", size=(600, 80), font=48, bold=True)]),
        ]),
    ]}


def main():
    write("templates/Car.json", car_template())
    write("templates/DisplayCar.json", car_template(driving=False))
    write("scenes/startup.json", startup_scene())
    write("scenes/anamenu.json", menu_scene())
    write("scenes/Garage.json", garage_scene())
    write("scenes/Baslangic.json", pack_scene())
    write("build.json", {"scenes": ["startup", "anamenu", "Garage", "Baslangic"]})


if __name__ == "__main__":
    main()
