// ScriptRunner: the built-in commands and the target syntax.
#include "app/script_runner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/ads/ads_sdk.h"
#include "platform/ads/consent_sdk.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/input/gamepad.h"
#include "platform/input/input.h"
#include "platform/input/key_bindings.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_focus.h"
#include "platform/vehicle/autopilot.h"
#include "platform/vehicle/vehicle.h"

namespace wf {

namespace {

// The pad a scenario holds: its buttons as the lines left them, fed as the window feeds a pad.
struct ScriptPad : EngineModule {
    GamepadState state;
    GamepadFeed feed;
    static ScriptPad& of(Engine& e) {
        if (auto* p = e.module<ScriptPad>()) return *p;
        return e.addModule(std::make_unique<ScriptPad>());
    }
};

bool toDouble(const std::string& s, double& out);

}  // namespace

std::string ScriptRunner::padControl(const ScriptLine& l, PadControl& out) {
    out = PadControl{};
    if (const GamepadButtonInfo* b = gamepadButton(l.args[1])) {
        if (l.args[2] != "down" && l.args[2] != "up") return "wants down or up";
        out.button = b;
        out.value = l.args[2] == "down" ? 1.0f : 0.0f;
        return "";
    }
    if (const GamepadAxisInfo* a = gamepadAxis(l.args[1])) {
        bool trigger = l.args[1] == "lt" || l.args[1] == "rt";
        double v;
        if (!toDouble(l.args[2], v) || v < (trigger ? 0 : -1) || v > 1)
            return trigger ? "wants a trigger value from 0 to 1"
                           : "wants a stick value from -1 to 1";
        out.axis = a;
        out.value = float(v);
        return "";
    }
    std::string names;
    for (const GamepadButtonInfo& b : gamepadButtons()) names += std::string(" ") + b.name;
    for (const GamepadAxisInfo& a : gamepadAxes()) names += std::string(" ") + a.name;
    return "no pad button or axis '" + l.args[1] + "'; there are" + names;
}

namespace {

bool toDouble(const std::string& s, double& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool toInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string secondsText(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

// The longest a single line may step: a day of frames. Anything longer is a typo, and would not
// fit the frame counter either.
constexpr double kMaxWaitSeconds = 24 * 3600;
constexpr long long kMaxFrames = 24 * 3600 * 60;

// Seconds as a wait line gives them; false for anything outside 0..kMaxWaitSeconds.
bool toSeconds(const std::string& s, double& out) {
    return toDouble(s, out) && out >= 0 && out <= kMaxWaitSeconds;
}
const std::string kSecondsRange = "wants seconds from 0 to " + secondsText(kMaxWaitSeconds);

int framesFor(double seconds) {
    return int(std::clamp(std::llround(seconds * 60.0), 0LL, kMaxFrames));
}

void dumpTree(std::ostream& out, const SceneObject& o, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << o.name();
    if (!o.activeSelf()) out << " (hidden)";
    if (o.tag() != "Untagged") out << " [" << o.tag() << "]";
    for (auto& c : o.components()) out << " <" << c->typeName() << ">";
    out << "\n";
    for (auto& ch : o.children())
        if (!ch->destroyed()) dumpTree(out, *ch, depth + 1);
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, std::function<void()> step)
    : engine_(engine), step_(std::move(step)), out_(&std::cout) {
    if (!step_) step_ = [this] { engine_.frame(); };
    addBuiltins();
}

Component* ScriptRunner::findLive(const std::string& type) {
    Ref<Component>& known = found_[type];
    Component* c = known.get();
    if (!c || c->object().destroyed()) {
        c = engine_.findComponent(type);
        known.reset(c);
    }
    return c;
}

void ScriptRunner::addCommand(const std::string& name, int minArgs, int maxArgs, Command command) {
    commands_[name] = Entry{minArgs, maxArgs, std::move(command)};
}

void ScriptRunner::addSubcommand(const std::string& name, const std::string& sub, int minArgs,
                                 int maxArgs, Command command) {
    subcommands_[name][sub] = Entry{minArgs, maxArgs, std::move(command)};
    if (commands_.count(name)) return;
    addCommand(name, 1, kMaxArgs, [name](ScriptRunner& r, const ScriptLine& l) -> std::string {
        return r.subcommands_.at(name).at(l.args[1]).command(r, l);
    });
}

void ScriptRunner::markUnavailable(const std::string& name, int minArgs, int maxArgs,
                                   const std::string& reason) {
    addCommand(name, minArgs, maxArgs, [name, reason](ScriptRunner&, const ScriptLine&) {
        return "'" + name + "' is not available: " + reason;
    });
}

std::vector<std::string> ScriptRunner::tokenize(const std::string& line, std::string& error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    tok += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    tok += d;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return {};
            }
            out.push_back(tok);
        } else {
            size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

bool ScriptRunner::load(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read script " + file.string() +
                (std::filesystem::is_directory(file, ec) ? ": it is a folder"
                 : std::filesystem::exists(file, ec)     ? ": not a regular file"
                                                         : ": no such file");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read script " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script " + file.string();
        return false;
    }
    if (!loadText(ss.str(), file.string(), error)) return false;
    // A scenario that checks nothing would pass whatever the game does.
    if (lines_.empty()) {
        error = file.string() + ": the script has no lines to run";
        return false;
    }
    return true;
}

std::string ScriptRunner::argCount(const Entry& e) {
    return e.minArgs == e.maxArgs ? std::to_string(e.minArgs)
                                  : std::to_string(e.minArgs) + " to " + std::to_string(e.maxArgs);
}

bool ScriptRunner::loadText(const std::string& text, const std::string& name, std::string& error) {
    name_ = name;
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string tokErr;
        auto args = tokenize(raw, tokErr);
        if (!tokErr.empty()) {
            error = name + ":" + std::to_string(number) + ": " + tokErr;
            return false;
        }
        if (args.empty()) continue;
        auto it = commands_.find(args[0]);
        if (it == commands_.end()) {
            std::string all;
            for (auto& [k, e] : commands_) all += (all.empty() ? "" : ", ") + k;
            error = name + ":" + std::to_string(number) + ": unknown command '" + args[0] +
                    "'; the commands are " + all + " (app/script_runner.h says what each does)";
            return false;
        }
        int n = int(args.size()) - 1;
        if (n < it->second.minArgs || n > it->second.maxArgs) {
            error = name + ":" + std::to_string(number) + ": '" + args[0] + "' takes " +
                    argCount(it->second) + " arguments, got " + std::to_string(n);
            return false;
        }
        if (auto subs = subcommands_.find(args[0]); subs != subcommands_.end()) {
            std::string at = name + ":" + std::to_string(number) + ": '" + args[0];
            auto sub = subs->second.find(args[1]);
            if (sub == subs->second.end()) {
                std::string all;
                for (auto& [k, e] : subs->second) all += (all.empty() ? "" : ", ") + k;
                error = at + "' wants one of " + all + ", not '" + args[1] + "'";
                return false;
            }
            int m = n - 1;
            if (m < sub->second.minArgs || m > sub->second.maxArgs) {
                error = at + " " + args[1] + "' takes " + argCount(sub->second) +
                        " arguments, got " + std::to_string(m);
                return false;
            }
        }
        auto first = raw.find_first_not_of(" \t");
        lines_.push_back({number, raw.substr(first == std::string::npos ? 0 : first), args});
    }
    return true;
}

int ScriptRunner::run() {
    for (auto& line : lines_) {
        std::string why;
        try {
            why = commands_.at(line.args[0]).command(*this, line);
            engine_.flush();
        } catch (const std::exception& ex) {
            why = ex.what();
        }
        if (!why.empty()) {
            failure_ = name_ + ":" + std::to_string(line.number) + ": " + line.text + ": " + why;
            return 1;
        }
        if (quit_) break;
    }
    return 0;
}

void ScriptRunner::step(int frames) {
    for (int i = 0; i < frames && !engine_.device().quitRequested(); ++i) step_();
}

namespace {

// "[N]": the N-th live child; -1 for any other path step.
int childIndex(std::string_view part) {
    long long n;
    if (part.size() < 3 || part.front() != '[' || part.back() != ']' ||
        !toInt(std::string(part.substr(1, part.size() - 2)), n) || n < 0 || n > INT32_MAX)
        return -1;
    return int(n);
}

SceneObject* stepInto(const std::vector<SceneObject*>& live, std::string_view part) {
    if (int i = childIndex(part); i >= 0) return i < int(live.size()) ? live[size_t(i)] : nullptr;
    for (SceneObject* c : live)
        if (c->name() == part) return c;
    return nullptr;
}

std::vector<SceneObject*> liveChildren(const SceneObject& o) {
    std::vector<SceneObject*> out;
    for (auto& c : o.children())
        if (!c->destroyed()) out.push_back(c.get());
    return out;
}

// Walks "A/[2]/B" below `from`; nullptr with `error` naming the step that is missing.
SceneObject* walk(SceneObject* from, std::string_view rest, std::string& error) {
    while (from && !rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty()) continue;
        auto live = liveChildren(*from);
        SceneObject* next = stepInto(live, part);
        if (!next) {
            error = from->path() + (childIndex(part) >= 0
                                        ? " has " + std::to_string(live.size()) + " children, no " +
                                              std::string(part)
                                        : " has no child '" + std::string(part) + "'");
            return nullptr;
        }
        from = next;
    }
    return from;
}

}  // namespace

SceneObject* ScriptRunner::resolve(const std::string& target, std::string& error) {
    if (target.starts_with("/")) {
        if (target.find('[') == std::string::npos)
            if (SceneObject* o = engine_.find(target)) return o;
        std::string_view rest(target);
        rest.remove_prefix(1);
        size_t slash = rest.find('/');
        std::string_view root = rest.substr(0, slash);
        std::string why;
        SceneObject* o = stepInto(engine_.roots(), root);
        if (!o)
            why = "no root object '" + std::string(root) + "'";
        else if (slash != std::string_view::npos)
            o = walk(o, rest.substr(slash + 1), why);
        if (!o) error = "no object at " + target + " (" + why + ")";
        return o;
    }
    // "Component.field[3]/Child/[0]": the field's object, then the path below it.
    size_t slash = target.find('/');
    std::string head = target.substr(0, slash);
    size_t dot = head.find('.');
    if (dot == std::string::npos || dot == 0) {
        error = "'" + target + "' is neither an object path nor Component.field";
        return nullptr;
    }
    std::string comp = head.substr(0, dot);
    std::string field = head.substr(dot + 1);
    int index = -1;
    if (auto br = field.find('['); br != std::string::npos) {
        long long n;
        if (field.back() != ']' || !toInt(field.substr(br + 1, field.size() - br - 2), n) ||
            n < 0 || n > INT32_MAX) {
            error = "bad index in '" + target + "'";
            return nullptr;
        }
        index = int(n);
        field = field.substr(0, br);
    }
    Component* c = findLive(comp);
    if (!c) {
        error = "no live " + comp + " component";
        return nullptr;
    }
    const FieldDesc* f = c->type().field(field);
    if (!f) {
        error = comp + " has no field '" + field + "'";
        return nullptr;
    }
    if (!f->isReference()) {
        error = comp + "." + field + " does not hold an object";
        return nullptr;
    }
    if (f->isTable() != (index >= 0)) {
        error = f->isTable() ? comp + "." + field + " is a table: give an index"
                             : comp + "." + field + " is not a table";
        return nullptr;
    }
    SceneObject* o = nullptr;
    try {
        o = f->objectAt(*c, index);
        if (!o) error = head + " holds nothing";
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (o && slash != std::string::npos) {
        std::string why;
        o = walk(o, std::string_view(target).substr(slash + 1), why);
        if (!o) error = "no object at " + target + " (" + why + ")";
    }
    return o;
}

bool ScriptRunner::resolveField(const std::string& spec, FieldTarget& out, std::string& error) {
    // "TARGET:Component.field" picks the component on that object; object names hold no ':'
    // that a binding could use either.
    size_t colon = spec.rfind(':');
    std::string name = colon == std::string::npos ? spec : spec.substr(colon + 1);
    size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        error = "wants Component.field or TARGET:Component.field, not '" + spec + "'";
        return false;
    }
    std::string comp = name.substr(0, dot), field = name.substr(dot + 1);
    out.index = -1;
    if (auto br = field.find('['); br != std::string::npos) {
        long long n;
        if (field.back() != ']' || !toInt(field.substr(br + 1, field.size() - br - 2), n) ||
            n < 0 || n > INT32_MAX) {
            error = "bad index in '" + spec + "'";
            return false;
        }
        out.index = int(n);
        field = field.substr(0, br);
    }
    if (colon != std::string::npos) {
        SceneObject* o = resolve(spec.substr(0, colon), error);
        if (!o) return false;
        out.component = o->getByTypeName(comp);
        if (!out.component) {
            error = o->path() + " has no " + comp;
            return false;
        }
    } else {
        out.component = findLive(comp);
        if (!out.component) {
            error = "no live " + comp + " component";
            return false;
        }
    }
    out.field = out.component->type().field(field);
    if (!out.field) {
        error = comp + " has no field '" + field + "'";
        return false;
    }
    return true;
}

void ScriptRunner::addBuiltins() {
    addStateCommands();
    addCommand("wait", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double s;
        if (!toSeconds(l.args[1], s)) return kSecondsRange;
        r.step(framesFor(s));
        return "";
    });
    addCommand("frames", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        long long n;
        if (!toInt(l.args[1], n) || n < 0 || n > kMaxFrames)
            return "wants a frame count from 0 to " + std::to_string(kMaxFrames);
        r.step(int(n));
        return "";
    });
    addCommand("until", 2, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        bool wantVisible = l.args[2] == "visible";
        if (!wantVisible && l.args[2] != "hidden") return "wants visible or hidden";
        double timeout = r.untilTimeout();
        if (l.args.size() > 3 && !toSeconds(l.args[3], timeout))
            return "wants a timeout in seconds from 0 to " + secondsText(kMaxWaitSeconds);
        int limit = framesFor(timeout);
        std::string err;
        for (int f = 0;; ++f) {
            // The target may not exist yet (a scene still loading): keep waiting for it.
            SceneObject* o = r.resolve(l.args[1], err);
            if (o && o->activeInHierarchy() == wantVisible) return "";
            if (f >= limit || r.engine().device().quitRequested())
                return "still " +
                       std::string(o ? (wantVisible ? "hidden" : "visible")
                                     : "not there (" + err + ")") +
                       " after " + secondsText(timeout) + " s";
            r.step();
        }
    });
    addCommand("call", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& t = l.args[1];
        size_t dot = t.find('.');
        if (dot == std::string::npos) return "wants Component.handler";
        std::string comp = t.substr(0, dot), handler = t.substr(dot + 1);
        Component* c = r.engine().findComponent(comp);
        if (!c) return "no live " + comp + " component";
        const HandlerDesc* h = c->type().handler(handler);
        if (!h) return comp + " has no handler '" + handler + "'";
        h->call(*c);
        return "";
    });
    addCommand("clock", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        Device& d = r.engine().device();
        if (l.args[1] == "set") {
            std::string why;
            auto t = parseClockTime(l.args[2], why);
            if (!t) return "wants a local time like 2026-12-23T08:00:00 (" + why + ")";
            d.setClock(*t);
            return "";
        }
        if (l.args[1] == "advance") {
            double h;
            if (!toDouble(l.args[2], h)) return "wants hours";
            if (!d.advanceClock(h * 3600.0))
                return "would take the clock outside " + std::to_string(kClockFirstYear) + " to " +
                       std::to_string(kClockLastYear);
            return "";
        }
        return "wants 'set ISO-TIME' or 'advance HOURS'";
    });
    addCommand("net", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (l.args[1] != "online" && l.args[1] != "offline") return "wants online or offline";
        r.engine().device().setOnline(l.args[1] == "online");
        return "";
    });
    // Checks: "expect WHAT ARGS"; each kind counts its own arguments after WHAT.
    addSubcommand("expect", "position", 5, 5,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      std::string err;
                      SceneObject* o = r.resolve(l.args[2], err);
                      if (!o) return err;
                      Vec3 at = o->position();
                      const float have[3] = {at.x, at.y, at.z};
                      double tol;
                      if (!toDouble(l.args[6], tol) || tol < 0) return "wants a tolerance >= 0";
                      // "*" leaves that coordinate out, e.g. the height of a bus on its springs.
                      double d2 = 0;
                      for (int i = 0; i < 3; ++i) {
                          const std::string& a = l.args[size_t(3 + i)];
                          if (a == "*") continue;
                          double want;
                          if (!toDouble(a, want))
                              return "wants numbers (or *) for X Y Z, not '" + a + "'";
                          d2 += (have[i] - want) * (have[i] - want);
                      }
                      if (std::sqrt(d2) > tol) {
                          std::ostringstream m;
                          m << o->path() << " is at " << at.x << " " << at.y << " " << at.z << ", "
                            << std::sqrt(d2) << " from there";
                          return m.str();
                      }
                      return "";
                  });
    for (const char* what : {"visible", "hidden"}) {
        addSubcommand("expect", what, 1, 1,
                      [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                          std::string err;
                          SceneObject* o = r.resolve(l.args[2], err);
                          if (!o) return err;
                          bool visible = o->activeInHierarchy();
                          if (visible != (l.args[1] == "visible"))
                              return std::string("it is ") + (visible ? "visible" : "hidden");
                          return "";
                      });
    }
    addSubcommand("expect", "focused", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      SceneObject* f = UiFocus::of(r.engine()).focused();
                      if (l.args[2] == "none") return f ? "the focus is on " + f->path() : "";
                      std::string err;
                      SceneObject* o = r.resolve(l.args[2], err);
                      if (!o) return err;
                      if (f != o)
                          return "the focus is on " + (f ? f->path() : std::string("nothing"));
                      return "";
                  });
    addSubcommand("expect", "pref", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        PrefStore& s = r.engine().prefs();
        const std::string& key = l.args[2];
        const std::string& want = l.args[3];
        auto type = s.typeOf(key);
        if (!type) return "pref '" + key + "' is absent";
        switch (*type) {
            case PrefType::Int: {
                long long w;
                int have = s.getInt(key);
                if (!toInt(want, w))
                    return "pref '" + key + "' is an int (" + std::to_string(have) + "); '" + want +
                           "' is not";
                if (have != w) return "pref '" + key + "' is " + std::to_string(have);
                return "";
            }
            case PrefType::Float: {
                double w;
                float have = s.getFloat(key);
                if (!toDouble(want, w))
                    return "pref '" + key + "' is a float; '" + want + "' is not";
                if (std::abs(have - w) > 1e-4 * std::max(1.0, std::abs(w)))
                    return "pref '" + key + "' is " + std::to_string(have);
                return "";
            }
            case PrefType::String: {
                std::string have = s.getString(key);
                if (have != want) return "pref '" + key + "' is \"" + have + "\"";
                return "";
            }
        }
        return "";
    });
    addSubcommand("expect", "nopref", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      if (r.engine().prefs().has(l.args[2]))
                          return "pref '" + l.args[2] + "' exists";
                      return "";
                  });
    addSubcommand("expect", "scene", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& have = r.engine().scenes().activeScene();
        if (have != l.args[2]) return "the scene is '" + have + "'";
        return "";
    });
    addSubcommand("expect", "log", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (!r.log_.contains(l.args[2])) return "no log line contains \"" + l.args[2] + "\"";
        return "";
    });
    addSubcommand("expect", "text", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        SceneObject* o = r.resolve(l.args[2], err);
        if (!o) return err;
        Text* t = o->getInChildren<Text>();
        if (!t) return o->path() + " has no Text";
        if (t->text != l.args[3]) return "the text is \"" + t->text + "\"";
        return "";
    });
    addCommand("dump", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (l.args[1] == "prefs") {
            r.out() << r.engine().prefs().toJson() << "\n";
            return "";
        }
        if (l.args[1] == "tree") {
            r.out() << "scene " << r.engine().scenes().activeScene() << "\n";
            for (SceneObject* root : r.engine().roots()) dumpTree(r.out(), *root, 1);
            return "";
        }
        return "wants prefs or tree";
    });
    addCommand("app", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (l.args[1] != "background" && l.args[1] != "foreground")
            return "wants background or foreground";
        r.engine().setApplicationPaused(l.args[1] == "background");
        return "";
    });
    // --- the simulated ads and consent SDKs ---
    addCommand("ads", 1, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        AdsSdk& sdk = AdsSdk::of(r.engine());
        AdsConfig& c = sdk.config();
        const std::string& what = l.args[1];
        auto number = [&](double& out) -> std::string {
            if (l.args.size() != 3 || !toDouble(l.args[2], out) || out < 0)
                return "'ads " + what + "' wants a number of 0 or more";
            return "";
        };
        double v = 0;
        if (what == "fill" || what == "nofill" || what == "fail") {
            c.fill = what == "fill"     ? AdsFill::Always
                     : what == "nofill" ? AdsFill::Never
                                        : AdsFill::Fail;
        } else if (what == "rate") {
            if (auto e = number(v); !e.empty() || v > 1) return "'ads rate' wants a share 0..1";
            c.fill = AdsFill::Rate;
            c.fillRate = v;
        } else if (what == "latency" || what == "length") {
            if (auto e = number(v); !e.empty()) return e;
            (what == "latency" ? c.latency : c.adLength) = v;
        } else if (what == "showfail") {
            if (l.args.size() != 3 || (l.args[2] != "on" && l.args[2] != "off"))
                return "'ads showfail' wants on or off";
            c.showFails = l.args[2] == "on";
        } else if (what == "close") {
            if (!sdk.fullScreenShowing()) return "no full-screen ad is showing";
            sdk.closeShowing();
        } else if (what == "expect" && l.args.size() == 3) {
            std::string want = l.args[2], got = "none";
            if (auto s = sdk.showing()) got = adFormatName(s->format);
            if (want == "banners" || want.starts_with("banners=")) {
                static const char* names[] = {"top",        "bottom",      "topleft", "topright",
                                              "bottomleft", "bottomright", "center"};
                std::vector<std::string> on;
                for (auto& b : sdk.visibleBanners()) on.push_back(names[int(b->position())]);
                std::sort(on.begin(), on.end());
                got.clear();
                for (auto& n : on) got += (got.empty() ? "" : ",") + n;
                if (got.empty()) got = "none";
                want = want == "banners" ? "none" : want.substr(8);
                std::vector<std::string> parts;
                std::stringstream ss(want);
                for (std::string p; std::getline(ss, p, ',');) parts.push_back(p);
                std::sort(parts.begin(), parts.end());
                want.clear();
                for (auto& p : parts) want += (want.empty() ? "" : ",") + p;
                return got == want ? "" : "banners on screen: " + got + ", not " + want;
            }
            return got == want ? "" : "full-screen ad: " + got + ", not " + want;
        } else {
            return "wants fill|nofill|fail, rate P, latency S, length S, showfail on|off, close, "
                   "expect KIND|none|banners=LIST";
        }
        return "";
    });
    addCommand("consent", 1, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        ConsentSdk& sdk = ConsentSdk::of(r.engine());
        ConsentConfig& c = sdk.config();
        const std::string& what = l.args[1];
        std::string arg = l.args.size() > 2 ? l.args[2] : "";
        if (what == "region" && (arg == "required" || arg == "notrequired")) {
            c.formRequired = arg == "required";
        } else if (what == "answer" && (arg == "consent" || arg == "decline" || arg == "wait")) {
            c.answer = arg == "consent"   ? ConsentAnswer::Consent
                       : arg == "decline" ? ConsentAnswer::Decline
                                          : ConsentAnswer::Wait;
        } else if (what == "fail" && (arg == "update" || arg == "form" || arg == "none")) {
            c.updateFails = arg == "update";
            c.formFails = arg == "form";
        } else if (what == "tap" && (arg == "consent" || arg == "decline")) {
            if (!sdk.formShowing()) return "the consent form is not showing";
            sdk.answerForm(arg == "consent");
        } else if (what == "forget" && arg.empty()) {
            sdk.forget();
        } else if (what == "expect" && (arg == "form" || arg == "noform")) {
            if (sdk.formShowing() != (arg == "form"))
                return std::string("the consent form is ") + (sdk.formShowing() ? "" : "not ") +
                       "showing";
        } else {
            return "wants region required|notrequired, answer consent|decline|wait, fail "
                   "update|form|none, tap consent|decline, forget, expect form|noform";
        }
        return "";
    });
    addCommand("quit", 0, 0, [](ScriptRunner& r, const ScriptLine&) -> std::string {
        r.quit_ = true;
        return "";
    });

    // A control reacts only while visible and interactable, and only to a finger that reaches
    // it: the tap lands on its centre, through the same hit test as the window's pointer.
    auto control = [](ScriptRunner& r, const std::string& target, auto* tag,
                      std::string& err) -> std::remove_pointer_t<decltype(tag)>* {
        using T = std::remove_pointer_t<decltype(tag)>;
        SceneObject* o = r.resolve(target, err);
        if (!o) return nullptr;
        T* c = o->get<T>();
        if (!c) {
            err = o->path() + " has no " + T::kTypeName;
            return nullptr;
        }
        if (!o->activeInHierarchy()) {
            err = o->path() + " is hidden";
            return nullptr;
        }
        if (!c->canReact()) {
            err = o->path() + " is not interactable";
            return nullptr;
        }
        UiTap tap = uiTapOn(r.engine(), *o);
        if (!tap.reaches) {
            err = tap.why;
            return nullptr;
        }
        return c;
    };
    addCommand("click", 1, 1, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        Button* b = control(r, l.args[1], static_cast<Button*>(nullptr), err);
        if (!b) return err;
        b->pointerDown();
        b->pointerUp();
        b->click();
        return "";
    });
    addCommand("hold", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double s;
        if (!toSeconds(l.args[2], s)) return kSecondsRange;
        std::string err;
        Selectable* c = control(r, l.args[1], static_cast<Selectable*>(nullptr), err);
        if (!c) return err;
        Ref<Selectable> held(c);
        c->pointerDown();
        r.step(framesFor(s));
        if (held) held->pointerUp();
        return "";
    });
    addCommand("slide", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double v;
        if (!toDouble(l.args[2], v)) return "wants a number";
        std::string err;
        Slider* c = control(r, l.args[1], static_cast<Slider*>(nullptr), err);
        if (!c) return err;
        c->slide(float(v));
        return "";
    });
    addCommand("type", 2, 2, [control](ScriptRunner& r, const ScriptLine& l) -> std::string {
        std::string err;
        InputField* c = control(r, l.args[1], static_cast<InputField*>(nullptr), err);
        if (!c) return err;
        c->type(l.args[2]);
        return "";
    });
    // Keys and axes go in as held keys and a script's own axis source, so a window polling
    // its keyboard every frame does not undo them.
    // The mouse as the cursor picture reads it: "pointer X Y" (canvas pixels), "pointer down",
    // "pointer up", "pointer leave". A press on a slider's knob holds it, as in the window.
    addCommand("pointer", 1, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        Pointer& p = Pointer::of(r.engine());
        if (l.args.size() == 3) {
            double x, y;
            if (!toDouble(l.args[1], x) || !toDouble(l.args[2], y))
                return "wants X Y on the 1280x720 canvas";
            p.moveTo(float(x), float(y));
            return "";
        }
        const std::string& a = l.args[1];
        if (a == "down") {
            p.press();
            SceneObject* o = p.inside() ? uiControlAt(r.engine(), p.x(), p.y()) : nullptr;
            if (auto* s = o ? o->get<Slider>() : nullptr; s && s->canReact())
                p.holdControl(*o, true);
        } else if (a == "up") {
            p.release();
        } else if (a == "leave") {
            p.leave();
        } else {
            return "wants X Y, down, up or leave";
        }
        return "";
    });
    addSubcommand("expect", "cursor", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      CursorShape want;
                      if (!parseCursorName(l.args[2], want))
                          return "wants arrow, hand, grab or click";
                      CursorShape have = Pointer::of(r.engine()).cursor;
                      if (have != want) return std::string("the cursor is ") + cursorName(have);
                      return "";
                  });
    addCommand("key", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& name = l.args[1];
        if (l.args[2] != "down" && l.args[2] != "up") return "wants down or up";
        bool down = l.args[2] == "down";
        // An action by name, or a key of the keyboard doing what the bindings make it do; "look"
        // is the right mouse button held to look around.
        if (Input::isAxisKey(name) || KeyBindings::isAction(name) || name == "look") {
            Input::of(r.engine()).setKey(name, down);
            return "";
        }
        if (!KeyBindings::isKeyName(name)) {
            std::string all;
            for (const std::string& a : KeyBindings::actions())
                all += (all.empty() ? "" : ", ") + a;
            return "no key or action '" + name + "'; actions: left, right, " + all +
                   "; keys as the keyboard names them: W, Up, Space, Escape, F5, ...";
        }
        // As in the window: a waiting rebinding takes the key, then the UI's keys work the focus
        // while there is something to press.
        if (down && KeyBindings::of(r.engine()).captureKey(r.engine().prefs(), name)) return "";
        if (down && UiFocus::of(r.engine()).keyDown(name, false)) return "";
        std::string action = KeyBindings::of(r.engine()).actionFor(name);
        if (!action.empty()) Input::of(r.engine()).setKey(action, down);
        if (KeyBindings::isRawKey(name)) Input::of(r.engine()).setButton(name, down);
        return "";
    });
    // A game pad's button or axis, through the same focus and pad mapping as a real pad in the
    // window (a window run sends it through a virtual game controller instead).
    addCommand("pad", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        PadControl c;
        if (std::string e = padControl(l, c); !e.empty()) return e;
        ScriptPad& pad = ScriptPad::of(r.engine());
        if (c.button)
            pad.state.*(c.button->member) = c.value != 0;
        else
            pad.state.*(c.axis->member) = c.value;
        GamepadState fed = pad.state;
        UiFocus::of(r.engine()).padFrame(fed);
        pad.feed.apply(Input::of(r.engine()), {fed}, KeyBindings::of(r.engine()));
        return "";
    });
    addCommand("axis", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (!Input::isAxis(l.args[1]))
            return "no axis '" + l.args[1] +
                   "'; axes: throttle, brake, steer, handbrake, lookX, lookY, lookDragX, lookDragY";
        double v;
        if (!toDouble(l.args[2], v) || v < -1 || v > 1) return "wants a value from -1 to 1";
        Input::of(r.engine()).setAxisFrom("script", l.args[1], float(v));
        return "";
    });
    addCommand("drive", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        if (l.args[1] == "off") {
            if (Autopilot* a = Autopilot::find(r.engine())) a->disengage();
            return "";
        }
        if (l.args[1] != "autopilot") return "wants autopilot or off";
        if (!Vehicle::active(r.engine())) return "no vehicle is being driven";
        if (!DrivePath::current(r.engine())) return "no drive path is shown";
        Autopilot::of(r.engine()).engage();
        return "";
    });
    markUnavailable("screenshot", 1, 1, "this build has no renderer yet");
}

}  // namespace wf
