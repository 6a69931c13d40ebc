"""The levels scripts/lay_levels.py lays out, one design each (see that script for the moves).

Each pack keeps its own idea: pack 2 winds along hedged park paths, pack 3 threads narrow
barriered lanes against the clock, pack 4 circles the pillars of a car park, pack 5 follows
street lamps at night, the desert pack races round cacti and rocks, pack z backs into tight
snowy gaps, and Classic turns between the rows of a supermarket car park. The spare width
(`gap` less the car's 1.8 m) shrinks and the moves grow level by level within a pack.
"""

DESIGNS = {
    # Pack 2: the park.
    "2/0": {
        "moves": [("S", 6), ("B", 14, 35), ("S", 10)],
        "lane": {"kind": "hedge", "half": 3.5, "step": 4.0, "from": 2.0, "until": 7.0},
        "gap": 4.4,
        "objective": "Follow the hedged path round the bend and park nose first",
    },
    "2/3": {
        "moves": [("S", 8), ("B", 6.5, -180), ("S", 5)],
        "lane": {"kind": "cone", "half": 2.8, "step": 3.0, "from": 3.0, "until": 6.0},
        "gap": 3.9,
        "objective": "Make the U-turn round the cones and park facing the way you came",
    },
    "2/7": {
        "moves": [("S", 5), ("B", 6, 90), ("S", 2), ("B", 6, -90), ("S", 6), ("B", 6, -90), ("S", 4)],
        "lane": {"kind": "cone", "half": 2.7, "step": 3.0, "from": 2.0, "until": 6.0},
        "gap": 3.4,
        "objective": "Jog right along the paths, then turn left into the gap"
    },
    # Pack 3: narrow lanes.
    "3/1": {
        "moves": [("R", 6), ("RB", 12, -25), ("R", 6)],
        "lane": {"kind": "cone", "half": 2.3, "step": 3.0, "from": 2.0, "until": 6.0},
        "gap": 3.6,
        "objective": "Back down the narrow lane round its bend into the gap",
    },
    "3/3": {
        "moves": [("S", 6), ("B", 9, -40), ("S", 4), ("B", 9, 40), ("S", 8)],
        "lane": {"kind": "cone", "half": 2.4, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.5,
        "objective": "Zig-zag left and right down the lane and park between the cars",
    },
    "3/4": {
        "moves": [("S", 5), ("B", 10, 30), ("S", 3), ("B", 10, -30), ("S", 3), ("B", 10, -30), ("S", 3),
                  ("B", 10, 30), ("S", 6)],
        "lane": {"kind": "cone", "half": 2.3, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.4,
        "objective": "Weave out and back down the lane and park within 0:38",
    },
    # Pack 4: the multi-storey car park.
    "4/3": {
        "moves": [("S", 6), ("B", 8, -90), ("S", 6), ("B", 8, 90), ("S", 11), ("RB", 7.5, -90), ("R", 6)],
        "lane": {"kind": "pillar", "half": 3.0, "step": 5.0, "from": 4.0, "until": 16.0, "sides": "L"},
        "gap": 3.3,
        "objective": "Turn left round the pillars, then back into the gap on the right",
    },
    # Pack 5: the night car park.
    "5/0": {
        "moves": [("S", 8), ("B", 10, 60), ("S", 8)],
        "lane": {"kind": "lamp", "half": 3.4, "step": 6.0, "from": 2.0, "until": 6.0},
        "gap": 4.0,
        "objective": "Follow the lamps round the corner to the right and park",
    },
    "5/2": {
        "moves": [("R", 4), ("RB", 9, 40), ("R", 2), ("RB", 9, -40), ("R", 6)],
        "lane": {"kind": "cone", "half": 2.9, "step": 2.5, "from": 2.0, "until": 10.0},
        "gap": 3.7,
        "objective": "The bay is behind you: back through the S-bend",
    },
    "5/3": {
        "moves": [("S", 4), ("B", 14, -70), ("S", 4), ("B", 14, 40), ("S", 5)],
        "lane": {"kind": "lamp", "half": 3.2, "step": 6.0, "from": 2.0, "until": 6.0},
        "gap": 3.6,
        "objective": "Take the long bend to the left under the lamps and park",
    },
    "5/4": {
        "moves": [("S", 6), ("B", 7, -50), ("B", 7, 50), ("S", 3), ("B", 7, 50), ("B", 7, -50), ("S", 6)],
        "lane": {"kind": "cone", "half": 2.3, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.4,
        "objective": "Twice through the chicane, then squeeze into the gap",
    },
    # The desert, against the clock.
    "Zaman/0": {
        "moves": [("S", 4), ("B", 8, -70), ("S", 8)],
        "lane": {"kind": "cone", "half": 3.0, "step": 3.5, "from": 2.0, "until": 6.0},
        "gap": 4.2,
        "objective": "Race round the cactus to the left and park within 0:23",
        "extra": [("cactus", -5.0, 8.0, 0.0)],
    },
    "Zaman/1": {
        "moves": [("S", 4), ("B", 8, 50), ("B", 8, -100), ("B", 8, 50), ("S", 6)],
        "lane": {"kind": "cone", "half": 2.8, "step": 3.0, "from": 2.0, "until": 6.0},
        "gap": 4.0,
        "objective": "Weave through the cone lane and park within 0:34",
    },
    "Zaman/3": {
        "moves": [("R", 2), ("RB", 8, -50), ("R", 5)],
        "lane": {"kind": "cone", "half": 2.9, "step": 3.0, "from": 1.5, "until": 6.0},
        "gap": 3.9,
        "objective": "Back round the rock into the bay within 0:20",
        "extra": [("rock", 6.5, -4.0, 0.0)],
    },
    "Zaman/4": {
        "moves": [("S", 5), ("B", 12, -60), ("S", 8)],
        "lane": {"kind": "cone", "half": 2.7, "step": 3.0, "from": 2.0, "until": 6.0},
        "gap": 3.8,
        "objective": "Sweep left past the cacti and park within 0:18",
        "extra": [("cactus", -8.0, 6.0, 0.0)],
    },
    "Zaman/6": {
        "moves": [("S", 4), ("B", 8, 50), ("S", 4), ("B", 8, -50), ("S", 7)],
        "lane": {"kind": "cone", "half": 2.5, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.6,
        "objective": "Cut right, then left between the cacti and park within 0:17",
    },
    "Zaman/7": {
        "moves": [("S", 4), ("B", 9, -45), ("B", 9, 90), ("B", 9, -45), ("S", 3), ("B", 8, 90), ("S", 4)],
        "lane": {"kind": "cone", "half": 2.4, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.5,
        "objective": "Round the S of the canyon, turn right and park within 0:27",
    },
    # Pack z: snow.
    "z/1": {
        "moves": [("R", 6), ("RB", 7.5, -90), ("R", 5)],
        "lane": {"kind": "cone", "half": 3.0, "step": 2.5, "from": 2.0, "until": 12.0},
        "end_wall": False,  # the snow bank closes the bay
        "gap": 3.5,
        "objective": "Back down the lane and swing into the gap on the right",
    },
    "z/3": {
        "moves": [("S", 8), ("B", 8, -90), ("S", 4)],
        "lane": {"kind": "cone", "half": 2.4, "step": 2.5, "from": 2.0, "until": 5.0},
        "gap": 3.2,
        "objective": "Turn hard left into the narrow gap within 0:18",
    },
    "z/4": {
        "moves": [("S", 4), ("B", 10, 30), ("S", 11), ("RB", 8, -60), ("R", 6)],
        "lane": {"kind": "cone", "half": 2.5, "step": 2.5, "from": 2.0, "until": 14.0, "sides": "L"},
        "gap": 3.2,
        "objective": "Drive past the gap, then back into it on the right within 0:34",
    },
    # Classic: the supermarket.
    "Day_Car/0": {
        "moves": [("S", 12), ("B", 9, 90), ("S", 5)],
        "lane": {"kind": "cone", "half": 3.3, "step": 3.0, "from": 3.0, "until": 6.0},
        "gap": 3.3,
        "objective": "Drive round the end of the row and park before the clock runs out",
    },
    "Day_Car/2": {
        "moves": [("S", 4), ("B", 6, -70), ("S", 3), ("B", 6, 140), ("S", 3), ("B", 6, -70), ("S", 4)],
        "lane": {"kind": "cone", "half": 2.5, "step": 2.5, "from": 2.0, "until": 6.0},
        "gap": 3.2,
        "objective": "Wind between the trolley cones and park in the gap",
    },
    "Day_Car/5": {
        "moves": [("S", 8), ("B", 8, 90), ("S", 11), ("RB", 7.5, -90), ("R", 6)],
        "lane": {"kind": "cone", "half": 2.8, "step": 3.0, "from": 3.0, "until": 22.0, "sides": "L"},
        "gap": 3.3,
        "objective": "Turn into the cross aisle and back into the gap within 0:35",
    },
    "Day_Car/7": {
        "moves": [("S", 14), ("R", 3), ("RB", 7.5, -90), ("R", 6)],
        "gap": 3.1,
        "objective": "Dead end by the loading bay: back out into the gap on the right",
        "extra": [("wall", 0.0, 18.5, 0.0), ("wall", -4.0, 18.5, 0.0), ("wall", 4.0, 18.5, 0.0)],
    },
}
