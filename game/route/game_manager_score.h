// GameManagerScore: a stand-alone checkpoint score counter. Every "cps" volume its object meets
// adds 100 to the level score; OnLevelComplete closes the level into a running total and shows
// its panel. It shares nothing with Player's checkpoint score and saves nothing.
#pragma once

#include "platform/core/behaviour.h"
#include "platform/core/describe.h"
#include "platform/core/table.h"
#include "platform/ui/ui.h"

namespace wf {

class GameManagerScore : public Behaviour {
  public:
    static constexpr const char* kTypeName = "GameManagerScore";

    int levelScore = 0;   // 100 per checkpoint met
    int totalScore = 0;   // the sum of the closed level scores
    Ref<Text> scoreText;  // "Score: " + levelScore
    Ref<SceneObject> levelCompletePanel;
    Ref<Text> levelCompleteScoreText;  // "Level Score: " + the closed score
    Ref<Text> totalScoreText;          // "Total Score: " + totalScore

    static void describe(Describe<GameManagerScore>& d);

    void OnLevelComplete();

    void start() override;  // hides levelCompletePanel
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
