// GameClock: game time (scaled), real time (unscaled frame time), frame count and fixed step.
#pragma once

#include <cstdint>

namespace wf {

// Time is counted in integer ticks so that waits land on exact frames: fifteen 1/60 s frames
// are exactly 0.25 s here, where summing floats would drift.
using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 600'000'000;  // 1/60 s = 10,000,000 ticks

Ticks secondsToTicks(double seconds);
inline double ticksToSeconds(Ticks t) {
    return double(t) / double(kTicksPerSecond);
}

class GameClock {
  public:
    static constexpr double kDefaultFrameStep = 1.0 / 60.0;

    // Advances one frame of `realSeconds` of frame time; game time grows by that times the scale.
    void advanceFrame(double realSeconds = kDefaultFrameStep);

    double time() const { return ticksToSeconds(gameTicks_); }           // game time, s
    double realTime() const { return ticksToSeconds(realTicks_); }       // unscaled, s
    double deltaTime() const { return ticksToSeconds(gameDelta_); }      // this frame, scaled
    double realDeltaTime() const { return ticksToSeconds(realDelta_); }  // this frame, unscaled
    Ticks gameTicks() const { return gameTicks_; }
    Ticks realTicks() const { return realTicks_; }
    std::int64_t frameCount() const { return frame_; }

    double timeScale() const { return timeScale_; }
    void setTimeScale(double scale);  // negative values are treated as 0

    double fixedStep() const { return ticksToSeconds(fixedStep_); }
    void setFixedStep(double seconds);
    // Number of fixed steps due after the last advanceFrame (game time, so 0 while paused).
    int takeFixedSteps();

  private:
    Ticks gameTicks_ = 0;
    Ticks realTicks_ = 0;
    Ticks gameDelta_ = 0;
    Ticks realDelta_ = 0;
    Ticks fixedStep_ = kTicksPerSecond / 60;
    Ticks fixedAccum_ = 0;
    double timeScale_ = 1.0;
    std::int64_t frame_ = 0;
};

}  // namespace wf
