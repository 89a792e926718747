// Key bindings: defaults, changing one, and that the change is remembered across runs.
#include "platform/input/key_bindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/core/engine.h"
#include "platform/store/pref_store.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

TEST(InputKeyBindings, DefaultsDriveWithArrowsAndWasd) {
    Engine engine;
    KeyBindings& k = KeyBindings::of(engine);
    EXPECT_EQ(k.actionFor("Up"), "throttle");
    EXPECT_EQ(k.actionFor("w"), "throttle") << "key names compare without case";
    EXPECT_EQ(k.actionFor("Left"), "steerLeft");
    EXPECT_EQ(k.actionFor("D"), "steerRight");
    EXPECT_EQ(k.actionFor("Space"), "handbrake");
    EXPECT_EQ(k.actionFor("Escape"), "pause");
    EXPECT_EQ(k.actionFor("Q"), "");
    EXPECT_FALSE(engine.prefs().has("Key.throttle")) << "defaults are not written out";
}

TEST(InputKeyBindings, EveryActionHasItsOwnDefaultKey) {
    Engine engine;
    KeyBindings& k = KeyBindings::of(engine);
    for (const char* a : {"horn", "lights", "indicatorLeft", "indicatorRight", "hazard", "engine",
                          "pause", "camera", "wipers", "gear"})
        EXPECT_TRUE(KeyBindings::isAction(a)) << a;
    std::set<std::string> seen;
    for (const std::string& a : KeyBindings::actions()) {
        ASSERT_FALSE(k.keys(a).empty()) << a;
        for (const std::string& key : k.keys(a)) {
            EXPECT_TRUE(seen.insert(key).second) << key << " does two things";
            EXPECT_EQ(k.actionFor(key), a);
        }
    }
}

TEST(InputKeyBindings, ABoundKeyIsSavedUnderItsActionAndSwapsWithATakenOne) {
    Engine engine;
    KeyBindings& k = KeyBindings::of(engine);
    unsigned v = k.version();
    ASSERT_TRUE(k.bind(engine.prefs(), "horn", "J"));
    EXPECT_GT(k.version(), v);
    EXPECT_EQ(k.actionFor("J"), "horn");
    EXPECT_EQ(k.actionFor("H"), "");
    EXPECT_EQ(engine.prefs().getString("Key.horn"), "J");
    // L was the lights; binding it to the horn hands the horn's old key to the lights.
    ASSERT_TRUE(k.bind(engine.prefs(), "horn", "L"));
    EXPECT_EQ(k.actionFor("L"), "horn");
    EXPECT_EQ(k.actionFor("J"), "lights");
    EXPECT_EQ(engine.prefs().getString("Key.lights"), "J");
    EXPECT_FALSE(k.bind(engine.prefs(), "fly", "F"));
    EXPECT_FALSE(k.bind(engine.prefs(), "horn", " "));
    EXPECT_FALSE(engine.prefs().has("Key.fly"));
}

TEST(InputKeyBindings, ChangesAreRememberedByTheNextRun) {
    fs::path dir = fs::temp_directory_path() / ("wf-keys-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / PrefStore::kFileName;
    {
        auto prefs = PrefStore::open(file);
        ASSERT_TRUE(prefs);
        KeyBindings k;
        k.load(*prefs);
        ASSERT_TRUE(k.bind(*prefs, "throttle", "T"));
        ASSERT_TRUE(k.bind(*prefs, "pause", "P"));
    }
    {
        auto prefs = PrefStore::open(file);
        ASSERT_TRUE(prefs);
        EXPECT_EQ(prefs->getString("Key.throttle"), "T");
        KeyBindings k;
        k.load(*prefs);
        EXPECT_EQ(k.actionFor("T"), "throttle");
        EXPECT_EQ(k.actionFor("Up"), "") << "the new key replaced both old ones";
        EXPECT_EQ(k.actionFor("P"), "pause");
        EXPECT_EQ(k.actionFor("Escape"), "");
        EXPECT_EQ(k.actionFor("Down"), "brake") << "untouched actions keep their defaults";
        k.resetToDefaults(*prefs);
        EXPECT_EQ(k.actionFor("Up"), "throttle");
        EXPECT_FALSE(prefs->has("Key.throttle"));
    }
    fs::remove_all(dir);
}

TEST(InputKeyBindings, AnEmptyOrOddSavedEntryKeepsTheDefault) {
    auto prefs = PrefStore::openInMemory();
    prefs->setString("Key.brake", " , ");
    prefs->setInt("Key.horn", 7);
    prefs->setString("Key.lights", " K , M ");
    KeyBindings k;
    k.load(*prefs);
    EXPECT_EQ(k.actionFor("Down"), "brake");
    EXPECT_EQ(k.actionFor("H"), "horn");
    EXPECT_EQ(k.actionFor("M"), "lights");
    EXPECT_EQ(k.actionFor("K"), "lights");
    EXPECT_EQ(k.actionFor("L"), "");
}

}  // namespace
}  // namespace wf
