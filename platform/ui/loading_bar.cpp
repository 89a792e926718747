// LoadingBar: progress from the wait and from the scene manager's background load.
#include "platform/ui/loading_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

namespace wf {

// Merges waiting time and load progress into one figure that does not fall until the next
// onEnable(). update() writes it to the fill and the label, skipping either when absent.
void LoadingBar::onEnable() {
    shownSince_ = engine().clock().time();
    progress_ = 0;
}

void LoadingBar::update() {
    // A wait of zero counts as over, which avoids dividing by 0.
    float lead = leadSeconds > 0
                     ? float((engine().clock().time() - shownSince_) / double(leadSeconds))
                     : 1.0f;
    float p = std::clamp(lead, 0.0f, 1.0f) * leadShare;
    // With a leadShare of 0.6, a load at 0.5 gives 0.6 + 0.4 * 0.5 = 0.8.
    if (auto load = engine().scenes().backgroundProgress())
        p = std::max(p, leadShare + (1 - leadShare) * *load);
    progress_ = std::max(progress_, p);  // a bar never runs backwards
    if (SceneObject* f = fill.get())
        if (auto* img = f->get<Image>()) img->fillAmount = progress_;
    if (SceneObject* l = label.get())
        if (auto* t = l->get<Text>())
            t->text = "Loading " + std::to_string(int(std::lround(progress_ * 100))) + "%";
}

}  // namespace wf
