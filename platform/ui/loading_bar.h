// LoadingBar: shows the player how far a loading screen has come. While the screen waits
// before its load it fills with the time shown over `leadSeconds`, up to `leadShare`; once a
// background load runs, the rest follows the load's own progress.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"

namespace wf {

class LoadingBar : public Behaviour {
  public:
    static constexpr const char* kTypeName = "LoadingBar";

    Ref<SceneObject> fill;   // an object with an Image whose fillAmount shows the progress
    Ref<SceneObject> label;  // optional: a Text showing "Loading 45%"
    float leadSeconds = 5;   // the wait before the load starts
    float leadShare = 0.6f;  // share of the bar that the wait fills
    static void describe(Describe<LoadingBar>& d) {
        d.field("fill", &LoadingBar::fill).field("label", &LoadingBar::label);
        d.field("leadSeconds", &LoadingBar::leadSeconds).range(0, 3600);
        d.field("leadShare", &LoadingBar::leadShare).range(0, 1);
    }

    float progress() const { return progress_; }
    void onEnable() override;
    void update() override;

  private:
    double shownSince_ = 0;
    float progress_ = 0;
};

}  // namespace wf
