// gamePlay: the gameplay scene's level controller: level set-up, the five intros, engine start,
// pause, restart, next level, return home and the intro skip. It also holds the scene's object
// tables that the route, cockpit and weather components reach through it.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
    Table<SceneObject> Start_Texts;  // captions: 0,1 level 0; 2; 3-5 level 2; 8 level 3; 6 level 4
    Ref<SceneObject> ticketBG;       // backdrop behind every caption
    Ref<SceneObject> screenfade;
    Ref<SceneObject> skipBtn;
    Ref<SceneObject> rccCamera;         // the chase camera rig
    Ref<SceneObject> uiButtons;         // the driving controls
    Table<SceneObject> Routes;          // route guidance of levels 0..2
    Table<SceneObject> panels;          // see the panel indexes below
    Table<AudioSource> gameplayAudios;  // see the sound indexes below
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
    // Press counters, one per button: 0 when the level opens, 1 after a state-1 press.
    int restartI = 0, engI = 0, camI = 0, driveI = 0, revI = 0, contI = 0, hlIndex = 0, muIndex = 0,
        hornIndex = 0, wiperIndex = 0, infoIndex = 0, acI = 0, smIndex = 0, mdIndex = 0, radioI = 0,
        seatI = 0, dblI = 0, lindI = 0, RindI = 0, handI = 0, raceI = 0, braI = 0, ligI = 0,
        micI = 0;
    // Icon pairs (sprite content paths): element 0 the off icon, element 1 the on icon.
    using SpritePair = std::vector<std::string>;
    SpritePair restartS, engS, camS, driveS, revS, hlSprite, muSprite, hornSprite, wiperimage,
        infoSprite, acS, smSprite, mdragS, radioS, seatS, dblS, lindS, RindS, handS, raceS, braS,
        ligS, micS;
    Table<SceneObject> TransperentUi;  // the dashboard buttons, see the indexes below
    Ref<SceneObject> wiperBtn;
    // Per-bus effects, by VehicleSelection._index in the order of players.
    Table<SceneObject> hlights, wiper, sideMirrors, playerLights, dblIndicators;
    Table<SceneObject> driverViews;  // the driver's-seat camera of each bus (camera button)
    // The view the camera button shows: kChaseView, kNearChaseView or kSeatView, in the order
    // its presses go round.
    int camView = 0;
    static constexpr int kChaseView = 0, kNearChaseView = 1, kSeatView = 2, kViews = 3;
    // Fuel (fuelGuage): the low-fuel message and the bus the empty tank brakes.
    Ref<SceneObject> lowFuelMSG;
    Ref<SceneObject> mainPlayer;
    // Declared for the scene's sake; nothing reads or writes them.
    int state = 0, weaI = 0, pauseI = 0, doorI = 0, LeftI = 0, rightI = 0;
    SpritePair uiSprite, weatherS, pauseS, doorS, leftS, rightS;
    Ref<SceneObject> Left, Right, Lefton, Righton, steering, Musicbg, rccUiBtns;
    Table<SceneObject> brakeLights;

    // TransperentUi indexes.
    static constexpr int kRestartIcon = 0, kEngineIcon = 1, kCameraIcon = 3, kDriveIcon = 5,
                         kReverseIcon = 6, kHeadlightIcon = 8, kMusicIcon = 9, kHazardIcon = 10,
                         kHornIcon = 11, kInfoIcon = 13, kAcIcon = 14, kMirrorIcon = 15,
                         kPanelSwitchIcon = 16, kRadioIcon = 17, kSeatIcon = 20, kLeftIcon = 24,
                         kRightIcon = 25, kRaceIcon = 26, kBrakeIcon = 27, kHandbrakeIcon = 28,
                         kLightsIcon = 30, kMicIcon = 31;

    // --- weather (users in game/world/), declared in describeWorld ---
    Ref<SceneObject> directionlight;  // the scene's sun, switched by the weathers

    // Panel indexes.
    static constexpr int kEngineStartPanel = 0, kPausePanel = 1, kFailPanel = 2, kCompletePanel = 3,
                         kInfoPanel = 4, kSwitchPanel = 5, kRadioPanel = 6, kLoadingPanel = 7,
                         kInfoCompanion = 8, kFinishPanel = 9, kMirrorLeftPanel = 10,
                         kMirrorRightPanel = 11;
    static constexpr int kStopCamera = 2;  // LevelCams entry of the stop view
    // Sound indexes.
    static constexpr int kLevelMusic = 0, kHorn = 1, kAirCon = 2, kRouteSound = 3, kBrakeSound = 4,
                         kMicSound = 5, kCheckpointSound = 13, kFinishMusic = 17, kDoorSound = 18;

    // --- handlers ---
    void rccCamComponets();
    void startEngine();
    void ok();
    void VehicleIndex();
    void Rain();
    void pauseBtn();
    // The window lost the focus or was minimised (the app-pause path, as ads hear it): a level
    // being driven pauses as its pause button would; the player resumes from the pause panel.
    void onApplicationPause(bool paused) override;
    void resume();
    void restartBtn();
    void gameRestart();
    void home();
    void NextLevel();
    void skippi();
    void Skip();

    // --- dashboard (game/cockpit/) ---
    void restartBtnT();
    void engBtnT();
    void camBtn();
    void driveBtn();
    void revBtn();
    void contBtn();
    void headlights();
    void musicbtn();
    void hornBtn();
    void wiperOn();
    void infobtn();
    void acBtn();
    void smirrorBtn();
    void mdragBtn();
    void radioBtn();
    void seatBtn();
    void dblIndBtn();
    void lindBtn();
    void RindBtn();
    void handbrakeBtn();
    void raceBtn();
    void brakeBtn();
    void PlightBtn();
    void MicBtn();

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
    Sequence horn();  // the horn icon goes back to off 1 s after a press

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

    // The dashboard's toggle step: counts the press, then runs the actions of the state it
    // gives (1 or 0) inside the catch-all block every dashboard button has. A failure skips the
    // rest of that press and leaves one log line naming the button.
    void toggle(const char* handler, int& counter, const std::function<void(bool on)>& actions);
    void icon(int button, const SpritePair& pair, int which, const char* pairName);
    void iconOn(SceneObject& button, const SpritePair& pair, int which, const char* pairName);
    SceneObject& bus(Table<SceneObject>& perBus);  // this table's entry for the driven bus
    SceneObject& lamp(int side);                   // 0 left, 1 right of the driven bus
};

}  // namespace wf
