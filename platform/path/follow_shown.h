// FollowShown: keeps its object at the pose (position and rotation) of the first object of
// `targets` that is shown, every frame after the updates. Content that one scene shares between
// several places (one stop camera for every level, one passenger cabin for every bus) rides
// along with whichever of them is in play. With no target shown it stays where it is.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"

namespace wf {

class FollowShown : public Behaviour {
  public:
    static constexpr const char* kTypeName = "FollowShown";

    Table<SceneObject> targets;

    static void describe(Describe<FollowShown>& d) { d.field("targets", &FollowShown::targets); }

    void onEnable() override { follow(); }
    void lateUpdate() override { follow(); }
    void follow();
};

}  // namespace wf
