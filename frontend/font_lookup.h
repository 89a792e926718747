// Fonts through fontconfig: the file of the best installed match for a family, as the desktop's
// own font settings resolve it, so the game finds its font wherever the distribution put it.
#pragma once

#include <string>

namespace wf {

// The file fontconfig gives for `pattern` ("DejaVu Sans", "sans-serif:weight=bold"); "" when
// fontconfig is not usable or matches no file that exists.
std::string findFontFile(const std::string& pattern);

}  // namespace wf
