// fuelGuage: the fuel gauge on the accelerator. Fuel burns while the pedal is held, two low-fuel
// warnings show a message, and an empty tank fails the level, brakes the bus and pauses all sound.
#pragma once

#include <string>

#include "game/level/game_play.h"
#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/ui/ui.h"

namespace wf {

class fuelGuage : public Behaviour, public PointerEvents {
  public:
    static constexpr const char* kTypeName = "fuelGuage";

    Ref<gamePlay> game;            // gives lowFuelMSG, panels and the bus
    Ref<Image> fuelGauge;          // fill amount = fuel, 1 full .. 0 empty
    float depletionRate = 0.005f;  // per second of game time while held: 200 s a tank
    bool isPointerDown = false;
    bool hasTriggeredLowFuel1 = false;  // the warning of the band 0.15..0.2 has fired
    bool hasTriggeredLowFuel2 = false;  // the warning of the band 0.05..0.08 has fired
    // On a desktop the throttle keys and the pad's trigger are the same pedal: fuel also burns
    // while this Input axis is above 0. Empty: only the pointer on the pedal burns.
    std::string throttleAxis;

    static void describe(Describe<fuelGuage>& d);

    void OnPointerDown() override { isPointerDown = true; }
    void OnPointerUp() override { isPointerDown = false; }
    void update() override;
    Sequence fill();  // shows the low-fuel message for 6 s

  private:
    void step();  // the frame's steps, in order
    bool burning();
    bool reported_ = false;
};

}  // namespace wf
