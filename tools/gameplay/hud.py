"""The gameplay canvas: captions, panels, the driving controls."""
import json

from .common import obj, comp, rect, image, text, button, CAPTIONS, GC
from . import extras

CAPTION_TEXT = [CAPTIONS["voice_l0_a"], CAPTIONS["voice_l0_b"], CAPTIONS["voice_l1"],
                CAPTIONS["voice_l2_a"], CAPTIONS["voice_l2_b"], CAPTIONS["voice_l2_c"],
                CAPTIONS["voice_l4"], "", CAPTIONS["voice_l3"]]


def panel(name, title, *controls, active=False, color=[0.05, 0.08, 0.14, 0.88], x=340, y=160, w=600, h=400):
    kids = [obj("Title", rect(0, 20, w, 50), text(title, 34))] + list(controls)
    kids += extras.collect("panel_children", name)
    return obj(name, rect(x, y, w, h), image(color), comp("ActiveToggle"),
               *extras.collect("panel_components", name), children=kids, active=active)


def hide_self(path):
    return path + ":hide"


def canvas():
    P = "/Canvas/"
    panels = [
        panel("EngineStartPanel", "Ready to drive",
              button("StartEngine", 200, 280, 200, 70, "Start engine", GC + ":startEngine")),
        panel("PausePanel", "Paused",
              button("Resume", 40, 300, 160, 60, "Resume", GC + ":resume", hide_self(P + "PausePanel"),
                     cancel=True),
              button("Restart", 220, 300, 160, 60, "Restart", GC + ":restartBtn"),
              button("Home", 400, 300, 160, 60, "Menu", GC + ":home")),
        panel("FailPanel", "Level failed",
              button("Restart", 60, 300, 220, 60, "Try again", GC + ":gameRestart"),
              button("Home", 320, 300, 220, 60, "Menu", GC + ":home"), color=[0.3, 0.05, 0.05, 0.9]),
        panel("CompletePanel", "Level complete!",
              obj("Cash", rect(0, 120, 600, 40), text("", 28)),
              obj("TotalCash", rect(0, 170, 600, 40), text("", 24)),
              button("Next", 60, 300, 220, 60, "Next level", GC + ":NextLevel"),
              button("Home", 320, 300, 220, 60, "Menu", GC + ":home"), color=[0.05, 0.25, 0.1, 0.9]),
        panel("InfoPanel", "Your route",
              obj("Body", rect(30, 90, 540, 160), text("Drive through the checkpoints, pick up the "
                                                      "passengers at the stop and bring them to the "
                                                      "station.", 24)),
              button("Ok", 200, 300, 200, 60, "OK", GC + ":ok")),
        panel("RadioPanel", "Radio", x=850, y=170, w=320, h=230),
        obj("LoadingPanel", rect(0, 0, 1280, 720), image([0.03, 0.04, 0.08, 1]),
            comp("LoadingBar", fill=P + "LoadingPanel/Bar/Fill", label=P + "LoadingPanel/Label",
                 leadSeconds=5, leadShare=0.9),
            *extras.collect("panel_components", "LoadingPanel"),
            children=[obj("Title", rect(0, 260, 1280, 60), text("Wayfare", 48)),
                      obj("Bar", rect(340, 400, 600, 24), image([0.2, 0.2, 0.25, 1]),
                          children=[obj("Fill", rect(0, 0, 600, 24),
                                        comp("Image", color="#ffd23f", fillAmount=0, fillMethod="horizontal"))]),
                      obj("Label", rect(340, 440, 600, 40), text("Loading 0%", 22))],
            active=False),
        panel("InfoCompanion", "", x=340, y=570, w=600, h=40, color=[0, 0, 0, 0.5]),
        panel("FinishPanel", "Finish!", color=[0.1, 0.3, 0.1, 0.85], y=80, h=160),
        obj("MirrorLeft", rect(20, 20, 260, 140), image([0.1, 0.1, 0.1, 1]), active=False),
        obj("MirrorRight", rect(900, 20, 260, 140), image([0.1, 0.1, 0.1, 1]), active=False),
    ]
    # A fail leaves the loading panel up under the fail panel: draw the fail panel last, so its
    # buttons can be tapped.
    panels.append(panels.pop(2))
    captions = [extras.dressed("caption", i, obj("StartText%d" % i, rect(140, 560, 1000, 120), text(t, 26),
                                                  active=False))
                for i, t in enumerate(CAPTION_TEXT)]
    ui_buttons = driving_controls()
    return obj("Canvas", rect(0, 0, 1280, 720), children=[
        # The intros' fade: drawn first, so the captions are always above it, and a dip to black
        # and back each time it is shown, so the screen is never black for longer than one dip
        # however long the intro keeps it shown.
        obj("ScreenFade", rect(0, 0, 1280, 720), image([0, 0, 0, 1]),
            comp("FadeOnShow", fadeIn=0.9, hold=0, fadeOut=0.9), active=False),
        obj("TicketBG", rect(120, 550, 1040, 140), image([0, 0, 0, 0.6]), active=False),
        obj("Captions", children=captions),
        ui_buttons,
    ] + extras.collect("hud_objects") + [
        obj("Panels", children=panels),
        button("SkipButton", 1120, 640, 140, 60, "Skip intro", GC + ":skippi", color="#444444"),
        obj("NoInternetPanel", rect(390, 260, 500, 200), image([0.15, 0.15, 0.18, 0.95]),
            comp("ActiveToggle"),
            children=[obj("Message", rect(0, 30, 500, 80), text("No internet connection", 28)),
                      button("Close", 170, 120, 160, 56, "OK", hide_self(P + "NoInternetPanel"),
                             cancel=True)],
            active=False),
    ] + extras.collect("canvas_objects"))


def held_control(name, x, y, w, h, label, color, *components):
    # Pressed and held with the pointer; no tap action, the VehicleControls read it.
    return obj(name, rect(x, y, w, h), image(color), comp("Button", focusable=False), *components,
               children=[obj("Label", rect(0, 0, w, h), text(label, 24))])


def driving_controls():
    # Above the dashboard strip (y 620..720), which would take the pointer otherwise.
    U = "/Canvas/UIButtons/"
    return obj("UIButtons", rect(0, 0, 1280, 720),
               comp("VehicleControls", accelerate=U + "Accelerate", brake=U + "Brake",
                    handbrake=U + "Handbrake", left=U + "TouchSteer/Left",
                    right=U + "TouchSteer/Right", wheel=U + "WheelSteer/Wheel",
                    touchGroup=U + "TouchSteer", wheelGroup=U + "WheelSteer", engineKey=False),
               children=[
                   button("Pause", 1180, 56, 80, 60, "II", GC + ":pauseBtn", focusable=False),  # below the top-right banner
                   held_control("Accelerate", 1140, 410, 120, 200, "Drive", [0.13, 0.45, 0.2, 0.85],
                                *extras.collect("accelerator_components")),
                   held_control("Brake", 1010, 450, 115, 160, "Brake", [0.7, 0.2, 0.2, 0.85]),
                   held_control("Handbrake", 880, 530, 115, 80, "Handbrake", [0.35, 0.35, 0.4, 0.85]),
                   obj("TouchSteer", children=[
                       held_control("Left", 30, 480, 130, 130, "<", [0.15, 0.35, 0.7, 0.8]),
                       held_control("Right", 180, 480, 130, 130, ">", [0.15, 0.35, 0.7, 0.8]),
                   ]),
                   obj("WheelSteer", children=[
                       obj("Wheel", rect(30, 490, 320, 120), image([0.1, 0.1, 0.12, 0.6]),
                           comp("SteeringWheel", returnSpeed=2.5, focusable=False)),
                   ], active=False),
               ] + extras.collect("ui_button_objects"), active=False)


def fix_panel_paths(c):
    # Panels live under /Canvas/Panels; the hide bindings and the bar paths say so.
    s = json.dumps(c)
    s = s.replace('"/Canvas/PausePanel', '"/Canvas/Panels/PausePanel')
    s = s.replace('"/Canvas/LoadingPanel', '"/Canvas/Panels/LoadingPanel')
    return json.loads(s)
