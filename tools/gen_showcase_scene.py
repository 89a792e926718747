#!/usr/bin/env python3
"""Writes the model showcase scene, content/scenes/Showcase.json: the eleven trees the levels
plant, each on its own plinth in a row, a camera viewing point framed to each tree's size (read
from content/models/manifest.json), and a row of labelled buttons, one per species.

Run from anywhere: python3 tools/gen_showcase_scene.py [--check]
(--check writes nothing and exits 1 when the committed scene differs from what it would write)
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SPECIES = ["Acacia", "Baobab", "Birch", "Cedar", "Cypress", "Elm", "Maple", "Oak", "Palm", "Pine",
           "Sycamore"]
SPACING = 30.0       # metres between plinths, so no neighbour strays into a shot
FOV = 45.0           # the camera's vertical field of view
PITCH = 8.0          # degrees the camera looks down
PLINTH = 0.3         # the plinth's height; trees stand on it
BUTTON_W, BUTTON_H, BUTTON_GAP, BUTTON_Y = 104, 52, 8, 650


def r3(v):
    return [round(x, 3) for x in v]


def view_for(index, bounds):
    """Where the camera stands for a tree: far enough that its height (with a margin) or its
    width fills the picture, raised to the middle of the crown and looking slightly down."""
    lo, hi = bounds["min"], bounds["max"]
    height = hi[1] - lo[1]
    width = max(hi[0] - lo[0], hi[2] - lo[2])
    half = math.tan(math.radians(FOV / 2))
    # The 16:9 picture is wider than tall: width fits at 16/9 of the height's distance.
    dist = max(height * 1.6 / (2 * half), width * 1.5 / (2 * half * 16 / 9))
    # Aimed a little below the middle, so the tree stands clear of the button row.
    centre_y = PLINTH + lo[1] + height * 0.42
    eye_y = centre_y + dist * math.sin(math.radians(PITCH))
    cx = index * SPACING + (lo[0] + hi[0]) / 2
    return {"name": SPECIES[index], "position": r3([cx, eye_y, -dist]),
            "rotation": [PITCH, 0, 0]}


def tree(index):
    name = SPECIES[index]
    return {
        "name": name,
        "active": index == 0,
        "position": [index * SPACING, PLINTH, 0],
        "components": [{"type": "Renderer", "model": "tree_" + name.lower()}],
    }


def plinth(index):
    return {
        "name": "Plinth" + str(index),
        "position": [index * SPACING, 0, 0],
        "components": [{"type": "Renderer", "shape": "cylinder", "color": "#8a8f99",
                        "size": [9, PLINTH, 9], "offset": [0, PLINTH / 2, 0]}],
    }


def rect(x, y, w, h):
    return {"type": "RectTransform", "position": [x, y, 0], "size": [w, h, 0]}


def label(text, w, h, size):
    return {"name": "Text", "components": [
        rect(0, 0, w, h), {"type": "Text", "text": text, "fontSize": size, "alignment": "center"}]}


def species_button(index):
    x = (1280 - (len(SPECIES) * BUTTON_W + (len(SPECIES) - 1) * BUTTON_GAP)) // 2
    x += index * (BUTTON_W + BUTTON_GAP)
    name = SPECIES[index]
    return {
        "name": name,
        "components": [rect(x, BUTTON_Y, BUTTON_W, BUTTON_H), {"type": "Image", "color": "#2f7a4a"},
                       {"type": "Button", "onClick": ["/Showcase:" + name]}],
        "children": [label(name, BUTTON_W, BUTTON_H, 17)],
    }


def canvas():
    return {
        "name": "Canvas",
        "components": [rect(0, 0, 1280, 720)],
        "children": [
            {"name": "Title", "components": [
                rect(340, 24, 600, 56),
                {"type": "Text", "text": "", "fontSize": 44, "alignment": "center"}]},
            {"name": "Hint", "components": [
                rect(340, 600, 600, 32),
                {"type": "Text", "text": "Drag the tree to turn it", "fontSize": 18,
                 "alignment": "center", "color": "#d8dee9"}]},
            {"name": "Back", "components": [
                rect(24, 24, 140, 52), {"type": "Image", "color": "#4b5566"},
                {"type": "Button", "onClick": ["/Showcase:Back"]}],
             "children": [label("Back", 140, 52, 22)]},
            {"name": "Species", "components": [rect(0, 0, 1280, 720)],
             "children": [species_button(i) for i in range(len(SPECIES))]},
        ],
    }


def scene():
    with open(os.path.join(ROOT, "content", "models", "manifest.json")) as f:
        models = json.load(f)["models"]
    views = [view_for(i, models["tree_" + s.lower()]) for i, s in enumerate(SPECIES)]
    return {
        "scene": "Showcase",
        "objects": [
            {"name": "SceneLook", "components": [{"type": "SceneLook", "skybox": "sky/day"}]},
            {"name": "Main Camera", "position": views[0]["position"],
             "rotation": views[0]["rotation"],
             "components": [{"type": "Camera", "fieldOfView": FOV, "clearColor": "#9cc3e6"}]},
            {"name": "Ground", "position": [SPACING * 5, 0, 0],
             "components": [{"type": "Renderer", "shape": "plane", "color": "#6f9a58",
                             "size": [SPACING * 14, 1, 160]}]},
            {"name": "Plinths", "children": [plinth(i) for i in range(len(SPECIES))]},
            {"name": "Models", "children": [tree(i) for i in range(len(SPECIES))]},
            {"name": "Views", "children": views},
            {"name": "Showcase", "components": [{
                "type": "Buttons",
                "models": ["/Models/" + s for s in SPECIES],
                "views": ["/Views/" + s for s in SPECIES],
                "camera": "/Main Camera",
                "title": "/Canvas/Title",
            }]},
            canvas(),
        ],
    }


def main():
    out = os.path.join(ROOT, "content", "scenes", "Showcase.json")
    text = json.dumps(scene(), indent=1) + "\n"
    if "--check" in sys.argv[1:]:
        try:
            with open(out) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print(os.path.relpath(out, ROOT), "is not what tools/gen_showcase_scene.py makes now")
            sys.exit(1)
        return
    with open(out, "w") as f:
        f.write(text)
    print("wrote", os.path.relpath(out, ROOT))


if __name__ == "__main__":
    main()
