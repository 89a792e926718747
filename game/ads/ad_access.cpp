// The ad manager registration, with a handle that knows when its object is gone.
#include "game/ads/ad_access.h"

#include <memory>

#include "game/ads/admob_ad_manager.h"

namespace wf::ads {

namespace {
// Keeps one process-wide registration and hands out its raw manager pointer only while the weak
// reference to the owning object still locks and that object is not destroyed.
struct Registration {
    std::weak_ptr<SceneObject> object;
    AdManagerSurface* manager = nullptr;
    bool everSet = false;
};
Registration& reg() {
    static Registration r;
    return r;
}
}  // namespace

void registerManager(Component& owner, AdManagerSurface& manager) {
    auto& r = reg();
    // everSet outlives the object, so after its destruction manager() keeps returning null until
    // resetForTests.
    if (r.everSet) return;
    r.everSet = true;
    r.object = owner.object().weak_from_this();
    r.manager = &manager;
}

AdManagerSurface* manager() {
    auto& r = reg();
    if (!r.manager) return nullptr;
    auto obj = r.object.lock();
    if (!obj || obj->destroyed()) return nullptr;
    return r.manager;
}

bool exists() {
    return manager() != nullptr;
}

void resetForTests() {
    reg() = Registration{};
    AdmobAdManager::forgetInstance();
}

}  // namespace wf::ads
