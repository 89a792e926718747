// ScriptRunner: the checks of where things are, what shows, the saved keys, the scene and the log.
#include "app/script_args.h"
#include "app/script_runner.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/store/pref_store.h"
#include "platform/ui/pointer.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_focus.h"

namespace wf {

// Registers the checks behind "expect", each a lambda that reads one piece of the running game and
// compares it with the words of the script line. An empty string means the check holds; anything
// else is the message saying what was found instead. In `args`, 0 is the command and 1 the kind,
// so a check's own arguments start at 2. The lambdas capture nothing and step no frames: they see
// the game as it stands when the line runs, and a name that does not resolve fails the check with
// the resolver's message.
void ScriptRunner::addExpectCommands() {
    // Checks: "expect WHAT ARGS"; each kind counts its own arguments after WHAT.
    addSubcommand("expect", "position", 5, 5,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      std::string err;
                      SceneObject* o = r.resolve(l.args[2], err);
                      if (!o) return err;
                      Vec3 at = o->position();
                      const float have[3] = {at.x, at.y, at.z};
                      double tol;
                      // The arguments are the name at 2, X Y Z at 3 to 5 and the tolerance at 6.
                      // Zero is allowed and asks for an exact match.
                      if (!toDouble(l.args[6], tol) || tol < 0) return "wants a tolerance >= 0";
                      // "*" leaves that coordinate out, e.g. the height of a bus on its springs.
                      double d2 = 0;
                      for (int i = 0; i < 3; ++i) {
                          const std::string& a = l.args[size_t(3 + i)];
                          if (a == "*") continue;
                          double want;
                          if (!toDouble(a, want))
                              return "wants numbers (or *) for X Y Z, not '" + a + "'";
                          // Sums squares over the coordinates that were given. An object at 3 7 4
                          // checked against "0 * 0" with tolerance 5 gives 9 + 16 = 25, a distance
                          // of 5, which still holds because the limit itself passes.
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
                          // One lambda serves both kinds by reading the kind back from the line. A
                          // name that does not resolve has already failed above, so "hidden"
                          // cannot be used to show that an object does not exist.
                          if (visible != (l.args[1] == "visible"))
                              return std::string("it is ") + (visible ? "visible" : "hidden");
                          return "";
                      });
    }
    addSubcommand("expect", "focused", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      SceneObject* f = UiFocus::of(r.engine()).focused();
                      // "none" is taken before names are resolved, so an object called "none"
                      // cannot be checked by that name.
                      if (l.args[2] == "none") return f ? "the focus is on " + f->path() : "";
                      std::string err;
                      SceneObject* o = r.resolve(l.args[2], err);
                      if (!o) return err;
                      // Compares identity, not names. `f` is null when nothing has the focus,
                      // which also ends up here and is reported as "nothing".
                      if (f != o)
                          return "the focus is on " + (f ? f->path() : std::string("nothing"));
                      return "";
                  });
    addSubcommand("expect", "pref", 2, 2, [](ScriptRunner& r, const ScriptLine& l) -> std::string {
        PrefStore& s = r.engine().prefs();
        const std::string& key = l.args[2];
        const std::string& want = l.args[3];
        // The stored type decides how the wanted word is read, and asking for it first keeps an
        // absent key apart from one that holds 0 or an empty string.
        auto type = s.typeOf(key);
        if (!type) return "pref '" + key + "' is absent";
        switch (*type) {
            case PrefType::Int: {
                long long w;
                int have = s.getInt(key);
                // The whole word must be an integer, so "3.0" fails against a stored 3.
                if (!toInt(want, w))
                    return "pref '" + key + "' is an int (" + std::to_string(have) + "); '" + want +
                           "' is not";
                // `w` is a long long, so a wanted value beyond int's range is a plain mismatch and
                // does not wrap round to a match.
                if (have != w) return "pref '" + key + "' is " + std::to_string(have);
                return "";
            }
            case PrefType::Float: {
                double w;
                float have = s.getFloat(key);
                if (!toDouble(want, w))
                    return "pref '" + key + "' is a float; '" + want + "' is not";
                // The slack is absolute up to 1 and relative above: wanting 0.1 allows 0.0001,
                // wanting 50000 allows 5. An exact test would fail even for 0.1, which a float
                // holds slightly off.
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
        // The text may sit in a child, so a script can name the parent. The one Text returned here
        // is compared, in full and case by case.
        Text* t = o->getInChildren<Text>();
        if (!t) return o->path() + " has no Text";
        if (t->text != l.args[3]) return "the text is \"" + t->text + "\"";
        return "";
    });
    addSubcommand("expect", "cursor", 1, 1,
                  [](ScriptRunner& r, const ScriptLine& l) -> std::string {
                      CursorShape want;
                      // `want` has no value until the parse succeeds, so a misspelt shape must
                      // return before the comparison.
                      if (!parseCursorName(l.args[2], want))
                          return "wants arrow, hand, grab or click";
                      CursorShape have = Pointer::of(r.engine()).cursor;
                      if (have != want) return std::string("the cursor is ") + cursorName(have);
                      return "";
                  });
}

}  // namespace wf
