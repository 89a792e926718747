// The list of the platform's component types; each module adds its own here.
#include "platform/register.h"

namespace wf {

void registerPlatformComponents() {}

}  // namespace wf
