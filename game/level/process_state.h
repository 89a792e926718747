// Process state: the static fields that outlive a scene and are never saved.
#pragma once

namespace wf {

// Puts every process-state field back to its type default, as at app start (tests use it to
// start each case like a fresh process).
void resetProcessState();

}  // namespace wf
