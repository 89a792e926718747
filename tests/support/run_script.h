// Runs scenario text against an engine, as `wayfare --script` would; for script-runner tests.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "app/script_runner.h"

namespace wf::testing {

// Returns the exit code (2 when the text does not parse), with the reason in `failure`.
inline int runScript(Engine& engine, const std::string& text, const std::string& name,
                     std::ostream& out, std::string& failure, std::function<void()> step = {}) {
    ScriptRunner r(engine, std::move(step));
    r.setOutput(out);
    if (!r.loadText(text, name, failure)) return 2;
    int rc = r.run();
    failure = r.failure();
    return rc;
}

}  // namespace wf::testing
