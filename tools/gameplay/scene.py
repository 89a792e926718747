"""The whole gameplay scene: GamePlay.json and the five level files."""
import os

from .common import obj, comp, write, SCENES, GC
from .levels import level_file
from .buses import bus
from .audio_cams import cameras, sounds, sound_path, SOUNDS
from .hud import canvas, fix_panel_paths
from . import extras


def controller():
    panel_names = ["EngineStartPanel", "PausePanel", "FailPanel", "CompletePanel", "InfoPanel",
                   "DashboardPanel", "RadioPanel", "LoadingPanel", "InfoCompanion", "FinishPanel"]
    panels = ["/Canvas/Panels/" + n for n in panel_names] + ["/Canvas/Panels/MirrorLeft",
                                                              "/Canvas/Panels/MirrorRight"]
    # Panel 5, the one the dashboard's panel switch hides, is the instrument cluster, part of
    # the driving controls.
    panels[5] = "/Canvas/UIButtons/Dashboard/Cluster"
    return obj("GameController", comp(
        "gamePlay",
        Levels=["/Levels/Level%d" % (i + 1) for i in range(5)],
        players=["/Players/Bus%d" % v for v in range(4)],
        playerPositions=["/Levels/Level%d/StartPosition" % (i + 1) for i in range(5)],
        LevelCams=["/Cameras/LevelCam%d" % i for i in range(10)],
        Start_Texts=["/Canvas/Captions/StartText%d" % i for i in range(9)],
        ticketBG="/Canvas/TicketBG",
        screenfade="/Canvas/ScreenFade",
        skipBtn="/Canvas/SkipButton",
        rccCamera="/RccCamera",
        uiButtons="/Canvas/UIButtons",
        Routes=["/Levels/Level%d/Route" % (i + 1) for i in range(3)],
        panels=panels,
        gameplayAudios=[sound_path(i) for i in range(len(SOUNDS))],
        EngineAudio="/Audio/EngineStart",
        nightSkyMat="sky/night",
        noInternetPanel="/Canvas/NoInternetPanel",
        **extras.merged("controller_fields"),
    ), comp("SceneEvents", onStart=[GC + ":VehicleIndex"]), *extras.collect("controller_components"))


def gameplay_scene():
    return {
        "scene": "GamePlay",
        "objects": [
            obj("SceneLook", comp("SceneLook", skybox="sky/day", fog=True, fogMode="exponential",
                                  fogColor=[0.72, 0.78, 0.86, 1], fogDensity=0.004)),
            obj("Levels", children=[{"include": "gameplay/level%d.json" % i} for i in range(5)]),
            obj("Players", children=[bus(v) for v in range(4)]),
            obj("Playermanager", comp("Playermanager", players=["/Players/Bus%d" % v for v in range(4)])),
            # The rig's first children are the weather's camera objects; the camera comes after.
            obj("RccCamera", comp("ChaseCamera"), children=extras.collect("rig_children") + [
                extras.dressed("camera", "chase", obj("Camera", comp("Camera", depth=0, fieldOfView=60, farClip=600)))]),
            cameras(),
            sounds(),
            fix_panel_paths(canvas()),
            controller(),
        ] + extras.collect("scene_objects"),
    }


def write_all():
    for i in range(5):
        write(os.path.join(SCENES, "gameplay", "level%d.json" % i), level_file(i))
    write(os.path.join(SCENES, "GamePlay.json"), gameplay_scene())
    print("wrote", os.path.join(SCENES, "GamePlay.json"))
