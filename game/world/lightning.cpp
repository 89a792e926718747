// Lightning: the storm's sequence.
#include "game/world/lightning.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/device/device.h"

namespace wf {

// Starts an endless cycle of dark, flash and thunder each time the object is enabled.
void Lightning::onEnable() {
    startSequence("lighter", lighter());
}

float Lightning::between(float lo, float hi) {
    return engine().device().range(lo, hi);
}

Sequence Lightning::lighter() {
    // The dark wait comes first, so enabling the object does not flash at once.
    co_await wait(between(offMin, offMax));
    for (;;) {
        lightning->setActive(true);
        co_await wait(between(kLeadMin, kLeadMax));
        auto* source = object().get<AudioSource>();
        if (!source)
            throw MissingContent("Lightning", "audio source", -1, "none on its object", false);
        // Checked before the pick, because an empty list has no clip to index.
        if (Thunder.empty()) throw MissingContent("Lightning", "Thunder", 0, "no thunder clips");
        source->playOneShot(Thunder[size_t(engine().device().range(0, int(Thunder.size())))]);
        // The flash is lit for both waits together: 0.3 to 2.1 s with the default times.
        co_await wait(between(onMin, onMax));
        lightning->setActive(false);
        co_await wait(between(offMin, offMax));
    }
}

}  // namespace wf
