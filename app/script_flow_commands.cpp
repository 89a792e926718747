// ScriptRunner: stepping time, calling handlers, the device's clock and network, the app going to
// the background, dumps and quitting.
#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/core/describe.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"

namespace wf {

namespace {

// Fills the command table with the lines that pass time, call handlers, change the device's state,
// print dumps and end the run. The handlers index l.args without a size check, because loadText
// has already held each line to the counts given to addCommand. Whatever text they return becomes
// the end of run's failure message. wait, frames and until all go through ScriptRunner::step,
// which stops stepping once the device has a quit request. dumpTree serves the dump command,
// writing one object per line and indenting children two spaces deeper than their parent.
void dumpTree(std::ostream& out, const SceneObject& o, int depth) {
    out << std::string(size_t(depth) * 2, ' ') << o.name();
    // This is the object's own switch, so a child under a hidden parent is not marked unless it is
    // switched off itself.
    if (!o.activeSelf()) out << " (hidden)";
    if (o.tag() != "Untagged") out << " [" << o.tag() << "]";
    for (auto& c : o.components()) out << " <" << c->typeName() << ">";
    out << "\n";
    for (auto& ch : o.children())
        if (!ch->destroyed()) dumpTree(out, *ch, depth + 1);
}

}  // namespace

void ScriptRunner::addFlowCommands() {
    addCommand("wait", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        double s;
        if (!toSeconds(l.args[1], s)) return kSecondsRange;
        r.step(framesFor(s));
        return "";
    });
    addCommand("frames", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        long long n;
        // The range is checked while n is still a long long, so a huge count is refused here and
        // not cut down by the cast to int below.
        if (!toInt(l.args[1], n) || n < 0 || n > kMaxFrames)
            return "wants a frame count from 0 to " + std::to_string(kMaxFrames);
        r.step(int(n));
        return "";
    });
    addCommand("until", 2, 3, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        bool wantVisible = l.args[2] == "visible";
        if (!wantVisible && l.args[2] != "hidden") return "wants visible or hidden";
        double timeout = r.untilTimeout();
        // args[0] is the command word, so a fourth entry means the line gave its own timeout.
        if (l.args.size() > 3 && !toSeconds(l.args[3], timeout))
            return "wants a timeout in seconds from 0 to " + numberText(kMaxWaitSeconds);
        int limit = framesFor(timeout);
        std::string err;
        // The state is checked before each step: with a limit of 2 it is looked at for f = 0, 1
        // and 2 with two frames between, and a target already in the wanted state costs no frame.
        for (int f = 0;; ++f) {
            // The target may not exist yet (a scene still loading): keep waiting for it.
            SceneObject* o = r.resolve(l.args[1], err);
            // A target that does not resolve satisfies neither word, so waiting for hidden does
            // not pass on a missing object.
            if (o && o->activeInHierarchy() == wantVisible) return "";
            // After a quit request step() runs no more frames, so the state could not change and
            // the wait fails at once.
            if (f >= limit || r.engine().device().quitRequested())
                return "still " +
                       std::string(o ? (wantVisible ? "hidden" : "visible")
                                     : "not there (" + err + ")") +
                       " after " + numberText(timeout) + " s";
            r.step();
        }
    });
    addCommand("call", 1, 1, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        const std::string& t = l.args[1];
        // The first dot splits the word: "A.b.c" means component "A" and handler "b.c".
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
            // The device counts in seconds, so 1.5 hours becomes 5400.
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
    addCommand("quit", 0, 0, [](ScriptRunner& r, const ScriptLine&) -> std::string {
        // Only raises a flag: run() still flushes the engine for this line, then leaves its loop
        // and returns 0.
        r.quit_ = true;
        return "";
    });
}

}  // namespace wf
