// GameClock: integer-tick time keeping.
#include "platform/core/clock.h"

#include <cmath>

namespace wf {

Ticks secondsToTicks(double seconds) {
    if (!(seconds > 0)) return 0;  // also catches NaN
    double t = seconds * double(kTicksPerSecond);
    if (t > 9.0e18) return Ticks(9'000'000'000'000'000'000LL);
    return Ticks(std::llround(t));
}

void GameClock::advanceFrame(double realSeconds) {
    realDelta_ = secondsToTicks(realSeconds);
    gameDelta_ = Ticks(std::llround(double(realDelta_) * timeScale_));
    realTicks_ += realDelta_;
    gameTicks_ += gameDelta_;
    fixedAccum_ += gameDelta_;
    ++frame_;
}

void GameClock::setTimeScale(double scale) {
    timeScale_ = (scale > 0 && std::isfinite(scale)) ? scale : 0.0;
}

void GameClock::setFixedStep(double seconds) {
    Ticks t = secondsToTicks(seconds);
    if (t > 0) fixedStep_ = t;
}

int GameClock::takeFixedSteps() {
    // A long stall must not make the simulation spiral: at most 8 steps per frame.
    int n = 0;
    while (fixedAccum_ >= fixedStep_ && n < 8) {
        fixedAccum_ -= fixedStep_;
        ++n;
    }
    if (n == 8 && fixedAccum_ >= fixedStep_) fixedAccum_ = 0;
    return n;
}

}  // namespace wf
