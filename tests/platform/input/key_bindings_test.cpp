// Key and pad bindings: defaults, changing one, and that the change is remembered across runs.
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

// Checks the two tables that lead from keys and from pad controls to actions. A successful bind
// changes the table and stores the entry in the preferences under "Key." or "Pad." plus the
// action, and load reads such entries back over the defaults. A key or control belongs to one
// action at a time, so taking one that is in use swaps it with the old one of the action being
// bound. The tests run on an engine's preferences, on a store in memory, and on a file that is
// closed and opened again.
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
    // Shared across all actions, so an insert that fails means that two actions claim the same
    // key.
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
    // Kept from before the bind: version() has to rise when a binding changes.
    EXPECT_GT(k.version(), v);
    EXPECT_EQ(k.actionFor("J"), "horn");
    // J was free, so nobody inherits the horn's old key H and it now does nothing.
    EXPECT_EQ(k.actionFor("H"), "");
    EXPECT_EQ(engine.prefs().getString("Key.horn"), "J");
    // L was the lights; binding it to the horn hands the horn's old key to the lights.
    ASSERT_TRUE(k.bind(engine.prefs(), "horn", "L"));
    EXPECT_EQ(k.actionFor("L"), "horn");
    EXPECT_EQ(k.actionFor("J"), "lights");
    // A swap changes two actions, and the one that was not asked for has to be saved as well, or
    // the next run would load it with its old key.
    EXPECT_EQ(engine.prefs().getString("Key.lights"), "J");
    // An unknown action and a blank key are both refused, and a refused bind leaves no entry
    // behind.
    EXPECT_FALSE(k.bind(engine.prefs(), "fly", "F"));
    EXPECT_FALSE(k.bind(engine.prefs(), "horn", " "));
    EXPECT_FALSE(engine.prefs().has("Key.fly"));
}

TEST(InputKeyBindings, ChangesAreRememberedByTheNextRun) {
    // The process id keeps test runs going on at the same time apart. Removing the directory first
    // clears what an earlier run with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("wf-keys-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / PrefStore::kFileName;
    {
        // The braces matter: this store is gone before the file is opened again below, so the
        // second block can only see what reached the file.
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
        // Resetting removes the saved entries instead of writing the defaults into them.
        EXPECT_FALSE(prefs->has("Key.throttle"));
    }
    fs::remove_all(dir);
}

TEST(InputKeyBindings, AnEmptyOrOddSavedEntryKeepsTheDefault) {
    auto prefs = PrefStore::openInMemory();
    // Three kinds of entry: a list with no name in it and a value of the wrong type both leave the
    // default, while a proper list is split at the commas, trimmed, and replaces the default L
    // with both keys.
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

TEST(InputKeyBindings, PadControlsHaveDefaultsAndSwapLikeKeys) {
    Engine engine;
    KeyBindings& k = KeyBindings::of(engine);
    struct Case {
        const char* control;
        const char* action;
    } defaults[] = {{"rt", "throttle"},      {"up", "throttle"},      {"lt", "brake"},
                    {"leftx-", "steerLeft"}, {"right", "steerRight"}, {"a", "handbrake"},
                    {"x", "engine"},         {"start", "pause"},      {"rs", "camera"},
                    {"guide", "wipers"},     {"rightx", ""},          {"q", ""}};
    // The last two rows expect no action: one names a control that cannot be bound, the other is
    // no pad control at all.
    for (const Case& c : defaults) EXPECT_EQ(k.actionForPad(c.control), c.action) << c.control;
    std::set<std::string> seen;
    for (const std::string& a : KeyBindings::actions()) {
        ASSERT_FALSE(k.padControls(a).empty()) << a;
        for (const std::string& c : k.padControls(a)) {
            // The defaults have to use names that isPadControl accepts, as bindPad refuses others.
            EXPECT_TRUE(KeyBindings::isPadControl(c)) << c;
            EXPECT_TRUE(seen.insert(c).second) << c << " does two things";
        }
    }
    // Y was the lights; the engine takes it and the lights take the engine's X.
    ASSERT_TRUE(k.bindPad(engine.prefs(), "engine", "y"));
    EXPECT_EQ(k.actionForPad("y"), "engine");
    EXPECT_EQ(k.actionForPad("x"), "lights");
    EXPECT_EQ(engine.prefs().getString("Pad.engine"), "y");
    EXPECT_EQ(engine.prefs().getString("Pad.lights"), "x");
    EXPECT_EQ(k.actionFor("E"), "engine") << "the keys are a table of their own";
    EXPECT_FALSE(k.bindPad(engine.prefs(), "engine", "rightx")) << "the right stick looks";
    EXPECT_FALSE(k.bindPad(engine.prefs(), "fly", "a"));
    // A waiting rebinding takes a pad control as it takes a key, once.
    k.capture("horn");
    // An unknown control is refused without ending the wait, so the next call can still succeed.
    // That one ends it, and the third finds nothing waiting.
    EXPECT_FALSE(k.capturePad(engine.prefs(), "nothing"));
    EXPECT_TRUE(k.capturePad(engine.prefs(), "lb"));
    EXPECT_FALSE(k.capturePad(engine.prefs(), "rb"));
    EXPECT_EQ(k.actionForPad("lb"), "horn");
    EXPECT_EQ(k.capturing(), "");
    // One reset covers both tables, in memory and in the preferences.
    k.resetToDefaults(engine.prefs());
    EXPECT_EQ(k.actionForPad("x"), "engine");
    EXPECT_FALSE(engine.prefs().has("Pad.engine"));
}

TEST(InputKeyBindings, PadChangesAreRememberedAndOddEntriesKeepTheDefault) {
    fs::path dir = fs::temp_directory_path() / ("wf-pads-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / PrefStore::kFileName;
    {
        auto prefs = PrefStore::open(file);
        ASSERT_TRUE(prefs);
        KeyBindings k;
        k.load(*prefs);
        ASSERT_TRUE(k.bindPad(*prefs, "throttle", "a"));
        // Written straight into the store, past the checks of bindPad, to leave an entry that only
        // load can reject.
        prefs->setString("Pad.horn", "paddle9, ");
    }
    {
        auto prefs = PrefStore::open(file);
        ASSERT_TRUE(prefs);
        KeyBindings k;
        k.load(*prefs);
        // Throttle had two default controls, "rt" and "up", and A belonged to the handbrake. The
        // swap hands over only the first, so "up" ends without an action.
        EXPECT_EQ(k.actionForPad("a"), "throttle");
        EXPECT_EQ(k.actionForPad("up"), "") << "the new control replaced both old ones";
        EXPECT_EQ(k.actionForPad("rt"), "handbrake") << "which took the throttle's first one";
        EXPECT_EQ(k.actionForPad("b"), "horn") << "an unknown saved control keeps the default";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace wf
