// A small world for the menu components' tests: a scene written as JSON into a temporary content
// folder, a store that outlives one engine (so a test can start the menu twice), and a set clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/level/process_state.h"
#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/store/store_faults.h"
#include "tests/platform/store/store_test_support.h"
#include "tests/support/temp_dir.h"

namespace wf::testing {

inline LocalTime at(const char* iso) {
    auto t = parseIsoLocal(iso);
    if (!t) throw std::runtime_error(std::string("bad time in test: ") + iso);
    return *t;
}

inline LocalTime plusHours(LocalTime t, double hours) {
    return t + std::chrono::duration_cast<LocalTime::duration>(
                   std::chrono::duration<double, std::ratio<3600>>(hours));
}

// `n` objects "<prefix>0".. each with the given components (a JSON list) and children.
inline std::string numbered(const std::string& prefix, int n, const std::string& components,
                            const std::string& children = "[]") {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (i ? ", " : "") + std::string(R"({"name": ")") + prefix + std::to_string(i) +
               R"(", "components": )" + components + R"(, "children": )" + children + "}";
    return out;
}

// "/Path/<prefix>0", ... as a JSON list of references.
inline std::string refs(const std::string& path, int n, const std::string& suffix = "") {
    std::string out = "[";
    for (int i = 0; i < n; ++i)
        out += (i ? ", \"" : "\"") + path + std::to_string(i) + suffix + "\"";
    return out + "]";
}

// A short silent 16-bit mono WAV, so that sources in the test scenes really play.
inline void writeWav(const TempDir& dir, const std::string& rel, int samples = 8000) {
    auto le = [](std::string& s, unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    std::string w = "RIFF";
    le(w, 36 + unsigned(samples) * 2, 4);
    w += "WAVEfmt ";
    le(w, 16, 4), le(w, 1, 2), le(w, 1, 2), le(w, 8000, 4), le(w, 16000, 4), le(w, 2, 2),
        le(w, 16, 2);
    w += "data";
    le(w, unsigned(samples) * 2, 4);
    w += std::string(size_t(samples) * 2, '\0');
    dir.write(rel, w);
}

class MenuWorld {
  public:
    MenuWorld() {
        registerGameComponents();
        writeWav(dir, "sounds/beep.wav");
    }

    // Builds a fresh engine on the shared store, loads the scene and runs its first frame (the
    // components' start), with the device clock at `now`. `beforeLoad` runs on the new engine
    // before the scene loads (device facts, an ad manager).
    void start(const std::string& objectsJson, LocalTime now,
               const std::function<void(Engine&)>& beforeLoad = {}) {
        engine.reset();
        resetProcessState();
        dir.write("scenes/scenes.json", R"({"scenes": ["T", "GamePlay"]})");
        dir.write("scenes/T.json", R"({"objects": )" + objectsJson + "}");
        dir.write("scenes/GamePlay.json", R"({"objects": [{"name": "Road"}]})");
        engine = std::make_unique<Engine>(EngineOptions{dir.path()});
        engine->setPrefs(store.get());
        engine->device().setClock(now);
        if (beforeLoad) beforeLoad(*engine);
        ASSERT_TRUE(engine->scenes().loadNow("T"));
        engine->frame();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame();
    }

    template <class T>
    T& get() {
        T* c = engine->findComponent<T>();
        if (!c) throw std::runtime_error("no component in the test scene");
        return *c;
    }
    SceneObject& obj(const std::string& path) {
        SceneObject* o = engine->find(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    template <class T>
    T& comp(const std::string& path) {
        T* c = obj(path).get<T>();
        if (!c) throw std::runtime_error("no such component at " + path);
        return *c;
    }
    PrefStore& prefs() { return *store; }

    TempDir dir;
    std::unique_ptr<PrefStore> store = PrefStore::openInMemory();
    std::unique_ptr<Engine> engine;
};

// What a restart finds of a group of writes.
enum class Found { None, All, Part };

struct KillPoints {
    int none = 0, all = 0;
};

// Runs a player action once for every moment a kill could cut its writes short (after 0, 1, 2...
// file writes), each time on a fresh file store: `setup` starts the scene, `act` is the action,
// and `judge` says what of the action's keys the store a restart would read holds. Fails the
// test on a part; stops once the action's writes all went through.
template <class Setup, class Act, class Judge>
KillPoints atEveryWriteOf(MenuWorld& w, Setup setup, Act act, Judge judge) {
    KillPoints seen;
    for (long k = 0; k < 200; ++k) {
        SCOPED_TRACE("killed after write " + std::to_string(k));
        storefaults::reset();
        TempDir data;
        w.engine.reset();
        w.store = PrefStore::open(storeFile(data));
        setup();
        w.store->save();
        storefaults::setWriteBudget(k, storefaults::AfterBudget::Freeze);
        act();
        const bool finished = storefaults::writesRefused() == 0;
        storefaults::reset();
        TempDir after;
        auto restarted = PrefStore::open(copyAsKilled(storeFile(data), after));
        const Found found = judge(*restarted);
        EXPECT_NE(found, Found::Part) << restarted->toJson();
        if (found == Found::Part) break;
        seen.none += found == Found::None;
        seen.all += found == Found::All;
        if (finished) break;
    }
    w.engine.reset();
    w.store = PrefStore::openInMemory();
    return seen;
}

}  // namespace wf::testing
