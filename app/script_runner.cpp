// ScriptRunner: the command table and the run; the commands live by family in
// script_*_commands.cpp.
#include "app/script_runner.h"

#include <iostream>

#include "platform/core/engine.h"
#include "platform/device/device.h"

namespace wf {

// Holds the command table and carries out the loaded lines against the engine. The constructor
// registers the built-in commands, so a scenario can be loaded as soon as the runner exists. run
// looks up each line's command, calls it and flushes the engine before the next line. Commands
// that take time call step, which runs step_ once per frame. The engine is kept by reference and
// has to outlive the runner.
ScriptRunner::ScriptRunner(Engine& engine, std::function<void()> step)
    : engine_(engine), step_(std::move(step)), out_(&std::cout) {
    // The lambda captures this, so the runner must stay at the address where it was built.
    if (!step_) step_ = [this] { engine_.frame(); };
    addBuiltins();
}

Component* ScriptRunner::findLive(const std::string& type) {
    // A reference to the map's slot, so the reset below updates the cache. A type with no live
    // component is searched for again on each call.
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
    // The first form also registers the command that picks among them; a command already under
    // that name is kept.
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

int ScriptRunner::run() {
    for (auto& line : lines_) {
        std::string why;
        try {
            why = commands_.at(line.args[0]).command(*this, line);
            // Inside the try, so an exception thrown while flushing fails this line too.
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

void ScriptRunner::addBuiltins() {
    addStateCommands();
    addFlowCommands();
    addExpectCommands();
    addSdkCommands();
    addInputCommands();
    markUnavailable("screenshot", 1, 1, "this build has no renderer yet");
}

}  // namespace wf
