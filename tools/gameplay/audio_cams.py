"""The level controller's fixed intro cameras and its table of sounds."""
from .common import obj, comp, CAPTIONS

CAM_SHOTS = [
    # (position, rotation) of the ten fixed cameras; 2 is the stop camera.
    ([12, 6, -60], [12, -120, 0]), ([-10, 4, -70], [8, 130, 0]), ([6, 5, 0], [15, -100, 0]),
    ([-40, 10, 20], [20, 120, 0]), ([20, 15, -60], [25, -40, 0]), ([-15, 5, -40], [10, 160, 0]),
    ([0, 30, 0], [70, 0, 0]), ([15, 4, 20], [5, -150, 0]), ([10, 8, -80], [15, -30, 0]),
    ([-12, 12, -50], [25, 150, 0]),
]


def cameras():
    from . import extras
    cams = []
    for i, (p, r) in enumerate(CAM_SHOTS):
        own = extras.collect("camera", i)
        cam = own[0] if own else obj("LevelCam%d" % i, comp("Camera", depth=2, fieldOfView=55),
                                     position=p, rotation=r, active=False)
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
