#!/usr/bin/env python3
"""Writes content/scenes/menu/backdrop.json: the lit street the main menu's panels float over
(a bus at a shelter with people waiting, shops and houses, trees, lamps, birds), and the menu's
sun and sky. The garage hides the street while it is shown (its EnableEvents in garage.json).

The menu camera stands at (0, 6.5, -18) looking along +z, 17 degrees down."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from models import scene as kit  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "scenes", "menu",
                   "backdrop.json")
ROAD_Z = 1.0  # the road's middle line runs along x here, filling the lower half of the view


def street():
    objs = [{"name": "Ground", "position": [0, -0.03, 20],
             "components": [{"type": "Renderer", "shape": "plane", "color": "#6f8a55", "size": [240, 1, 120]}]}]
    for k in range(-5, 6):
        objs.append(kit.place("Road%d" % (k + 5), "road_crossing" if k == 2 else "road_straight",
                              [k * 10, 0, ROAD_Z], yaw=90))
    # Shops and houses along the far pavement, fronts towards the road.
    row = [("shop_cafe", -20), ("house_terrace", -11), ("shop_bakery", -2.5), ("shop_books", 6),
           ("hotel", 18), ("apartment_block", 36), ("house_small", -32)]
    for name, x in row:
        d = kit.info(name)["depth"]
        objs.append(kit.place("Building_" + name, name, [x, 0.15, ROAD_Z + 7.25 + d / 2 + 0.3], yaw=180))
    for k, (tree, x, dz) in enumerate((("tree_oak", -26, 13), ("tree_maple", 12, 11.5), ("tree_birch", 27, 8),
                                       ("tree_pine", -40, 16), ("tree_sycamore", 46, 13), ("tree_elm", -14, -6.2),
                                       ("tree_birch", 16, -6.4))):
        objs.append(kit.place("Tree%d" % k, tree, [x, 0.15, ROAD_Z + dz], yaw=k * 47))
    for k, x in enumerate((-24, -8, 8, 24)):
        objs.append(kit.lit_lamp("Lamp%d" % k, "street_lamp", [x, 0.15, ROAD_Z - 4.6], yaw=0, lit=False))
    # The stop on the near pavement, a bus pulled in at it with its doors open.
    objs.append(kit.place("Shelter", "bus_shelter", [-3.5, 0.15, ROAD_Z - 5.9], yaw=0))
    objs.append(kit.place("StopSign", "bus_stop_sign", [1.5, 0.15, ROAD_Z - 4.9]))
    leaves, tracks = kit.door_leaves("bus_city")
    objs.append({"name": "Bus", "position": [-1.5, 0, ROAD_Z - 2], "rotation": [0, 90, 0],
                 "components": [kit.renderer("bus_city"),
                                {"type": "Animator", "defaultState": "Open"}] + tracks,
                 "children": leaves})
    objs.append(kit.place("Car0", "car_sedan_1", [14, 0, ROAD_Z + 2], yaw=-90))
    objs.append(kit.place("Car1", "car_hatch_0", [-18, 0, ROAD_Z + 2], yaw=-90))
    objs.append(kit.place("Bench", "bench", [-10, 0.15, ROAD_Z - 6.6]))
    people = [("passenger_woman", -4.5, -5.0, 0, "Idle"), ("passenger_man", -2.8, -4.4, 20, "Idle"),
              ("passenger_elder", -4.8, -6.6, 0, "Sit"), ("passenger_teen", 0.6, -4.0, 80, "Walk"),
              ("passenger_worker", -10.4, -6.55, 0, "Sit"), ("passenger_student", 5.0, -4.8, -70, "Idle")]
    for k, (model, x, dz, yaw, state) in enumerate(people):
        objs.append(kit.person("Person%d" % k, model, [x, 0.15, ROAD_Z + dz], yaw=yaw, state=state))
    for k, (model, x, y, dz) in enumerate((("bird_gull", -6, 7, 4), ("bird_pigeon", 3, 6, 3),
                                           ("bird_gull", 9, 8.5, 8))):
        objs.append(kit.bird("Bird%d" % k, model, [x, y, ROAD_Z + dz], yaw=90 + k * 30))
    return {"name": "Backdrop", "components": [{"type": "ActiveToggle"}], "children": objs}


def main():
    data = {"objects": [
        {"name": "MenuLook", "components": [
            {"type": "SceneLook", "skybox": "sky/day", "fog": True, "fogColor": [0.78, 0.8, 0.84, 1],
             "fogDensity": 0.006, "ambient": [0.45, 0.45, 0.5, 1]}]},
        {"name": "MenuSun", "rotation": [38, 35, 0],
         "components": [{"type": "Light", "color": [1, 0.9, 0.76, 1], "intensity": 1.1}]},
        street(),
    ]}
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
