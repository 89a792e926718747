// The path component types, for scene files.
#include "platform/path/register_path.h"

#include "platform/path/follow_shown.h"
#include "platform/path/path_mover.h"

namespace wf {

void registerPathComponents() {
    registerComponent<PathMover>();
    registerComponent<FollowShown>();
}

}  // namespace wf
