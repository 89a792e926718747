// FollowShown: rides with the first shown object of its targets.
#include "platform/path/follow_shown.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace wf {
namespace {

// Steps an engine with two target objects and a rider, switching the targets on and off, and reads
// the rider's pose after each frame. Only a frame moves the rider, so each change needs one before
// its check.
TEST(FollowShown, TakesThePoseOfTheFirstShownTargetAndStaysWhenNoneIs) {
    Engine e;
    auto& a = e.createObject("A");
    a.setPosition({1, 0, 0});
    auto& b = e.createObject("B");
    b.setPosition({5, 2, 7});
    b.setRotation(Quat::euler({0, 90, 0}));
    auto& rider = e.createObject("Rider");
    auto& f = rider.add<FollowShown>();
    f.targets = {&a, &b};
    a.setActive(false);
    e.frame();
    EXPECT_TRUE(nearlyEqual(rider.position(), {5, 2, 7}));
    EXPECT_TRUE(nearlyEqual(rider.rotation(), b.rotation()));
    a.setActive(true);
    e.frame();
    EXPECT_TRUE(nearlyEqual(rider.position(), {1, 0, 0})) << "the first shown one wins";
    // The hidden b moves away first, so a rider that still followed it would end at 9, 9, 9.
    b.setPosition({9, 9, 9});
    a.setActive(false);
    b.setActive(false);
    e.frame();
    EXPECT_TRUE(nearlyEqual(rider.position(), {1, 0, 0})) << "none shown: it stays";
}

}  // namespace
}  // namespace wf
