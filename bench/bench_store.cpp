// PrefStore costs on a real file: one write (must stay well under a frame's slack, ~50 us),
// one read, a write followed by save(), and a claim-sized group of three writes in one commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/pref_store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
  public:
    BenchDir() {
        std::string name = (fs::temp_directory_path() / "wf-bench-store-XXXXXX").string();
        if (mkdtemp(name.data())) path_ = name;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    fs::path file() const { return path_ / wf::PrefStore::kFileName; }
    bool ok() const { return !path_.empty(); }

  private:
    fs::path path_;
};

// A settings file holds a few dozen keys; cycling over them keeps one hot row from flattering
// the numbers.
std::vector<std::string> benchKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 32; ++i) keys.push_back("settings.option" + std::to_string(i));
    return keys;
}

std::unique_ptr<wf::PrefStore> openFileStore(benchmark::State& state, const BenchDir& dir) {
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return nullptr;
    }
    auto store = wf::PrefStore::open(dir.file());
    if (!store->persistent()) {
        state.SkipWithError("store fell back to memory");
        return nullptr;
    }
    return store;
}

void BM_PrefStoreWrite(benchmark::State& state) {
    BenchDir dir;
    auto store = openFileStore(state, dir);
    if (!store) return;
    const auto keys = benchKeys();
    int i = 0;
    for (auto _ : state) {
        bool ok = store->setInt(keys[i % keys.size()], i);
        benchmark::DoNotOptimize(ok);
        ++i;
    }
}
BENCHMARK(BM_PrefStoreWrite);

void BM_PrefStoreRead(benchmark::State& state) {
    BenchDir dir;
    auto store = openFileStore(state, dir);
    if (!store) return;
    const auto keys = benchKeys();
    for (size_t k = 0; k < keys.size(); ++k) store->setInt(keys[k], static_cast<int>(k));
    size_t i = 0;
    for (auto _ : state) {
        int v = store->getInt(keys[i % keys.size()]);
        benchmark::DoNotOptimize(v);
        ++i;
    }
}
BENCHMARK(BM_PrefStoreRead);

void BM_PrefStoreSave(benchmark::State& state) {
    BenchDir dir;
    auto store = openFileStore(state, dir);
    if (!store) return;
    const auto keys = benchKeys();
    int i = 0;
    for (auto _ : state) {
        store->setInt(keys[i % keys.size()], i);
        bool ok = store->save();
        benchmark::DoNotOptimize(ok);
        ++i;
    }
}
BENCHMARK(BM_PrefStoreSave);

// A seven-day claim's shape: two ints and a time stamp, one commit, no save.
void BM_PrefStoreBatchOfThree(benchmark::State& state) {
    BenchDir dir;
    auto store = openFileStore(state, dir);
    if (!store) return;
    int i = 0;
    for (auto _ : state) {
        auto batch = store->batch();
        store->setInt("CurrentDay", i);
        store->setString("LastClaimTime", "2026-12-24T08:00:00");
        store->setInt("sco", i * 300);
        bool ok = batch.commit();
        benchmark::DoNotOptimize(ok);
        ++i;
    }
}
BENCHMARK(BM_PrefStoreBatchOfThree);

}  // namespace
