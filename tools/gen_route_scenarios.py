#!/usr/bin/env python3
"""Writes tests/e2e/route_level0..4.wfs: each level from a fresh store, driven by the autopilot
from the engine start to the finish, with every checkpoint, stop and the finish checked at the
game's own moments (one frame before and one after each). The scenarios follow the route's order
in tools/gameplay/route.py; run this again when that order changes.

Run from anywhere: python3 tools/gen_route_scenarios.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from gameplay import route  # noqa: E402

MAIN = {  # level: (first passenger, first wait, waits, arrows hidden, arrows shown)
    0: (0, 0, [0.5] * 9 + [16], [], [1]),
    1: (13, 1, [0.5] * 9 + [16], [], [5]),
    2: (23, 1, [0.5] * 9 + [16], [], [8]),
    3: (33, 1, [0.5] * 9 + [16], [13], [14]),
    4: (43, 1, [0.5, 0.5, 0.5, 0.5, 1, 0.5, 1.5, 0.5, 0.5, 16], [], [1, 11]),
}
DROP_ARROWS = {0: (2, 3), 1: (5, 6), 2: (8, 9), 3: (14, 15), 4: (11, 12)}
START_ARROW = {0: 0, 1: 4, 2: 7, 3: 13, 4: 10}
LEG = 300  # seconds the autopilot may take from one route event to the next (legs of up to 1 km)


class Timeline:
    """Checks at moments after a stop was reached, each one frame before and one after."""
    def __init__(self, out):
        self.out, self.now = out, 0

    def at(self, seconds, before, after, label):
        f = round(seconds * 60)
        self.out.append("# %s at %g s" % (label, seconds))
        if f - 1 - self.now > 0:
            self.out.append("frames %d" % (f - 1 - self.now))
        self.out += before
        self.out.append("frames 2")
        self.out += after
        self.now = f + 1


def anim(t, p, v):
    return "expect anim %s %s %s" % (t, p, "true" if v else "false")


def main_stop(out, L, bus):
    first, fw, waits, hide, show = MAIN[L]
    out += ["# The main stop: placed, held, the stop view.",
            "until gamePlay.LevelCams[2] visible %d" % LEG,
            "expect hidden gamePlay.uiButtons", "expect hidden gamePlay.rccCamera",
            "expect visible gamePlay.players[%d]/StopView" % bus,
            anim("gamePlay.LevelCams[2]", "playercam", True),
            "expect field gamePlay.players[%d]:Rigidbody.drag 10" % bus,
            "expect sound gamePlay.gameplayAudios[3] stopped"]
    for k in range(10):
        out.append("expect visible gamePlay.pickPersons[%d]" % (first + k))
    tl = Timeline(out)
    door = "gamePlay.openDoors[%d]" % bus
    tl.at(4, [anim(door, "DoorOpen", False)], [anim(door, "DoorOpen", True), anim(door, "DoorClose", False),
                                              "expect sound gamePlay.gameplayAudios[18] playing"], "doors open")
    if fw == 0:
        # Level 0: the "pick2" passenger and the first "pick" passenger on consecutive frames.
        out += ["# [10] and [0] on consecutive frames at 6 s", "frames %d" % (359 - tl.now),
                anim("gamePlay.pickPersons[10]", "pick2", False), "frames 1",
                anim("gamePlay.pickPersons[10]", "pick2", True), anim("gamePlay.pickPersons[0]", "pick", False),
                "frames 1", anim("gamePlay.pickPersons[0]", "pick", True)]
        tl.now = 361
        t = 6
    else:
        tl.at(6, [anim("gamePlay.pickPersons[10]", "pick2", False)], [anim("gamePlay.pickPersons[10]", "pick2", True)],
              "[10] sets off")
        t = 6 + fw
        tl.at(t, [anim("gamePlay.pickPersons[%d]" % first, "pick", False)],
              [anim("gamePlay.pickPersons[%d]" % first, "pick", True)], "[%d] sets off" % first)
    for k in range(1, 10):
        t += waits[k - 1]
        p = "gamePlay.pickPersons[%d]" % (first + k)
        tl.at(t, [anim(p, "pick", False)], [anim(p, "pick", True)], "[%d] sets off" % (first + k))
    t += waits[9]
    tl.at(t, [anim("gamePlay.pickPersons[11]", "pick", False)], [anim("gamePlay.pickPersons[11]", "pick", True)],
          "[11] sets off")
    t += 3
    tl.at(t, [anim(door, "DoorClose", False)], [anim(door, "DoorClose", True), anim(door, "DoorOpen", False)],
          "doors close")
    t += 3
    tl.at(t, ["expect hidden gamePlay.rccCamera"], ["expect visible gamePlay.rccCamera", "expect hidden gamePlay.LevelCams[2]",
                                                    "expect hidden gamePlay.players[%d]/StopView" % bus], "driving view")
    t += 0.5
    tl.at(t, ["expect hidden gamePlay.uiButtons"], ["expect visible gamePlay.uiButtons",
                                                    "expect field gamePlay.players[%d]:Rigidbody.drag 0.01" % bus],
          "control back")
    out.append("# every passenger went in at the door")
    for i in [10, 11] + list(range(first, first + 10)):
        out.append("expect hidden gamePlay.pickPersons[%d]" % i)
    t += 1
    before = ["expect hidden gamePlay.D_arrows[%d]" % a for a in show if not (L == 2 and a == 8)]
    after = ["expect hidden gamePlay.D_arrows[%d]" % a for a in hide]
    after += ["expect visible gamePlay.D_arrows[%d]" % a if not (L == 4 and a == 1) else
              "expect hidden gamePlay.D_arrows[1]" for a in show]
    tl.at(t, before, after, "the next leg's arrows")


def second_stop(out, bus):
    out += ["# The second stop: one passenger.", "until gamePlay.LevelCams[2] visible %d" % LEG,
            "expect hidden gamePlay.D_arrows[1]", "expect visible gamePlay.D_arrows[2]",
            "expect hidden gamePlay.uiButtons", "expect visible gamePlay.players[%d]/StopView" % bus,
            "expect sound gamePlay.gameplayAudios[3] stopped",  # since the main stop
            # the gate and the birds came before it
            anim("gamePlay.T_gates[0]", "gate", True), anim("gamePlay.T_gates[1]", "gate", False)]
    tl = Timeline(out)
    door = "gamePlay.openDoors[%d]" % bus
    tl.at(4, [anim(door, "DoorOpen", False)], [anim(door, "DoorOpen", True)], "doors open")
    tl.at(6, [anim("gamePlay.pickPersons[12]", "pick2", False)], [anim("gamePlay.pickPersons[12]", "pick2", True)],
          "[12] sets off")
    tl.at(16, [anim(door, "DoorClose", False)], [anim(door, "DoorClose", True)], "doors close")
    tl.at(19.5, ["expect hidden gamePlay.uiButtons"], ["expect visible gamePlay.uiButtons",
                                                       "expect hidden gamePlay.pickPersons[12]"], "control back")


def drop_stop(out, L, bus):
    hide, show = DROP_ARROWS[L]
    out += ["# The drop-off: the completion object, the arrows, the seated give way to the leaving.",
            "until gamePlay.LevelCams[2] visible %d" % LEG,
            "expect visible gamePlay.Comple_P[%d]" % L,
            "expect hidden gamePlay.D_arrows[%d]" % hide, "expect visible gamePlay.D_arrows[%d]" % show,
            "expect hidden gamePlay.sitParent", "expect visible gamePlay.dropParent",
            "expect hidden gamePlay.uiButtons",
            ("expect visible" if L == 0 else "expect hidden") + " gamePlay.players[%d]/StopView" % bus]
    if L == 0:
        out.append(anim("gamePlay.T_gates[1]", "gate", True))
    tl = Timeline(out)
    door = "gamePlay.openDoors[%d]" % bus
    tl.at(2, [anim(door, "DoorOpen", False)], [anim(door, "DoorOpen", True)], "doors open")
    t = 2.5
    waits = [1, 0.5, 1, 0.5, 1, 0.5, 1, 0.5, 1]
    for k in range(10):
        p = "gamePlay.dropPassengers[%d]" % k
        tl.at(t, [anim(p, "drop", False)], [anim(p, "drop", True)], "leaving passenger %d" % k)
        if k < 9:
            t += waits[k]
    tl.at(17.5, [anim(door, "DoorClose", False)], [anim(door, "DoorClose", True)], "doors close")
    tl.at(20, ["expect hidden gamePlay.uiButtons"], ["expect visible gamePlay.uiButtons",
                                                     "expect hidden gamePlay.players[%d]/StopView" % bus],
          "control back")


def checkpoint(out, L, n):
    cp = "/Levels/Level%d/RouteEvents/Checkpoint%d" % (L + 1, n)
    out += ["# Checkpoint %d" % (n + 1), "until %s/After visible %d" % (cp, LEG), "expect hidden %s/Before" % cp,
            "expect sound gamePlay.gameplayAudios[13] playing", "frames 118", "expect visible " + cp,
            "expect text Player.CPS \"%d\"" % (100 * n), "frames 2", "expect hidden " + cp,
            "expect text Player.CPS \"%d\"" % (100 * (n + 1)), "expect pref Checkpoint %d" % (100 * n)]


def finish(out, L, bus, cash):
    out += ["# The finish.", "until gamePlay.panels[9] visible %d" % LEG,
            "expect pref Levels%d 1" % L,
            ("expect nopref Total_Cash" if cash == 500 else "expect pref Total_Cash %d" % (cash - 500)),
            "expect hidden gamePlay.uiButtons", "expect sound gamePlay.gameplayAudios[17] playing",
            "expect visible gamePlay.players[%d]/FinishLights" % bus,
            "expect visible gamePlay.players[%d]/FinishFlagLeft" % bus,
            "expect visible gamePlay.players[%d]/FinishFlagRight" % bus,
            "expect hidden gamePlay.CompleteParking[%d]" % L,
            "expect field gamePlay.players[%d]:Rigidbody.drag 10" % bus,
            "expect field gamePlay.players[%d]:Vehicle.engineOn true" % bus]
    tl = Timeline(out)
    tl.at(7, ["expect hidden gamePlay.panels[7]", "expect visible gamePlay.panels[9]"],
          ["expect visible gamePlay.panels[7]", "expect hidden gamePlay.panels[9]",
           "expect pref Total_Cash %d" % cash, "expect pref LevelCash 500",
           "expect text Player.Comp_Level_Coins \"%d\"" % cash, "expect text Player.Coins \"500\"",
           "expect field gamePlay.players[%d]:Vehicle.engineOn false" % bus,
           "expect sound gamePlay.gameplayAudios[0] stopped"], "pay, loading panel, engine off")
    tl.at(12, ["expect hidden gamePlay.panels[3]"], ["expect visible gamePlay.panels[3]",
                                                      "expect hidden gamePlay.panels[7]"], "level-complete panel")


def level_run(out, L, bus, cash):
    out += ["frames 1", "call gamePlay.Skip", "click /Canvas/Panels/EngineStartPanel/StartEngine",
            "until gamePlay.panels[4] visible 2", "click /Canvas/Panels/InfoPanel/Ok",
            "expect visible gamePlay.D_arrows[%d]" % START_ARROW[L], "expect text Player.CPS \"0\"",
            "drive autopilot"]
    n = 0
    for tag, s in route.events(L):
        if tag == "cps":
            checkpoint(out, L, n)
            n += 1
        elif tag == "Pick":
            main_stop(out, L, bus)
        elif tag == "Pick2":
            second_stop(out, bus)
        elif tag == "Drop":
            drop_stop(out, L, bus)
        elif tag == "complete":
            finish(out, L, bus, cash)


def main():
    for L in range(5):
        out = ["# args: --scene GamePlay --level %d" % L,
               "# Level %d from a fresh store, driven by the autopilot from the engine start to the finish:" % (L + 1),
               "# each checkpoint, stop and the finish with their objects, sounds, animation parameters,",
               "# saved keys and waits, each checked one frame before and one frame after its moment.",
               "# Written by tools/gen_route_scenarios.py from the route's order.",
               "expect scene GamePlay"]
        level_run(out, L, 0, 500)
        if L == 0:
            out += ["# A second finish of the same level adds 500 more.", "drive off", "call gamePlay.gameRestart",
                    "until gamePlay.skipBtn visible 7"]
            level_run(out, L, 0, 1000)
        out.append("drive off")
        path = os.path.join(HERE, "..", "tests", "e2e", "route_level%d.wfs" % L)
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
