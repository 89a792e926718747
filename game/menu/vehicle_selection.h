// VehicleSelection: the garage. Browse the buses with two arrows, see owned or price, buy with
// the money balance "sco". Its static `_index` is process state: the browsed bus, which also
// picks gamePlay.players in the gameplay scene.
#pragma once

#include <vector>

#include "game/menu/main_menu.h"
#include "platform/audio/audio.h"
#include "platform/core/behaviour.h"
#include "platform/ui/ui.h"

namespace wf {

class VehicleSelection : public Behaviour {
  public:
    static constexpr const char* kTypeName = "VehicleSelection";

    Ref<AudioSource> purchase;      // a purchase went through
    Ref<AudioSource> notpurchased;  // the balance is too small
    Ref<MainMenu> Main;             // the menu; no operation uses it
    Table<SceneObject> Vehicle;     // one display model per bus; its size is the bus count
    Table<SceneObject> Panel;       // 0: not enough money, 1: purchase done
    std::vector<int> VehiclePrice;  // per bus; entry 0 is never shown (bus 0 is owned)
    Ref<SceneObject> selectButton;  // shown only for an owned bus
    Ref<SceneObject> BtnRight, BtnLeft;
    Ref<SceneObject> buyButton;
    Ref<SceneObject> lockImage;
    Ref<Text> totalCoins;  // the balance, no currency mark
    Ref<Text> price;       // "Owned" or the price followed by "$"

    static inline int _index = 0;  // the browsed bus, 0..n-1

    static void describe(Describe<VehicleSelection>& d);

    void Left();   // one bus down, clamped at 0
    void Right();  // one bus up, clamped at n-1
    void Buy();    // buys the browsed bus when the balance covers it
    void Ok();     // closes both panels
    // Leaving the garage: a bus not owned is not kept, the one browsed when it opened is.
    void Back();
    void SelectVehicle() {}  // the scene's own wiring moves on
    void SetVehicle();       // refreshes the display for `_index`
    void DisableAllVehicles();
    Sequence hidenotpurchase();  // hides the not-enough-money panel after 3 s

    void start() override;
    void onEnable() override;  // every opening shows `_index` with its arrows

  private:
    void setArrows();
    int openedOn_ = 0;
    int priceOf(int index) const;
};

}  // namespace wf
