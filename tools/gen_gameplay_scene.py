#!/usr/bin/env python3
"""Writes the gameplay scene: content/scenes/GamePlay.json and one file per level under
content/scenes/gameplay/. The builders live in tools/gameplay/, one module per concern
(levels, buses, HUD, route, cockpit, world, ads); extras.py says where each concern plugs in.

Run from anywhere: python3 tools/gen_gameplay_scene.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gameplay.scene import write_all  # noqa: E402

if __name__ == "__main__":
    write_all()
