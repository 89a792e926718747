// Player: the driven bus's reactions to the route's tagged trigger volumes: checkpoints, the
// pick-up and drop-off stops with their boarding and drop-off choreographies, gates, birds, the
// finish with its pay, and fail volumes. Every scene table it switches belongs to gamePlay and
// is reached through `game`.
#pragma once

#include "game/cockpit/music_list.h"
#include "game/level/game_play.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"
#include "platform/ui/ui.h"

namespace wf {

class Player : public Behaviour {
  public:
    static constexpr const char* kTypeName = "Player";

    // --- scene fields, in declaration order ---
    // The radio: its audio source is paused at the finish.
    Ref<MusicList> music;
    // Set when the scene's first frame starts; nothing reads it.
    static Ref<Player> Instance;
    Ref<gamePlay> game;
    Ref<Text> levelScore;            // no operation writes it
    Ref<Text> CPS;                   // the checkpoint score cpScori
    Ref<Text> checkP;                // no operation writes it
    Ref<Text> totalScore;            // no operation writes it
    Ref<Text> Comp_Level_Coins;      // after a finish: the saved "Total_Cash"
    Ref<Text> Coins;                 // after a finish: the saved "LevelCash"
    Table<SceneObject> Passengers;   // no operation reads it
    int lvl_score = 0;               // no operation reads or writes it
    int cpScori = 0;                 // 100 per checkpoint passed in this level
    Ref<SceneObject> AudioListener;  // no operation reads it

    static void describe(Describe<Player>& d);

    void start() override;
    // Every entry into a volume starts its own route-event sequence.
    void onTriggerEnter(Collider& other) override;

    // --- sequences (started on this Player) ---
    Sequence routeEvent(Ref<SceneObject> entered);
    Sequence completePanel();
    Sequence failPanel();
    Sequence pickPeople_L2();
    Sequence pickPeople_L3();
    Sequence pickPeople_L4();
    Sequence pickPeople_L5();

    // The per-level boarding plan: who boards at a level's main stop, the waits, the arrows.
    struct BoardingPlan {
        const char* name;
        double firstWait;    // after pickPersons[10]
        int firstPassenger;  // the level's ten, in index order from here
        double waits[10];    // after passengers 1..10
        int hideArrow;       // -1: none
        int showArrows[2];   // -1: none
    };
    static const BoardingPlan kBoarding[5];

  private:
    Sequence pickPeople_L1();
    Sequence pickPstop();
    Sequence dropP();
    Sequence boarding(const BoardingPlan& plan);

    void reachedDrop(SceneObject& e);

    // Step groups shared by the stops.
    void holdVehicle(SceneObject& e);
    void enterStopView(bool showStopMarker);
    void openDoors();
    void closeDoors();
    void drivingView();
    void giveControlBack();

    SceneObject& bus();  // players[VehicleSelection._index]
    void placeBus(int placement);
    void setOwnDrag(float drag);
    void stopActiveEngine();
};

}  // namespace wf
