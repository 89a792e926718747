// VehicleSelection: the garage. Its static `_index` is process state: the browsed bus, which
// also picks gamePlay.players in the gameplay scene.
#pragma once

#include "platform/core/behaviour.h"

namespace wf {

class VehicleSelection : public Behaviour {
public:
    static constexpr const char* kTypeName = "VehicleSelection";

    static inline int _index = 0;
};

}  // namespace wf
