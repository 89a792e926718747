// The bus's own sounds in the real gameplay scene, headless: the engine loop's rate and volume
// by engine speed and load, the air brakes at a stop, the tyres on the road and off it.
#include <gtest/gtest.h>

#include <memory>

#include "game/level/game_play.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle.h"
#include "platform/vehicle/vehicle_sound.h"
#include "tests/support/gameplay_start.h"

namespace wf {
namespace {

// Drives a bus through the real gameplay scene with set pedal values and reads back what its sound
// component reports and what its audio sources play. Most checks follow one pattern: set the
// pedals, run some game time, then compare with a value taken earlier in the same run. The shared
// start leaves the bus in the player's hands with the route's events off. The test of the silent
// engine loads the scene itself, since it needs the intro that start passes over.
struct BusSound : ::testing::Test {
    std::unique_ptr<Engine> engine;
    gamePlay* gp = nullptr;
    Vehicle* car = nullptr;
    VehicleSound* sound = nullptr;

    // The 1.3 s let the engine start finish, which takes a second before ok() can hand over the
    // bus. Levels count from 0 here but from 1 in the scene's names, so level 0 switches off
    // Level1's events. The last second lets the bus settle before anything is measured.
    void start(int level, int bus) {
        ASSERT_NO_FATAL_FAILURE(testing::startGamePlay(engine, gp, level, bus));
        run(1.3);
        gp->ok();
        // No stop or checkpoint takes the bus over while these tests drive it.
        engine->find("/Levels/Level" + std::to_string(level + 1) + "/RouteEvents")
            ->setActive(false);
        SceneObject& b = gp->players[bus];
        car = b.get<Vehicle>();
        sound = b.get<VehicleSound>();
        ASSERT_NE(car, nullptr);
        ASSERT_NE(sound, nullptr) << "bus " << bus << " has its sounds";
        run(1);
    }
    // Steps of a sixtieth of a second, with a part frame dropped: 0.1 s is 6 frames and 1.0 / 60
    // is one.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60); ++i) engine->frame(1.0 / 60);
    }
    // Set once and then relied on over many frames, so a test has to call this again to lift a
    // pedal.
    void pedals(float throttle, float brake) {
        Input::of(*engine).setAxis("throttle", throttle);
        Input::of(*engine).setAxis("brake", brake);
    }
    AudioSource& source(const char* name) {
        return *sound->object().findPath(std::string("Sounds/") + name)->get<AudioSource>();
    }
};

TEST_F(BusSound, EveryBusIdlesAtTheLoopsOwnRateAndRisesWithTheEngineUnderThrottle) {
    for (int bus = 0; bus < 4; ++bus) {
        SCOPED_TRACE("bus " + std::to_string(bus));
        start(0, bus);
        AudioSource& loop = source("EngineLoop");
        ASSERT_TRUE(loop.isPlaying()) << "the engine idles";
        EXPECT_NEAR(sound->engineRate(), 1, 0.05);
        // The baseline for this bus: pulling has to beat it by 0.3 and coasting has to fall below
        // it.
        float idleVolume = sound->engineVolume();

        pedals(1, 0);
        run(8);
        EXPECT_GT(car->forwardSpeedKmh(), 20);
        float pullRate = sound->engineRate();
        float pullVolume = sound->engineVolume();
        EXPECT_GT(pullRate, 1.5f) << "engine speed " << car->engineRpm();
        EXPECT_GT(pullVolume, idleVolume + 0.3f) << "pulling is louder than idling";
        EXPECT_NEAR(loop.pitch, pullRate, 1e-6) << "the source carries the rate the mix plays";

        pedals(0, 0);
        // Half a second is short enough that the engine has not yet dropped back to idle speed,
        // though its load is already gone. That separates rate, which follows speed, from volume,
        // which follows load.
        run(0.5);
        EXPECT_GT(sound->engineRate(), 1.2f) << "coasting, the engine still turns fast";
        EXPECT_LT(sound->engineVolume(), idleVolume) << "coasting is quieter than idling";
        EXPECT_LT(sound->engineLoad(), 0.05f);

        car->stopEngine();
        run(0.1);
        EXPECT_FALSE(loop.isPlaying()) << "an engine switched off is silent";
    }
}

// Through the intro and the engine-start panel the bus waits for its driver: no engine heard
// until the player starts it, in every level.
TEST_F(BusSound, TheEngineIsSilentUntilThePlayerStartsIt) {
    for (int level = 0; level < 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        registerGameComponents();
        resetProcessState();
        ads::resetForTests();
        // The level and the bus are statics read by the scene, so they are set after the reset and
        // before the load. Four buses serve five levels: level 4 takes bus 0 again.
        MainMenu::levelNo = level;
        VehicleSelection::_index = level % 4;
        engine = std::make_unique<Engine>(EngineOptions{WF_CONTENT_DIR});
        ASSERT_TRUE(engine->scenes().loadNow("GamePlay"));
        engine->frame();
        gp = engine->findComponent<gamePlay>();
        ASSERT_NE(gp, nullptr);
        sound = gp->players[level % 4].get<VehicleSound>();
        ASSERT_NE(sound, nullptr);
        AudioSource& loop = source("EngineLoop");
        // Six seconds is well inside the intro on all five levels.
        run(6);
        EXPECT_FALSE(loop.isPlaying()) << "idling in the intro";
        gp->Skip();
        run(2);
        EXPECT_FALSE(loop.isPlaying()) << "idling at the engine-start panel";
        gp->startEngine();
        run(0.5);
        EXPECT_TRUE(loop.isPlaying()) << "started";
        EXPECT_GT(sound->engineVolume(), 0.2f);
    }
}

TEST_F(BusSound, AirBrakesHissOnceAtAStopAndOnceWhenTheBrakeLetsGo) {
    start(0, 0);
    AudioSource& hiss = source("AirBrake");
    EXPECT_EQ(sound->hisses(), 0) << "no hiss while standing at the start";
    pedals(1, 0);
    run(5);
    pedals(0, 1);
    run(0.5);
    EXPECT_EQ(sound->hisses(), 0) << "braking, still moving";
    // One frame at a time, for 10 s at most, so the hiss is checked just after the bus drops below
    // 1 km/h. The assertion after it catches a bus that never stopped.
    for (int i = 0; i < 600 && car->speedKmh() >= 1; ++i) run(1.0 / 60);
    ASSERT_LT(car->speedKmh(), 1);
    run(0.1);
    EXPECT_EQ(sound->hisses(), 1) << "came to rest on the brake";
    EXPECT_TRUE(hiss.isPlaying());
    pedals(0, 0);
    run(0.2);
    EXPECT_EQ(sound->hisses(), 2) << "the brake let go at a standstill";
    // Each hiss needs a real stop first. The bus has not moved since the last release, so this
    // press and release must leave the count at 2.
    pedals(0, 1);
    run(0.3);
    pedals(0, 0);
    run(0.5);
    EXPECT_EQ(sound->hisses(), 2) << "pressing and releasing at rest, without a stop, is quiet";
}

TEST_F(BusSound, TyresRollLouderWithSpeedOnTheRoadAndRoughOffIt) {
    start(0, 0);
    AudioSource& road = source("TyresRoad");
    AudioSource& rough = source("TyresRough");
    EXPECT_TRUE(sound->onRoad()) << "the start is on the road";
    EXPECT_FALSE(road.isPlaying()) << "standing tyres are silent";
    pedals(1, 0);
    run(3);
    ASSERT_TRUE(road.isPlaying()) << "at " << car->speedKmh() << " km/h, on road "
                                  << sound->onRoad() << ", wheels " << car->wheelsOnGround()
                                  << ", x " << sound->object().position().x << " z "
                                  << sound->object().position().z;
    // Copies, because the source is live and its volume and pitch change as the bus gains speed.
    float slow = road.volume, slowRate = road.pitch;
    run(5);
    EXPECT_GT(road.volume, slow) << "louder with speed";
    EXPECT_GT(road.pitch, slowRate);
    EXPECT_FALSE(rough.isPlaying());

    // The same bus driven on the grass beside the road (level 0's road is 9 m wide along z).
    pedals(0, 0);
    SceneObject& b = sound->object();
    Vec3 p = b.position();
    // 30 m to the side is far past the road's 4.5 m half width. Moving the bus does not by itself
    // stop it, so its velocity is cleared and the run on the grass begins from rest.
    b.setPosition({p.x + 30, p.y, p.z});
    if (auto* body = b.get<Rigidbody>()) body->setVelocity({});
    run(0.5);
    EXPECT_FALSE(sound->onRoad());
    pedals(1, 0);
    run(3);
    EXPECT_TRUE(rough.isPlaying()) << "at " << car->speedKmh() << " km/h, on road "
                                   << sound->onRoad() << ", wheels " << car->wheelsOnGround();
    EXPECT_FALSE(road.isPlaying());
}

}  // namespace
}  // namespace wf
