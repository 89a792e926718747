// gamePlay: the gameplay scene's level controller: level set-up, the five intros, engine start,
// pause, restart, next level, return home and the intro skip. It also holds the scene's object
// tables that the route, cockpit and weather components reach through it.
#pragma once

#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"

namespace wf {

class gamePlay : public Behaviour {
public:
    static constexpr const char* kTypeName = "gamePlay";

    // --- process state ---
    // The controller of the gameplay scene started most recently; reads as absent once that
    // scene is gone, so a late reward reaches nothing.
    static Ref<gamePlay> gameInstance;
    static inline bool ret = false;  // the last level has been left for the menu

    // --- level start and intro (filled in the scene) ---
    Table<SceneObject> Levels;           // one root per level, by MainMenu.levelNo
    Table<SceneObject> players;          // the buses, by VehicleSelection._index
    Table<SceneObject> playerPositions;  // start placement per level
    Table<SceneObject> LevelCams;        // 0,1 level 0; 2 stop camera; 3 level 1; 4-7 level 2; 8; 9
    Table<SceneObject> Start_Texts;      // captions: 0,1 level 0; 2; 3-5 level 2; 8 level 3; 6 level 4
    Ref<SceneObject> ticketBG;           // backdrop behind every caption
    Ref<SceneObject> screenfade;
    Ref<SceneObject> skipBtn;
    Ref<SceneObject> rccCamera;          // the chase camera rig
    Ref<SceneObject> uiButtons;          // the driving controls
    Table<SceneObject> Routes;           // route guidance of levels 0..2
    Table<SceneObject> panels;           // see the panel indexes below
    Table<AudioSource> gameplayAudios;   // see the sound indexes below
    Ref<AudioSource> EngineAudio;
    std::string nightSkyMat = "sky/night";
    Ref<SceneObject> noInternetPanel;

    // --- route tables (users in game/route/) ---
    // Declared in describeRoute (game/route/game_play_route.cpp).
    Table<SceneObject> pickPositions;   // bus placements: 0,1 level 0's two stops; 2..5 levels 1..4
    Table<SceneObject> pickPersons;     // waiting passengers (see Player's boarding plans)
    Table<SceneObject> dropPassengers;  // the ten who leave at every level's drop-off
    Table<SceneObject> openDoors;       // per bus: the door with "DoorOpen"
    Table<SceneObject> closeDoors;      // per bus: the door with "DoorClose"
    Table<SceneObject> CompleteParking;  // hidden at the finish
    Table<SceneObject> Comple_P;         // per level: shown when its drop-off begins
    Table<SceneObject> D_arrows;         // the route's direction arrows
    Table<SceneObject> T_gates;          // gates with the animation parameter "gate"
    Table<SceneObject> goats;            // not used by any operation
    Table<SceneObject> parrots;          // six birds, path movers off until "pat"
    Ref<SceneObject> sitParent;          // the passengers seated in the bus
    Ref<SceneObject> dropParent;         // the passengers who walk out at the drop-off
    Ref<SceneObject> raceBtnSprite;      // driving overlay hidden at the end of every stop
    // A drop-off of the controller's own; nothing in the game starts it.
    Sequence dropP();

    // --- cockpit: dashboard toggles and indicators (game/cockpit/) ---
    // Declared in describeCockpit (game/cockpit/game_play_dashboard.cpp).

    // --- weather (users in game/world/), declared in describeWorld ---
    Ref<SceneObject> directionlight;  // the scene's sun, switched by the weathers

    // Panel indexes.
    static constexpr int kEngineStartPanel = 0, kPausePanel = 1, kFailPanel = 2,
                         kCompletePanel = 3, kInfoPanel = 4, kLoadingPanel = 7, kInfoCompanion = 8, kFinishPanel = 9;
    static constexpr int kStopCamera = 2;  // LevelCams entry of the stop view
    // Sound indexes.
    static constexpr int kLevelMusic = 0, kRouteSound = 3, kCheckpointSound = 13,
                         kFinishMusic = 17, kDoorSound = 18;

    // --- handlers ---
    void rccCamComponets();
    void startEngine();
    void ok();
    void VehicleIndex();
    void Rain();
    void pauseBtn();
    void resume();
    void restartBtn();
    void gameRestart();
    void home();
    void NextLevel();
    void skippi();
    void Skip();

    // --- sequences ---
    Sequence Level1();
    Sequence Level2();
    Sequence Level3();
    Sequence Level4();
    Sequence Level5();
    Sequence engineStart();
    Sequence Pausegame();
    Sequence Restartgame();
    Sequence Returnhome();
    Sequence Next();

    void start() override;  // the scene's first frame

    static void describe(Describe<gamePlay>& d);
    static void describeRoute(Describe<gamePlay>& d);    // route tables and handlers
    static void describeCockpit(Describe<gamePlay>& d);  // dashboard tables and handlers
    static void describeWorld(Describe<gamePlay>& d);    // weather tables

private:
    void show(SceneObject& o) { o.setActive(true); }
    void hide(SceneObject& o) { o.setActive(false); }
    void caption(int i, bool on);
    // The intros of one shot: a lead-in, one caption with its voice, a fade to the engine start.
    Sequence oneShotIntro(double lead, int text, int voice, double hold, int camera, double fadeIn,
                          double fadeOut);
    void setBusDrag(float drag);
};

}  // namespace wf
