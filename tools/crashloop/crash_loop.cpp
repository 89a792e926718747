// wf_crashloop: a child process plays a scripted game through the game's own components (profile,
// seven-day claims, garage purchases, finished levels and their pay, the settings) on a real
// data folder and is SIGKILLed at a random moment, again and again. After every kill the store
// must pass the integrity check, hold every write the child had acknowledged, and keep the money
// invariant: every claimed day paid, every owned bus paid for.
//
//   wf_crashloop [KILLS] [--seed N] [--dir DIR]      (KILLS defaults to 1000)
//
// Not part of the test suite (it runs for minutes); `./run crashloop [KILLS]` builds and runs it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/level/process_state.h"
#include "game/level/saved_keys.h"
#include "game/menu/daily_reward_manager.h"
#include "game/menu/main_menu.h"
#include "game/menu/money.h"
#include "game/menu/seven_day_rewards.h"
#include "game/menu/user_profile_manager.h"
#include "game/menu/vehicle_selection.h"
#include "game/register.h"
#include "game/route/finish_pay.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/ui.h"

namespace fs = std::filesystem;
using namespace wf;

namespace {

// ---------------------------------------------------------------------------------------------
// Messages from the child, over a pipe: a type, a sequence number and a text.

enum Kind : char {
    kHello = 'H',     // text: the bus prices, space-separated
    kIntent = 'B',    // about to act; text: the whole store as it must be afterwards (JSON)
    kDone = 'A',      // the action returned; text: the whole store now
    kMismatch = 'X',  // the store is not what the action should have made of it
};

struct Message {
    char kind;
    int32_t seq;
    std::string text;
};

bool send(int fd, char kind, int32_t seq, const std::string& text) {
    std::string m(1, kind);
    uint32_t len = uint32_t(text.size());
    m.append(reinterpret_cast<const char*>(&seq), sizeof seq);
    m.append(reinterpret_cast<const char*>(&len), sizeof len);
    m += text;
    // One write per message: a kill never leaves half of one for the parent to read.
    return write(fd, m.data(), m.size()) == ssize_t(m.size());
}

std::vector<Message> parse(const std::string& bytes) {
    std::vector<Message> out;
    size_t at = 0;
    while (bytes.size() - at >= 9) {
        Message m;
        m.kind = bytes[at];
        uint32_t len;
        std::memcpy(&m.seq, bytes.data() + at + 1, 4);
        std::memcpy(&len, bytes.data() + at + 5, 4);
        if (bytes.size() - at - 9 < len) break;
        m.text = bytes.substr(at + 9, len);
        out.push_back(std::move(m));
        at += 9 + len;
    }
    return out;
}

const LocalTime kFirstDay = *parseIsoLocal("2026-01-05T09:00:00");

// ---------------------------------------------------------------------------------------------
// The child: the menu scene from the game's content on the data folder, and a player.

[[noreturn]] void play(const fs::path& dir, int fd, uint64_t seed) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    Log::setStderrLevel(LogLevel::Error);
    registerGameComponents();
    resetProcessState();
    auto store = PrefStore::open(dir / PrefStore::kFileName);
    if (!store->persistent() || !store->lastError().empty()) _exit(4);
    PrefStore& prefs = *store;

    Engine engine(EngineOptions{WF_CONTENT_DIR});
    engine.setPrefs(store.get());
    Device& device = engine.device();
    // The clock starts at the last claim: the daily calendar then sees no new day to write.
    std::optional<LocalTime> last = parseIsoLocal(prefs.getString(keys::LastClaimTime));
    device.setClock(last ? *last : kFirstDay);
    if (!engine.scenes().loadNow("MainMenu")) _exit(6);
    // The daily calendar shares the day counter with the seven-day one by design, and moves it
    // on without pay: left out here, so the counter counts paid seven-day claims only.
    if (auto* daily = engine.findComponent<DailyRewardManager>()) daily->setEnabled(false);
    engine.frame();
    auto* calendar = engine.findComponent<SevenDayRewards>();
    auto* garage = engine.findComponent<VehicleSelection>();
    auto* menu = engine.findComponent<MainMenu>();
    auto* profile = engine.findComponent<UserProfileManager>();
    if (!calendar || !garage || !menu || !profile || !menu->music.get()) _exit(7);

    std::string prices;
    for (int p : garage->VehiclePrice) prices += std::to_string(p) + " ";
    send(fd, kHello, 0, prices);

    // A shadow store takes each action's expected effect; the real one must end up equal to it.
    auto shadow = PrefStore::openInMemory();
    for (const PrefEntry& e : prefs.entries()) {
        if (e.type == PrefType::Int) shadow->setInt(e.key, int(e.intValue));
        if (e.type == PrefType::Float) shadow->setFloat(e.key, float(e.floatValue));
        if (e.type == PrefType::String) shadow->setString(e.key, e.stringValue);
    }
    int32_t seq = 0;
    send(fd, kDone, seq, prefs.toJson());

    std::mt19937_64 rng(seed);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const int buses = int(garage->VehiclePrice.size());
    for (;;) {
        std::function<void()> act;
        const int day = prefs.getInt(keys::CurrentDay);
        int affordable = -1;
        for (int v = 1; v < buses; ++v)
            if (prefs.getInt(keys::vehicle(v)) != 1 &&
                garage->VehiclePrice[size_t(v)] <= prefs.getInt(keys::sco))
                affordable = v;
        bool allOwned = true;
        for (int v = 1; v < buses; ++v) allOwned &= prefs.getInt(keys::vehicle(v)) == 1;

        switch (pick(6)) {
            case 0:  // the profile, once
                if (prefs.has(keys::UserName)) continue;
                shadow->setString(keys::UserName, "Driver");
                shadow->setString(keys::CompanyName, "Night Line");
                shadow->setInt(keys::SelectedIndex, 1);
                act = [&] {
                    profile->userName = "Driver";
                    profile->companyName = "Night Line";
                    profile->selectedButtonIndex = 1;
                    profile->SaveData();
                };
                break;
            case 1: {  // the next seven-day claim, once its wait is over
                if (day >= 7) continue;
                device.advanceClock(300 * 3600.0);
                calendar->InitializeRewards();
                const LocalTime now = device.now();
                shadow->setInt(keys::CurrentDay, day + 1);
                shadow->setString(keys::LastClaimTime, formatIsoLocal(now));
                shadow->setInt(keys::sco, money::add(shadow->getInt(keys::sco),
                                                     SevenDayRewards::rewards[size_t(day)]));
                const std::string handler = "ClaimDay" + std::to_string(day + 1);
                act = [&, handler] { typeOf<SevenDayRewards>().handler(handler)->call(*calendar); };
                break;
            }
            case 2:  // a bus the balance covers
                if (affordable < 0) continue;
                shadow->setInt(keys::sco, shadow->getInt(keys::sco) -
                                              garage->VehiclePrice[size_t(affordable)]);
                shadow->setInt(keys::vehicle(affordable), 1);
                act = [&, affordable] {
                    VehicleSelection::_index = affordable;
                    garage->Buy();
                };
                break;
            case 3: {  // a level finished: its mark, then (a later commit) its pay
                const int level = pick(5);
                if (pick(2) == 0) {
                    shadow->setInt(keys::levels(level), 1);
                    act = [&, level] { route::markLevelDone(prefs, level); };
                } else {
                    shadow->setInt(keys::Total_Cash,
                                   money::add(shadow->getInt(keys::Total_Cash), route::kLevelPay));
                    shadow->setInt(keys::LevelCash, route::kLevelPay);
                    act = [&] { route::payLevel(prefs); };
                }
                break;
            }
            case 4: {  // the settings: the music slider, or the control type
                if (pick(2) == 0) {
                    const float v = float(pick(101)) / 100.0f;
                    shadow->setFloat(keys::Music, v);
                    act = [&, v] {
                        menu->music->value = v;
                        menu->MusicControl();
                    };
                } else {
                    const bool wheel = pick(2) == 0;
                    shadow->setInt(keys::MobileControl, wheel ? 1 : 0);
                    act = [&, wheel] { wheel ? menu->Steering() : menu->Touch(); };
                }
                break;
            }
            case 5:  // all seven days claimed and every bus owned: a new game on the same folder
                if (day < 7 || !allOwned) continue;
                shadow->deleteAll();
                act = [&] {
                    auto fresh = prefs.batch();
                    prefs.deleteAll();
                    fresh.commit();
                    device.setClock(kFirstDay);
                };
                break;
        }
        ++seq;
        const std::string expected = shadow->toJson();
        send(fd, kIntent, seq, expected);
        act();
        const std::string now = prefs.toJson();
        if (now != expected) {
            send(fd, kMismatch, seq, "expected " + expected + "\n   found " + now);
            _exit(5);
        }
        send(fd, kDone, seq, now);
        engine.frame();
        if (prefs.toJson() != now) {
            send(fd, kMismatch, seq, "a frame wrote to the store: " + prefs.toJson());
            _exit(5);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The parent.

std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

struct Figures {
    int kills = 0, duringStart = 0, duringAction = 0, betweenActions = 0;
    int lost = 0, integrity = 0, money = 0, mismatches = 0, foundNew = 0;
    long actions = 0;
};

int usage() {
    std::fprintf(stderr, "usage: wf_crashloop [KILLS] [--seed N] [--dir DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child") {
        play(argv[2], std::atoi(argv[3]), std::strtoull(argv[4], nullptr, 10));
    }
    int kills = 1000;
    uint64_t seed = std::random_device{}();
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
            kills = std::atoi(a.c_str());
        } else {
            return usage();
        }
    }
    if (dir.empty()) dir = fs::temp_directory_path() / ("wf-crashloop-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::printf("crash loop: %d kills, seed %llu, data in %s\n", kills, (unsigned long long)seed,
                dir.c_str());
    std::fflush(stdout);
    std::mt19937_64 rng(seed);
    const std::string self = fs::read_symlink("/proc/self/exe");
    const fs::path file = dir / PrefStore::kFileName;

    Figures f;
    std::vector<int> prices;
    std::string known = "{}";  // the store as the last check found it
    std::string acknowledged = known;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < kills; ++round) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const std::string childSeed = std::to_string(rng());
        const std::string fdText = std::to_string(fds[1]);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            execl(self.c_str(), self.c_str(), "--child", dir.c_str(), fdText.c_str(),
                  childSeed.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        std::string bytes;
        auto drain = [&] {
            char buf[65536];
            ssize_t n;
            while ((n = read(fds[0], buf, sizeof buf)) > 0) bytes.append(buf, size_t(n));
        };
        auto waitFor = [&](auto ready, int timeoutMs) {
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            while (!ready() && std::chrono::steady_clock::now() < until) {
                pollfd p{fds[0], POLLIN, 0};
                poll(&p, 1, 5);
                drain();
            }
        };
        // One kill in five may land anywhere from the start; the others once the child plays.
        std::uniform_int_distribution<int> early(0, 60), later(0, 40);
        if (round % 5 == 0) {
            usleep(useconds_t(early(rng)) * 1000);
        } else {
            waitFor([&] { return bytes.find(char(kDone)) != std::string::npos; }, 20000);
            usleep(useconds_t(later(rng)) * 1000);
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        fcntl(fds[0], F_SETFL, 0);
        drain();
        close(fds[0]);
        ++f.kills;

        // What the child said, in order.
        int32_t lastDone = -1, lastIntent = -1;
        std::string doneState, intentState;
        for (const Message& m : parse(bytes)) {
            if (m.kind == kHello && prices.empty()) {
                for (size_t at = 0; at < m.text.size();) {
                    size_t end = m.text.find(' ', at);
                    prices.push_back(std::atoi(m.text.substr(at, end - at).c_str()));
                    at = end + 1;
                }
            } else if (m.kind == kDone) {
                if (m.seq == 0 && m.text != known) {
                    std::printf("kill %d: the game changed the store while starting: %s -> %s\n",
                                round, known.c_str(), m.text.c_str());
                    ++f.mismatches;
                }
                lastDone = m.seq, doneState = m.text;
                f.actions += m.seq > 0;
            } else if (m.kind == kIntent) {
                lastIntent = m.seq, intentState = m.text;
            } else if (m.kind == kMismatch) {
                std::printf("kill %d: action %d: %s\n", round, m.seq, m.text.c_str());
                ++f.mismatches;
            }
        }
        if (!WIFSIGNALED(status)) {
            std::printf("kill %d: the child stopped by itself (status %d)\n", round, status);
            ++f.mismatches;
        }
        if (lastDone < 0) {
            ++f.duringStart;
        } else if (lastIntent > lastDone) {
            ++f.duringAction;
        } else {
            ++f.betweenActions;
        }
        if (lastDone >= 0) acknowledged = doneState;

        // The store as the next start finds it.
        LogCapture log;
        std::string found;
        int day = 0, sco = 0;
        long owedForBuses = 0;
        std::vector<int> owned;
        {
            auto store = PrefStore::open(file);
            if (!store->persistent() || log.count(LogLevel::Error) > 0) {
                std::printf("kill %d: the store did not open cleanly: %s\n", round,
                            log.dump().c_str());
                ++f.integrity;
            }
            found = store->toJson();
            day = store->getInt(keys::CurrentDay);
            sco = store->getInt(keys::sco);
            for (size_t v = 1; v < prices.size(); ++v)
                if (store->getInt(keys::vehicle(int(v))) == 1)
                    owedForBuses += prices[v], owned.push_back(int(v));
        }
        const std::string check = integrityOf(file);
        if (check != "ok") {
            std::printf("kill %d: integrity check: %s\n", round, check.c_str());
            ++f.integrity;
        }
        const bool asAcknowledged = found == acknowledged;
        const bool asIntended = lastIntent > lastDone && found == intentState;
        if (!asAcknowledged && !asIntended) {
            std::printf(
                "kill %d: lost or partial writes\n  acknowledged %s\n  found        %s\n%s%s\n",
                round, acknowledged.c_str(), found.c_str(),
                lastIntent > lastDone ? "  in flight    " : "",
                lastIntent > lastDone ? intentState.c_str() : "");
            ++f.lost;
        }
        f.foundNew += asIntended && !asAcknowledged;
        long paid = 0;
        for (int d = 0; d < day && d < 7; ++d) paid += SevenDayRewards::rewards[size_t(d)];
        if (day < 0 || day > 7 || long(sco) != paid - owedForBuses) {
            std::printf(
                "kill %d: money: day %d claimed (%ld paid), buses owned cost %ld, balance %d\n",
                round, day, paid, owedForBuses, sco);
            ++f.money;
        }
        known = acknowledged = found;
        if ((round + 1) % 100 == 0) {
            std::printf("  %d kills: %d lost, %d integrity failures, %d money breaks\n", round + 1,
                        f.lost, f.integrity, f.money);
            std::fflush(stdout);
        }
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "crash loop: %d kills in %.0f s (%d while starting, %d inside an action, %d between "
        "actions; %d found the action in flight done), %ld actions acknowledged\n"
        "  lost writes: %d, integrity failures: %d, money invariant breaks: %d, model "
        "mismatches: %d\n",
        f.kills, secs, f.duringStart, f.duringAction, f.betweenActions, f.foundNew, f.actions,
        f.lost, f.integrity, f.money, f.mismatches);
    fs::remove_all(dir);
    return f.lost + f.integrity + f.money + f.mismatches == 0 ? 0 : 1;
}
