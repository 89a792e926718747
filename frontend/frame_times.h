// FrameTimes: the wall time of a window's frames. Count, mean and longest cover every frame;
// percentiles cover the most recent kKept, so an all-day session holds a fixed amount.
#pragma once

#include <cstddef>
#include <vector>

namespace wf {

class FrameTimes {
  public:
    static constexpr size_t kKept = 36'000;  // ten minutes at 60 fps

    void add(double ms);
    size_t count() const { return count_; }  // every frame added
    bool empty() const { return count_ == 0; }
    double mean() const { return count_ ? sum_ / double(count_) : 0; }
    double longest() const { return longest_; }
    // The p-quantile (0..1) of the kept frames, nearest rank.
    double percentile(double p) const;
    // The last n frames (at most the kept ones), oldest first.
    FrameTimes recent(size_t n) const;
    size_t kept() const { return ring_.size(); }

  private:
    std::vector<double> ring_;
    size_t next_ = 0;  // where the next frame goes once the ring is full
    size_t count_ = 0;
    double sum_ = 0;
    double longest_ = 0;
};

}  // namespace wf
