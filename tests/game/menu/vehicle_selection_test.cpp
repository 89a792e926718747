// The garage: browsing bounds, prices and owned state, purchases and refusals.
#include "game/menu/vehicle_selection.h"

#include "game/level/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

namespace wf {
namespace {

// Runs the garage on a JSON scene with four buses and checks arrows, price text, owned state and
// purchases. The bus browsed is the static VehicleSelection::_index, which tests move with Left
// and Right or assign directly. Prefs go in before start(); after assigning _index on an open
// garage, a test calls SetVehicle() or Buy(), or hides and shows the garage, to bring the view
// into line.
const LocalTime kBase = testing::at("2026-03-10T12:00:00");

// VehiclePrice is read by bus index, so bus 2 costs 2500. Panel holds the refusal first and the
// purchase second, and both start inactive, so one that shows was opened by Buy().
std::string garageScene() {
    return R"([{"name": "G", "components": [{"type": "VehicleSelection",
        "purchase": "/G/Yes", "notpurchased": "/G/No", "Vehicle": )" +
           testing::refs("/G/Bus", 4) + R"(,
        "Panel": ["/G/Poor", "/G/Bought"], "VehiclePrice": [0, 1000, 2500, 5000],
        "selectButton": "/G/Select", "BtnRight": "/G/Right", "BtnLeft": "/G/Left",
        "buyButton": "/G/Buy", "lockImage": "/G/Lock", "totalCoins": "/G/Coins", "price": "/G/Price"}],
      "children": [)" +
           testing::numbered("Bus", 4, "[]") + R"(,
        {"name": "Yes", "components": [{"type": "AudioSource", "clip": "sounds/beep.wav"}]},
        {"name": "No", "components": [{"type": "AudioSource", "clip": "sounds/beep.wav"}]},
        {"name": "Poor", "active": false}, {"name": "Bought", "active": false},
        {"name": "Select"}, {"name": "Right"}, {"name": "Left", "active": false},
        {"name": "Buy"}, {"name": "Lock"},
        {"name": "Coins", "components": [{"type": "Text"}]},
        {"name": "Price", "components": [{"type": "Text"}]}]}])";
}

// Building a Garage does not start it, which leaves room to write prefs first. g(), price() and
// shown() look their objects up at each call and need start() to have run.
struct Garage {
    testing::MenuWorld w;
    void start() { w.start(garageScene(), kBase); }
    VehicleSelection& g() { return w.get<VehicleSelection>(); }
    std::string price() { return w.comp<Text>("/G/Price").text; }
    bool shown(const char* name) { return w.obj(std::string("/G/") + name).activeSelf(); }
    // Returns the index of the one bus shown, -1 for none and -2 for several. With Bus1 and Bus2
    // shown, found goes from 1 to -2 and stays there, so a match with an index also proves the
    // others are hidden.
    int shownBus() {
        int found = -1;
        for (int i = 0; i < 4; ++i)
            if (shown(("Bus" + std::to_string(i)).c_str())) found = found == -1 ? i : -2;
        return found;
    }
};

TEST(VehicleSelection, BrowsingClampsAtBothEndsAndMovesTheArrows) {
    Garage t;
    t.start();
    struct Step {
        const char* move;
        int index;
        bool left, right;
    };
    // Left at bus 0 and the second Right at bus 3 must leave the index alone; everything between
    // shows both arrows.
    const Step steps[] = {
        {"Left", 0, false, true},  {"Right", 1, true, true},  {"Right", 2, true, true},
        {"Right", 3, true, false}, {"Right", 3, true, false}, {"Left", 2, true, true},
        {"Left", 1, true, true},   {"Left", 0, false, true},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(std::string(s.move) + " -> " + std::to_string(s.index));
        // The move is looked up by name among the type's handlers, so the test also needs Left and
        // Right to be registered under those names.
        typeOf<VehicleSelection>().handler(s.move)->call(t.g());
        EXPECT_EQ(VehicleSelection::_index, s.index);
        EXPECT_EQ(t.shown("Left"), s.left);
        EXPECT_EQ(t.shown("Right"), s.right);
        EXPECT_EQ(t.shownBus(), s.index);
    }
}

// Mend: the arrows belong to the bus shown, however the garage opens (a menu started again on
// the bus browsed last, or the garage shown again), not only after Left and Right.
TEST(VehicleSelection, EveryOpeningShowsTheArrowsOfTheBusShown) {
    const struct {
        int index;
        bool left, right;
    } cases[] = {{0, false, true}, {2, true, true}, {3, true, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.index);
        Garage t;
        // The index is set inside the start, so the garage opens on that bus and no Left or Right
        // has run when the arrows are checked.
        t.w.start(garageScene(), kBase, [&](Engine&) { VehicleSelection::_index = c.index; });
        EXPECT_EQ(t.shown("Left"), c.left);
        EXPECT_EQ(t.shown("Right"), c.right);
        // Hidden, browsed elsewhere by someone else, shown again.
        t.w.obj("/G").setActive(false);
        // Assigned while the garage is hidden, so only showing it again can update the view. After
        // case 0 the left arrow has to appear, after case 3 the right one.
        VehicleSelection::_index = 1;
        t.w.obj("/G").setActive(true);
        EXPECT_TRUE(t.shown("Left"));
        EXPECT_TRUE(t.shown("Right"));
        EXPECT_EQ(t.shownBus(), 1);
    }
}

// The garage's back button: leaving on a bus not owned keeps the bus it opened on.
TEST(VehicleSelection, BackKeepsAnOwnedBusOnly) {
    Garage t;
    t.w.prefs().setInt(keys::vehicle(1), 1);
    t.start();
    t.g().Right();
    t.g().Back();
    EXPECT_EQ(VehicleSelection::_index, 1) << "bus 1 is owned";
    t.g().Right();
    t.g().Back();
    // The return goes to bus 0, where the garage opened, and not to bus 1, where the first Back()
    // was accepted.
    EXPECT_EQ(VehicleSelection::_index, 0) << "bus 2 is not: back to the bus the garage opened on";
    EXPECT_EQ(t.shownBus(), 0);
}

TEST(VehicleSelection, OwnedStateAndPriceFollowTheKeys) {
    struct Case {
        const char* name;
        int index;
        int key;  // "Vehicle"+index; -1 absent
        bool unlockAll;
        const char* price;
        bool owned;
    };
    // Only the value 1 makes a bus owned: 0, 2 and an absent key all keep the price. Bus 0 is
    // owned whatever its key says.
    const Case cases[] = {
        {"bus 0 without its key", 0, -1, false, "Owned", true},
        {"bus 0 with key 0", 0, 0, false, "Owned", true},
        {"not bought", 2, -1, false, "2500$", false},
        {"key 0", 1, 0, false, "1000$", false},
        {"bought", 3, 1, false, "Owned", true},
        {"key 2 is not owned", 1, 2, false, "1000$", false},
        {"everything unlocked", 2, -1, true, "Owned", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Garage t;
        // A negative key leaves the pref unwritten, which keeps "absent" and "stored 0" as
        // separate cases.
        if (c.key >= 0) t.w.prefs().setInt(keys::vehicle(c.index), c.key);
        if (c.unlockAll) t.w.prefs().setInt(keys::UnlockAllCars, 1);
        t.start();
        // The garage opened before this assignment, so SetVehicle() is needed to redraw price,
        // lock and buttons for the new bus.
        VehicleSelection::_index = c.index;
        t.g().SetVehicle();
        EXPECT_EQ(t.price(), c.price);
        EXPECT_EQ(t.shown("Select"), c.owned);
        EXPECT_EQ(t.shown("Buy"), !c.owned);
        EXPECT_EQ(t.shown("Lock"), !c.owned);
        // The flag sits in the loop condition, so the body runs only in the unlock row, where all
        // four keys must be written, bus 0 included.
        for (int i = 0; c.unlockAll && i < 4; ++i)
            EXPECT_EQ(t.w.prefs().getInt(keys::vehicle(i)), 1);
    }
}

TEST(VehicleSelection, UnlockAllRunsOnlyWhenTheFlagIsOne) {
    for (int flag : {-1, 0, 2}) {
        Garage t;
        if (flag >= 0) t.w.prefs().setInt(keys::UnlockAllCars, flag);
        t.start();
        // Asks has() and not the value, so even a key written as 0 would be noticed.
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(t.w.prefs().has(keys::vehicle(i))) << flag;
    }
}

TEST(VehicleSelection, BuyingSubtractsThePriceOrRefuses) {
    struct Case {
        const char* name;
        int balance, index;
        bool bought;
        int after;
    };
    // The balance must reach the price: 2500 against 2500 buys and leaves 0, while 4999 against
    // 5000 is refused and stays 4999.
    const Case cases[] = {
        {"enough money", 1700, 1, true, 700},
        {"exactly the price", 2500, 2, true, 0},
        {"one short", 4999, 3, false, 4999},
        {"no money", 0, 1, false, 0},
        {"bus 0 is never charged", 900, 0, false, 900},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Garage t;
        t.w.prefs().setInt(keys::sco, c.balance);
        t.start();
        VehicleSelection::_index = c.index;
        t.g().Buy();
        EXPECT_EQ(t.w.prefs().getInt(keys::sco), c.after);
        EXPECT_EQ(t.w.comp<Text>("/G/Coins").text, std::to_string(c.after)) << "refreshed at once";
        // Bus 0 is left out because it is owned without a key, so its stored value proves nothing.
        if (c.index > 0) {
            EXPECT_EQ(t.w.prefs().getInt(keys::vehicle(c.index)), c.bought ? 1 : 0);
        }
        EXPECT_EQ(t.shown("Bought"), c.bought);
        EXPECT_EQ(t.w.comp<AudioSource>("/G/Yes").timesStarted(), c.bought ? 1 : 0);
        // Bus 0 is neither bought nor refused: both flags are false, so neither panel may open and
        // neither sound may play.
        bool refused = !c.bought && c.index > 0;
        EXPECT_EQ(t.shown("Poor"), refused);
        EXPECT_EQ(t.w.comp<AudioSource>("/G/No").timesStarted(), refused ? 1 : 0);
        if (refused) {
            EXPECT_FALSE(t.w.prefs().has(keys::vehicle(c.index))) << "nothing written";
        }
        if (c.bought || c.index == 0) {
            EXPECT_EQ(t.price(), "Owned");
        }
    }
}

TEST(VehicleSelection, TheRefusalPanelHidesAfterThreeSecondsOrOnOk) {
    Garage t;
    t.start();
    // No balance was stored, so the 1000 for bus 1 cannot be paid and Buy() opens the refusal
    // panel.
    VehicleSelection::_index = 1;
    t.g().Buy();
    ASSERT_TRUE(t.shown("Poor"));
    // Three seconds are 180 frames. The panel is checked after 179 and after 181, which leaves one
    // frame of play on either side.
    t.w.frames(179);
    EXPECT_TRUE(t.shown("Poor"));
    t.w.frames(2);
    EXPECT_FALSE(t.shown("Poor"));

    // No frame runs between this refusal and Ok(), so the panel closes through Ok() and not
    // through its timer.
    t.g().Buy();
    t.g().Ok();
    EXPECT_FALSE(t.shown("Poor"));
    EXPECT_FALSE(t.shown("Bought"));
}

TEST(VehicleSelection, BuyingAnOwnedBusOnlyRefreshes) {
    Garage t;
    // The balance covers the price of 2500, so a second charge would go through and show up as
    // 2500 left.
    t.w.prefs().setInt(keys::sco, 5000);
    t.w.prefs().setInt(keys::vehicle(2), 1);
    t.start();
    VehicleSelection::_index = 2;
    t.g().Buy();
    EXPECT_EQ(t.w.prefs().getInt(keys::sco), 5000);
    EXPECT_FALSE(t.shown("Bought"));
    EXPECT_FALSE(t.shown("Poor"));
}

// A purchase is the price and the bus in one commit: a kill at any of its writes leaves the bus
// bought and paid for, or neither.
TEST(VehicleSelection, AKillDuringAPurchaseLeavesItPaidAndOwnedOrNeither) {
    using testing::Found;
    Garage garage;
    auto seen = testing::atEveryWriteOf(
        garage.w,
        [&] {
            // From 3000 and bus 0, two moves right reach bus 2 at 2500, so a completed purchase
            // must leave exactly 500.
            garage.w.prefs().setInt(keys::sco, 3000);
            garage.start();
            garage.g().Right();
            garage.g().Right();
        },
        [&] { garage.g().Buy(); },
        [&](PrefStore& s) {
            // All needs 500 and the key; None needs the untouched 3000 and no key. A balance of
            // 500 without the bus, or the bus with 3000 still there, is Part.
            const bool paid = s.getInt(keys::sco) == 500;
            const bool owned = s.getInt(keys::vehicle(2)) == 1;
            if (paid && owned) return Found::All;
            if (!owned && s.getInt(keys::sco) == 3000) return Found::None;
            return Found::Part;
        });
    // Seeing both outcomes shows that the kills fell on either side of the commit.
    EXPECT_GT(seen.none, 0);
    EXPECT_GT(seen.all, 0);
}

}  // namespace
}  // namespace wf
