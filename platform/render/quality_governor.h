// QualityGovernor: finds the best quality level this machine holds at 60 fps, by watching real
// frames: after every `window` frames of the 3D world at a level, a mean slower than the
// budget takes the cap one level down. It only ever lowers the cap; the cap is remembered
// (PrefStore "QualityCap") so the next start begins where this one settled. Frames of scene
// loads (longer than `ignoreMs`) and frames without the 3D world do not count.
#pragma once

namespace wf {

class QualityGovernor {
  public:
    static constexpr int kBest = 5;
    QualityGovernor(int cap = kBest, int window = 120, double budgetMs = 17.5,
                    double ignoreMs = 250)
        : cap_(cap < 0       ? 0
               : cap > kBest ? kBest
                             : cap),
          window_(window),
          budgetMs_(budgetMs),
          ignoreMs_(ignoreMs) {}

    int cap() const { return cap_; }
    // The level to draw at for the asked one (-1: the default level `fallback`).
    int effective(int asked, int fallback) const {
        int a = asked < 0 ? fallback : asked;
        return a < cap_ ? a : cap_;
    }
    // One frame's time at `level`, with or without the 3D world. True when the cap went down.
    bool frame(double ms, int level, bool world) {
        if (!world || !(ms >= 0) || ms > ignoreMs_ || level != level_) {
            if (level != level_) {
                level_ = level;
                count_ = 0;
                sum_ = 0;
            }
            return false;
        }
        sum_ += ms;
        if (++count_ < window_) return false;
        double mean = sum_ / count_;
        count_ = 0;
        sum_ = 0;
        if (mean <= budgetMs_ || level_ <= 0 || level_ > cap_) return false;
        cap_ = level_ - 1;
        return true;
    }

  private:
    int cap_;
    int window_;
    double budgetMs_, ignoreMs_;
    int level_ = -1;
    int count_ = 0;
    double sum_ = 0;
};

}  // namespace wf
