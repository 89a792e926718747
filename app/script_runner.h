// ScriptRunner: runs a scenario file line by line against the live game, stepping frames of
// 1/60 s, and reports the first line that does not hold.
//
//   wait SECONDS | frames N              step frames
//   until TARGET visible|hidden [TIMEOUT] step until it holds (default 30 s)
//   click TARGET | hold TARGET SECONDS | slide TARGET VALUE | type TARGET TEXT
//   call Component.handler               a declared handler of the first live component
//   key NAME down|up                     a held key: throttle, brake, left, right (steerLeft,
//                                        steerRight) push their axis; others are buttons
//   axis NAME VALUE                      the script's share of an axis, -1..1, until changed
//   drive autopilot|off                  the autopilot drives the bus along the shown path
//   clock set ISO-TIME | clock advance HOURS | net online|offline | app background|foreground
//   expect visible|hidden TARGET | expect pref KEY VALUE | expect nopref KEY
//   expect text TARGET "TEXT" | expect scene NAME | expect log "TEXT"
//   expect position TARGET X Y Z TOLERANCE  world position within TOLERANCE m; * skips an axis
//   dump prefs | dump tree | screenshot FILE | quit
//
// A TARGET is an object path (/Canvas/PausePanel) or a field of the first live component of a
// type (gamePlay.panels[1], gamePlay.skipBtn); "visible" means active in the hierarchy. `#`
// starts a comment.
//
// Commands whose subsystem is not in this build are known but fail with "not available" when
// reached, so a scenario never passes by skipping what it meant to check. Subsystems add their
// commands with addCommand, which replaces the unavailable entry.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace wf {

class Engine;
class SceneObject;

struct ScriptLine {
    int number = 0;
    std::string text;               // the line as written, for messages
    std::vector<std::string> args;  // args[0] is the command; quoted strings are one argument
};

class ScriptRunner {
public:
    // `step` runs one frame; by default engine.frame().
    explicit ScriptRunner(Engine& engine, std::function<void()> step = {});

    // Parses the whole scenario first: an unknown command or a wrong argument count fails here,
    // naming the line, before anything runs.
    bool load(const std::filesystem::path& file, std::string& error);
    bool loadText(const std::string& text, const std::string& name, std::string& error);

    // Runs every line; 0 when all hold, 1 at the first failing line (failure() says why).
    int run();
    const std::string& failure() const { return failure_; }

    // A command: returns "" when the line holds, else the reason it does not.
    using Command = std::function<std::string(ScriptRunner&, const ScriptLine&)>;
    // minArgs/maxArgs count the arguments after the command word.
    void addCommand(const std::string& name, int minArgs, int maxArgs, Command command);
    void markUnavailable(const std::string& name, int minArgs, int maxArgs,
                         const std::string& reason);

    // Helpers for commands.
    Engine& engine() { return engine_; }
    void step(int frames = 1);
    // Resolves "/Path/To/Object" or "Component.field" / "Component.field[3]" to an object;
    // nullptr with `error` set when it cannot.
    SceneObject* resolve(const std::string& target, std::string& error);
    std::ostream& out() { return *out_; }
    void setOutput(std::ostream& o) { out_ = &o; }
    double untilTimeout() const { return 30.0; }

    static std::vector<std::string> tokenize(const std::string& line, std::string& error);

private:
    struct Entry {
        int minArgs, maxArgs;
        Command command;
    };
    void addBuiltins();

    Engine& engine_;
    std::function<void()> step_;
    std::map<std::string, Entry> commands_;
    std::vector<ScriptLine> lines_;
    std::string name_;
    std::string failure_;
    bool quit_ = false;
    LogCapture log_;
    std::ostream* out_;
};

}  // namespace wf
