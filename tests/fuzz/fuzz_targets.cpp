// The fuzz targets' bodies. Bad input must come back as a clear error; anything else (a crash,
// a sanitizer report, an exception of another kind) is a finding.
#include "tests/fuzz/fuzz_targets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/script_runner.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/register.h"
#include "platform/scene/scene_data.h"
#include "platform/scene/scene_loader.h"
#include "platform/store/pref_store.h"

namespace wf::fuzz {

namespace fs = std::filesystem;

namespace {

// A content folder of its own, so includes resolve (and mostly fail) inside it.
const fs::path& scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("wf-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d / "scenes");
        std::ofstream(d / "scenes/part.json") << R"({"objects": [{"name": "Part"}]})";
        return d;
    }();
    return dir;
}

void quiet() {
    static bool once = [] {
        Log::setStderrEnabled(false);  // bad input is expected; findings are crashes
        registerPlatformComponents();
        return true;
    }();
    (void)once;
}

}  // namespace

void sceneLoader(const std::uint8_t* data, std::size_t size) {
    quiet();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<SceneData> scene;
    try {
        scene = std::make_shared<SceneData>(
            parseSceneText(text, scratch() / "scenes/fuzz.json", scratch()));
    } catch (const SceneError&) {
        return;  // refused with file, pointer and reason: what bad data should get
    }
    // A valid scene must also build and live through frames without harm.
    Engine engine(EngineOptions{scratch()});
    SceneBuilder builder(scene);
    while (!builder.step(64)) {
    }
    engine.adopt(builder.takeRoots());
    engine.frame();
    engine.frame();
}

void prefStore(const std::uint8_t* data, std::size_t size) {
    quiet();
    fs::path dir = scratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    fs::path file = dir / PrefStore::kFileName;
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto store = PrefStore::open(file);
    std::string json = store->toJson();
    store->setInt("fuzz.count", store->getInt("fuzz.count") + 1);
    store->setString("fuzz.text", json.substr(0, 64));
    store->save();
    // Whatever it made of the bytes, it opens again and keeps the write.
    store.reset();
    PrefStore::open(file)->toJson();
}

void scriptParser(const std::uint8_t* data, std::size_t size) {
    quiet();
    static Engine engine(EngineOptions{scratch()});
    ScriptRunner runner(engine, [] {});
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    runner.loadText(text, "fuzz.wfs", error);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string tokError;
        ScriptRunner::tokenize(line, tokError);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace wf::fuzz
