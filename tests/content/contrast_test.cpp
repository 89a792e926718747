// Readability: every label of the shipped scenes stands out from the plain colour it sits on by
// at least 4.5:1 (the usual contrast rule for text), measured as the scenes are loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/register.h"
#include "platform/core/engine.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/ui.h"

namespace wf {
namespace {

double luminance(const Color& c) {
    auto lin = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Color& a, const Color& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The plain colour a label is drawn on: its own or its nearest parent's image without a picture
// that mostly hides what is behind it. Labels over pictures or the 3D view are not judged here.
const Image* backgroundOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (auto* img = p->get<Image>(); img && img->sprite.empty() && img->color.a >= 0.75f)
            return img;
    return nullptr;
}

TEST(Contrast, EveryLabelOfTheShippedScenesIsReadable) {
    registerGameComponents();
    for (const char* scene : {"MainMenu", "GamePlay"}) {
        SCOPED_TRACE(scene);
        Engine engine(EngineOptions{WF_CONTENT_DIR});
        ASSERT_TRUE(engine.scenes().loadNow(scene));
        int judged = 0;
        std::vector<std::string> faint;
        engine.forEachObject([&](SceneObject& o) {
            auto* t = o.get<Text>();
            const Image* bg = t ? backgroundOf(o) : nullptr;
            if (!bg) return;
            ++judged;
            double r = contrast(t->color, bg->color);
            if (r < 4.5) faint.push_back(o.path() + " \"" + t->text + "\": " + std::to_string(r));
        });
        EXPECT_GT(judged, 20);
        for (auto& f : faint) ADD_FAILURE() << f;
    }
}

}  // namespace
}  // namespace wf
