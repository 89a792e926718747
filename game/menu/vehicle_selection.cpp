// The garage: browsing, prices and purchases.
#include "game/menu/vehicle_selection.h"

#include <string>

#include "game/level/saved_keys.h"
#include "game/menu/main_menu.h"
#include "game/menu/money.h"
#include "platform/core/engine.h"
#include "platform/store/pref_store.h"

namespace wf {

// Shows one bus model at a time, the one at the static _index, and lets the player step through
// the buses, buy one and leave. Left, Right, Buy and Back change _index or the saved keys and then
// end in SetVehicle, which rebuilds the display from both. Ownership is a saved 1 under the bus's
// key, except for bus 0, which counts as owned without one. onEnable notes the bus shown at
// opening so that Back can return to it.
void VehicleSelection::describe(Describe<VehicleSelection>& d) {
    d.field("purchase", &VehicleSelection::purchase)
        .field("notpurchased", &VehicleSelection::notpurchased)
        .field("Main", &VehicleSelection::Main)
        .field("Vehicle", &VehicleSelection::Vehicle)
        .field("Panel", &VehicleSelection::Panel)
        .field("VehiclePrice", &VehicleSelection::VehiclePrice)
        .field("selectButton", &VehicleSelection::selectButton)
        .field("BtnRight", &VehicleSelection::BtnRight)
        .field("BtnLeft", &VehicleSelection::BtnLeft)
        .field("buyButton", &VehicleSelection::buyButton)
        .field("lockImage", &VehicleSelection::lockImage)
        .field("totalCoins", &VehicleSelection::totalCoins)
        .field("price", &VehicleSelection::price);
    d.handler("Left", &VehicleSelection::Left)
        .handler("Right", &VehicleSelection::Right)
        .handler("Buy", &VehicleSelection::Buy)
        .handler("Ok", &VehicleSelection::Ok)
        .handler("Back", &VehicleSelection::Back)
        .handler("SelectVehicle", &VehicleSelection::SelectVehicle)
        .handler("SetVehicle", &VehicleSelection::SetVehicle)
        .handler("DisableAllVehicles", &VehicleSelection::DisableAllVehicles);
}

void VehicleSelection::start() {
    purchase->stop();
    notpurchased->stop();
    PrefStore& prefs = engine().prefs();
    // A saved UnlockAllCars of 1 is turned into an owned mark per bus, so SetVehicle, Buy and Back
    // need to test only the bus's own key.
    if (prefs.getInt(keys::UnlockAllCars, 0) == 1) {
        auto unlock = prefs.batch();
        for (int i = 0; i < Vehicle.size(); ++i) prefs.setInt(keys::vehicle(i), 1);
        unlock.commit();
    }
    SetVehicle();
}

void VehicleSelection::onEnable() {
    // Taken before any browsing, because Left and Right overwrite _index and Back needs the value
    // from the opening.
    openedOn_ = _index;
    // The first opening's start refreshes everything once the scene is complete.
    if (started()) SetVehicle();
}

void VehicleSelection::Back() {
    PrefStore& prefs = engine().prefs();
    // Opened on bus 1 and browsed to an unowned bus 3, this puts _index back to 1; an owned bus 3
    // stays chosen. Bus 0 is let through first because its key may be absent.
    if (_index != 0 && prefs.getInt(keys::vehicle(_index), 0) != 1) _index = openedOn_;
    SetVehicle();
}

// Left and Right move the arrows too; this is the same rule for a garage that opens on any bus.
void VehicleSelection::setArrows() {
    BtnLeft->setActive(_index > 0);
    // Two limits apply: with two buses the arrow goes at index 1, with six it still goes at index
    // 3.
    BtnRight->setActive(_index < Vehicle.size() - 1 && _index < 3);
}

int VehicleSelection::priceOf(int index) const {
    // The sign is tested before the cast to size_t. A price table shorter than Vehicle is reported
    // here instead of being read past its end.
    if (index < 0 || index >= int(VehiclePrice.size()))
        throw MissingContent(
            kTypeName, "VehiclePrice", index,
            "not in the scene (the table has " + std::to_string(VehiclePrice.size()) + " entries)");
    return VehiclePrice[size_t(index)];
}

void VehicleSelection::SetVehicle() {
    PrefStore& prefs = engine().prefs();
    totalCoins->text = std::to_string(prefs.getInt(keys::sco, 0));
    DisableAllVehicles();
    Vehicle[_index].setActive(true);
    setArrows();
    bool owned = _index == 0 || prefs.getInt(keys::vehicle(_index), 0) == 1;
    if (owned) {
        price->text = "Owned";
        selectButton->setActive(true);
        lockImage->setActive(false);
        buyButton->setActive(false);
    } else {
        // The price is looked up only for an unowned bus, so entry 0 is not needed for display.
        price->text = std::to_string(priceOf(_index)) + "$";
        buyButton->setActive(true);
        selectButton->setActive(false);
        lockImage->setActive(true);
    }
}

void VehicleSelection::DisableAllVehicles() {
    for (int i = 0; i < Vehicle.size(); ++i) Vehicle[i].setActive(false);
}

void VehicleSelection::Left() {
    if (_index >= 1) {
        --_index;
        BtnRight->setActive(true);
    }
    if (_index == 0) {
        BtnLeft->setActive(false);
        BtnRight->setActive(true);
    }
    // SetVehicle ends the matter for the arrows: its setArrows call sets both again from _index.
    SetVehicle();
}

void VehicleSelection::Right() {
    if (_index < Vehicle.size() - 1) {
        ++_index;
        BtnLeft->setActive(true);
    }
    // The garage holds four buses: the right arrow goes at the fourth.
    if (_index >= 3) {
        BtnRight->setActive(false);
        BtnLeft->setActive(true);
    }
    SetVehicle();
}

void VehicleSelection::Buy() {
    PrefStore& prefs = engine().prefs();
    // Bus 0 is owned whatever its key says: never charge for it.
    bool owned = _index == 0 || prefs.getInt(keys::vehicle(_index), 0) == 1;
    if (!owned) {
        int balance = prefs.getInt(keys::sco, 0);
        int cost = priceOf(_index);
        // A balance equal to the cost is enough: 500 against a price of 500 buys the bus and
        // leaves 0.
        if (balance < cost) {
            Panel[0].setActive(true);
            notpurchased->play();
            startSequence("hidenotpurchase", hidenotpurchase());
        } else {
            // The price and the bus are one commit: never paid for and not owned, or owned unpaid.
            auto bought = prefs.batch();
            prefs.setInt(keys::sco, money::subtract(balance, cost));
            prefs.setInt(keys::vehicle(_index), 1);
            prefs.save();
            bought.commit();
            Panel[1].setActive(true);
            purchase->play();
        }
    }
    // Rereads the balance and the owned mark, so after a purchase the select button replaces the
    // buy button and the lock.
    SetVehicle();
}

Sequence VehicleSelection::hidenotpurchase() {
    co_await wait(3);
    Panel[0].setActive(false);
}

void VehicleSelection::Ok() {
    Panel[0].setActive(false);
    Panel[1].setActive(false);
}

}  // namespace wf
