"""The level controller's fixed intro cameras and its table of sounds."""
import math

from .common import obj, comp, CAPTIONS

# The intro shots, placed from each level's start: (level, (right, up, ahead) metres from the
# start in the bus's frame, and what the shot looks at: metres along the drive path from the
# start and the height above the road there). 0 is the bus itself; further on the route ahead.
# Which camera belongs to which intro: the controller's sequences (LevelCams 0,1 level 0; 3 level
# 1; 4-7 level 2; 8 level 3; 9 level 4). 2 is the stop camera (route.py).
INTRO_SHOTS = {
    0: (0, (-5, 6.5, -17), (40, 0)),     # behind the bus, up the street to the first crossing
    1: (0, (-6, 3, 17), (0, 1.6)),       # the bus head on, the town behind it
    3: (1, (-5, 7, -19), (45, 0)),       # out of the depot yard, the avenue ahead
    4: (2, (-6, 2.5, 13), (0, 1.6)),     # the bus by the quay, close
    5: (2, (-14, 4.5, 4), (2, 1.2)),     # from across the road, the quay behind the bus
    6: (2, (-4, 12, -30), (40, 0)),      # high behind: the quay road ahead
    7: (2, (-1.5, 3.5, -14), (30, 0.5)),  # behind the bus, low, before it sets off
    8: (3, (-5, 5.5, -16), (45, 0)),     # the lit avenue ahead at night
    9: (4, (-7, 7, -24), (60, 0)),       # up the valley towards the pass
}
CAMERAS = 10


def shot(i):
    """(position, rotation) of fixed camera i, framing its level's start and the route ahead."""
    from .levels import start_pose, BUS_Y  # late: the levels load every concern, this module too
    from .route import path_of
    level, (right, up, ahead), (s, lift) = INTRO_SHOTS[i]
    (x, y, z), yaw = start_pose(level)
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    road = y - BUS_Y
    eye = [x + fz * right + fx * ahead, road + up, z - fx * right + fz * ahead]
    path = path_of(level)
    tx, tz, _ = path.at(s)
    target = [tx, path.height(s) + lift, tz]
    dx, dy, dz = (target[k] - eye[k] for k in range(3))
    look_yaw = math.degrees(math.atan2(dx, dz))
    look_pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))  # positive looks down
    return [round(v, 2) for v in eye], [round(look_pitch, 2), round(look_yaw, 2), 0]


def cameras():
    from . import extras
    cams = []
    for i in range(CAMERAS):
        own = extras.collect("camera", i)
        if own:
            cam = own[0]
        else:
            p, r = shot(i)
            cam = obj("LevelCam%d" % i, comp("Camera", depth=2, fieldOfView=55), position=p, rotation=r,
                      active=False)
        cams.append(extras.dressed("camera", "LevelCam%d" % i, cam))
    return obj("Cameras", children=cams)


SOUNDS = [
    ("LevelMusic", "music_level.wav", True), ("Horn", "horn.wav", False),
    ("AirCon", "aircon.wav", True), ("RouteSound", "route.wav", True),
    ("Brake", "brake.wav", False), ("Microphone", "mic.wav", False),
    ("VoiceL0A", "voice_l0_a.wav", False), ("VoiceL0B", "voice_l0_b.wav", False),
    ("VoiceL1", "voice_l1.wav", False), ("VoiceL2A", "voice_l2_a.wav", False),
    ("VoiceL2B", "voice_l2_b.wav", False), ("VoiceL2C", "voice_l2_c.wav", False),
    ("Unused12", "silence.wav", False), ("Checkpoint", "checkpoint.wav", False),
    ("VoiceL4", "voice_l4.wav", False), ("Unused15", "silence.wav", False),
    ("VoiceL3", "voice_l3.wav", False), ("FinishMusic", "music_finish.wav", False),
    ("Door", "door.wav", False), ("IdleHum", "idle_hum.wav", True), ("IdleHum2", "idle_hum.wav", True),
]


def sounds():
    # Voices carry their words, so that any screen can caption them.
    kids = [obj("Sound%02d_%s" % (i, n), comp("AudioSource", clip="sounds/" + f, loop=loop,
                                              **({"subtitle": CAPTIONS[f[:-4]]} if f[:-4] in CAPTIONS else {})))
            for i, (n, f, loop) in enumerate(SOUNDS)]
    kids.append(obj("EngineStart", comp("AudioSource", clip="sounds/engine_start.wav")))
    return obj("Audio", children=kids)


def sound_path(i):
    return "/Audio/Sound%02d_%s" % (i, SOUNDS[i][0])
