// GameManagerScore: the checkpoint counter and its level-complete panel.
#include "game/route/game_manager_score.h"

#include <string>

#include "game/menu/money.h"
#include "platform/physics/collider.h"

namespace wf {

// Counts 100 points for a trigger contact with an object tagged "cps" and, on OnLevelComplete,
// moves the level's points into the running total and shows both on the panel. The scores live
// only in the component's fields.
void GameManagerScore::describe(Describe<GameManagerScore>& d) {
    d.field("levelScore", &GameManagerScore::levelScore)
        .field("totalScore", &GameManagerScore::totalScore);
    d.field("scoreText", &GameManagerScore::scoreText)
        .field("levelCompletePanel", &GameManagerScore::levelCompletePanel);
    d.field("levelCompleteScoreText", &GameManagerScore::levelCompleteScoreText)
        .field("totalScoreText", &GameManagerScore::totalScoreText);
    d.handler("OnLevelComplete", &GameManagerScore::OnLevelComplete);
}

void GameManagerScore::start() {
    levelCompletePanel->setActive(false);
}

void GameManagerScore::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("cps")) return;
    levelScore = money::add(levelScore, 100);
    scoreText->text = "Score: " + std::to_string(levelScore);
}

void GameManagerScore::OnLevelComplete() {
    totalScore = money::add(totalScore, levelScore);
    levelCompletePanel->setActive(true);
    levelCompleteScoreText->text = "Level Score: " + std::to_string(levelScore);
    totalScoreText->text = "Total Score: " + std::to_string(totalScore);
    // Cleared last, because the total and the panel text above read it. Levels of 200 and 300 give
    // a total of 500, and a repeated call adds 0.
    levelScore = 0;
}

}  // namespace wf
