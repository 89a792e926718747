// The committed fuzz corpora replayed through the fuzz targets' bodies: every input that once
// found a new path stays a regression test, with or without clang's fuzzer at hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_targets.h"

namespace wf {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpus(const std::string& target) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(fs::path(WF_TEST_DIR) / "fuzz/corpus" / target))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void replay(const std::string& target, void (*body)(const std::uint8_t*, std::size_t)) {
    auto files = corpus(target);
    ASSERT_GE(files.size(), 3u) << "the " << target << " corpus is missing";
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(FuzzCorpus, SceneLoader) {
    replay("scene_loader", fuzz::sceneLoader);
}
TEST(FuzzCorpus, PrefStore) {
    replay("pref_store", fuzz::prefStore);
}
TEST(FuzzCorpus, ScriptParser) {
    replay("script_parser", fuzz::scriptParser);
}

}  // namespace
}  // namespace wf
