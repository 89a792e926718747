// The menu's device choices.
#include "game/menu/menu_settings.h"

#include <memory>

namespace wf {

// Gives each engine a single MenuSettings, made on first request, and maps memory to a quality
// level (3000 MB gives 4).
MenuSettings& MenuSettings::of(Engine& e) {
    if (MenuSettings* m = e.module<MenuSettings>()) return *m;
    return e.addModule(std::make_unique<MenuSettings>());
}

int qualityLevelForMemory(int memoryMB) {
    if (memoryMB <= 2048) return 2;
    if (memoryMB <= 4096) return 4;
    return 3;
}

}  // namespace wf
