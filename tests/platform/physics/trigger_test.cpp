// Trigger events: enter, stay and exit once per crossing, on both sides, and what hiding,
// destroying and teleporting do to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace wf {
namespace {

// Moves a bus among trigger volumes and compares the events its probes hear, in order, with a
// table of expected lines. The probes write through two file-wide pointers, which each test must
// aim at its own containers before the first frame. Tearing a world down can send events as well,
// so the journal is pointed at a spare container before the engine dies and both pointers are
// cleared after it. Events come out of engine frames, or straight from the call that hides,
// disables or destroys something.
std::vector<std::string>* journal = nullptr;
std::map<std::string, int>* stays = nullptr;

// Writes "receiver<-other enter|exit" and counts stays per "receiver<-other".
struct TriggerProbe : Behaviour {
    static constexpr const char* kTypeName = "TriggerProbe";
    std::string onlyTag;  // when set, other tags are ignored (as the game's handlers do)
    static void describe(Describe<TriggerProbe>& d) { d.field("onlyTag", &TriggerProbe::onlyTag); }
    // Looks at the other object's tag, so a filter on the bus silences only what the bus hears;
    // the volume's own probe still reports the bus.
    bool wanted(Collider& other) const {
        return onlyTag.empty() || other.object().compareTag(onlyTag);
    }
    // The receiver comes first, so the two sides of one meeting give different lines.
    std::string line(Collider& other) const {
        return object().name() + "<-" + other.object().name();
    }
    void onTriggerEnter(Collider& other) override {
        if (wanted(other)) journal->push_back(line(other) + " enter");
    }
    void onTriggerStay(Collider& other) override {
        // A pair gets a key only once it has stayed, so a pair that merely entered and left is
        // absent from the map, not present with 0.
        if (wanted(other)) ++(*stays)[line(other)];
    }
    void onTriggerExit(Collider& other) override {
        if (wanted(other)) journal->push_back(line(other) + " exit");
    }
};

// One bus, two volumes and a wall, with the pointers borrowed from the engine. With no gravity and
// no velocity the bus moves only when a step places it. Its box reaches 1 m from its centre and a
// volume's 2 m, so they overlap while the centres are less than 3 m apart: bus z from 7 to 13 for
// a, from 8 to 14 for b.
struct World {
    Engine engine;
    SceneObject* bus = nullptr;
    SceneObject* a = nullptr;     // trigger at z = 10, tag "cps"
    SceneObject* b = nullptr;     // trigger at z = 11, overlapping a, tag "fail"
    SceneObject* wall = nullptr;  // a static solid at z = 10, x = 20

    World() {
        PhysicsWorld::of(engine).setGravity({0, 0, 0});
        bus = &engine.createObject("Bus");
        bus->setTag("Player");
        bus->setPosition({0, 0, 0});
        bus->add<Rigidbody>().useGravity = false;
        bus->add<BoxCollider>().size = {2, 2, 2};
        bus->add<TriggerProbe>();
        a = &volume("A", "cps", {0, 0, 10});
        b = &volume("B", "fail", {0, 0, 11});
        b->setActive(false);  // only the overlapping-volumes case shows it
        wall = &engine.createObject("Wall");
        wall->setPosition({20, 0, 10});
        wall->add<BoxCollider>().size = {2, 2, 2};
    }
    // Each volume gets a probe of its own, so both sides of a meeting are recorded.
    SceneObject& volume(const char* name, const char* tag, Vec3 at) {
        SceneObject& v = engine.createObject(name);
        v.setTag(tag);
        v.setPosition(at);
        auto& c = v.add<BoxCollider>();
        c.size = {4, 4, 4};
        c.isTrigger = true;
        v.add<TriggerProbe>();
        return v;
    }
    // Places the bus without sweeping it through the space between; the next step sees only the
    // new position.
    void busAt(float z) { bus->setPosition({0, 0, z}); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame();
    }
};

using Action = std::function<void(World&)>;

struct TriggerCase {
    const char* name;
    std::vector<Action> steps;  // each step is followed by one frame (one physics step)
    std::vector<std::string> events;
    // An empty map means the case does not check stays, not that there must be none.
    std::map<std::string, int> stays;
};

Action busAt(float z) {
    return [z](World& w) { w.busAt(z); };
}
Action idle() {
    return [](World&) {};
}

// The frame that enters and the frame that leaves count no stay: at z = 9 the bus enters, the two
// idle frames give 2 stays, and 20 brings the exit. At 6.9 its front is at 7.9, just short of a's
// face at 8. The jump from 5 to 15 lands past a's far face at 12, so it reports nothing. An object
// hidden, disabled or destroyed inside a volume hears no exit itself; only the other side does.
std::vector<TriggerCase> cases() {
    return {
        {"enter_stay_exit",
         {busAt(5), busAt(9), idle(), idle(), busAt(20), idle()},
         {"Bus<-A enter", "A<-Bus enter", "Bus<-A exit", "A<-Bus exit"},
         {{"Bus<-A", 2}, {"A<-Bus", 2}}},
        {"never_touching", {busAt(5), busAt(6.9f), idle()}, {}, {}},
        {"two_overlapping_volumes",
         {[](World& w) { w.b->setActive(true); }, busAt(10.5f), idle(), busAt(30)},
         {"Bus<-A enter", "A<-Bus enter", "Bus<-B enter", "B<-Bus enter", "Bus<-A exit",
          "A<-Bus exit", "Bus<-B exit", "B<-Bus exit"},
         {{"Bus<-A", 1}, {"A<-Bus", 1}, {"Bus<-B", 1}, {"B<-Bus", 1}}},
        {"tag_filter_on_the_receiver",
         {[](World& w) {
              w.b->setActive(true);
              // Only the "Bus<-A" lines disappear from the expected list; "A<-Bus" stays, because
              // a's probe has no filter.
              w.bus->get<TriggerProbe>()->onlyTag = "fail";
          },
          busAt(10.5f), busAt(30)},
         {"A<-Bus enter", "Bus<-B enter", "B<-Bus enter", "A<-Bus exit", "Bus<-B exit",
          "B<-Bus exit"},
         {}},
        {"volume_hidden_inside_then_shown",
         {busAt(10), [](World& w) { w.a->setActive(false); }, idle(),
          [](World& w) { w.a->setActive(true); }, busAt(30)},
         // The hide delivers the exit at once, to the bus only; showing it again re-enters.
         {"Bus<-A enter", "A<-Bus enter", "Bus<-A exit", "Bus<-A enter", "A<-Bus enter",
          "Bus<-A exit", "A<-Bus exit"},
         {}},
        {"volume_hidden_before_arrival",
         {[](World& w) { w.a->setActive(false); }, busAt(10), busAt(30)},
         {},
         {}},
        {"collider_switched_off_inside",
         {busAt(10), [](World& w) { w.a->get<BoxCollider>()->setEnabled(false); }, idle()},
         {"Bus<-A enter", "A<-Bus enter", "Bus<-A exit"},
         {}},
        {"volume_destroyed_inside",
         {busAt(10), [](World& w) { w.engine.destroy(*w.a); }, idle()},
         {"Bus<-A enter", "A<-Bus enter", "Bus<-A exit"},
         {}},
        {"bus_hidden_inside",
         {busAt(10), [](World& w) { w.bus->setActive(false); }, idle()},
         {"Bus<-A enter", "A<-Bus enter", "A<-Bus exit"},
         {}},
        {"teleported_across_in_one_jump", {busAt(5), busAt(15), idle()}, {}, {}},
        {"teleported_into_and_out",
         {busAt(-50), busAt(10), busAt(50)},
         {"Bus<-A enter", "A<-Bus enter", "Bus<-A exit", "A<-Bus exit"},
         {}},
        {"static_solid_in_a_volume_meets_nothing",
         {[](World& w) {
              // Neither the wall nor the volume has a rigid body, so they form no pair. If they
              // did, a's probe would write "A<-Wall enter".
              w.wall->setPosition({0, 0, 10});
          },
          idle(), idle()},
         {},
         {}},
    };
}

class PhysicsTrigger : public ::testing::TestWithParam<TriggerCase> {};

// Runs the case's steps with one frame after each, then compares the lines in exact order,
// including which side hears first. The containers are declared outside the inner block so that
// they outlive the world that writes to them.
TEST_P(PhysicsTrigger, DeliversExactlyTheDocumentedEvents) {
    std::vector<std::string> seen, teardown;
    std::map<std::string, int> stayed, teardownStays;
    journal = &seen;
    stays = &stayed;
    {
        World w;
        // A first frame with the bus at 0 lets the colliders take up their sizes and trigger flags
        // before the script starts.
        w.frames(1);
        for (auto& step : GetParam().steps) {
            step(w);
            w.frames(1);
        }
        journal = &teardown;  // the world's own teardown is not part of the case
        stays = &teardownStays;
    }
    journal = nullptr;
    stays = nullptr;
    EXPECT_EQ(seen, GetParam().events);
    // The stay counts are compared only where the case lists some.
    if (!GetParam().stays.empty()) {
        EXPECT_EQ(stayed, GetParam().stays);
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsTriggerTable, PhysicsTrigger, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The sensor sits in the middle of the bus's 8 m box and shares its body. At z = 30 both boxes
// overlap the stop, which makes two pairs but three lines: the bus hears its own box and its
// child's sensor, and the sensor hears itself. The stop has no probe and writes nothing.
TEST(PhysicsTriggerPairs, RidingTriggerOnABodyMeetsStaticVolumesNotItsOwnBody) {
    std::vector<std::string> seen, teardown;
    std::map<std::string, int> stayed;
    journal = &seen;
    stays = &stayed;
    {
        Engine e;
        auto& bus = e.createObject("Bus");
        bus.add<Rigidbody>().useGravity = false;
        bus.add<BoxCollider>().size = {2, 2, 8};
        bus.add<TriggerProbe>();
        auto& sensor = bus.addChild("Sensor");
        auto& st = sensor.add<BoxCollider>();
        st.isTrigger = true;
        st.size = {1, 1, 1};
        sensor.add<TriggerProbe>();
        auto& stop = e.createObject("Stop");
        stop.setPosition({0, 0, 30});
        auto& sc = stop.add<BoxCollider>();
        sc.isTrigger = true;
        sc.size = {4, 4, 4};
        e.frame();
        EXPECT_TRUE(seen.empty());  // the sensor inside its own bus is no pair
        bus.setPosition({0, 0, 30});
        e.frame();
        // The bus's solid box and its sensor each meet the stop; the body hears both.
        std::vector<std::string> want{"Bus<-Stop enter", "Sensor<-Stop enter", "Bus<-Stop enter"};
        // Which of the two pairs reports first does not matter here, so both lists are sorted; the
        // repeated "Bus<-Stop enter" still has to appear twice.
        std::sort(seen.begin(), seen.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(seen, want);
        EXPECT_EQ(PhysicsWorld::of(e).pairCount(), 2);
        // Set while the engine is still alive, as it is destroyed at the end of this block.
        journal = &teardown;
    }
    journal = nullptr;
    stays = nullptr;
}

}  // namespace
}  // namespace wf
