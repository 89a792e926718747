// FrameTimes: a ring of recent frames and running totals.
#include "frontend/frame_times.h"

#include <algorithm>
#include <cmath>

namespace wf {

void FrameTimes::add(double ms) {
    if (ring_.size() < kKept)
        ring_.push_back(ms);
    else
        ring_[next_] = ms;
    next_ = (next_ + 1) % kKept;
    ++count_;
    sum_ += ms;
    longest_ = std::max(longest_, ms);
}

double FrameTimes::percentile(double p) const {
    if (ring_.empty()) return 0;
    std::vector<double> s = ring_;
    std::sort(s.begin(), s.end());
    size_t i = size_t(std::ceil(std::clamp(p, 0.0, 1.0) * double(s.size())));
    return s[std::min(s.size() - 1, i == 0 ? 0 : i - 1)];
}

FrameTimes FrameTimes::recent(size_t n) const {
    FrameTimes out;
    n = std::min(n, ring_.size());
    // Oldest kept frame first: at next_ once the ring has wrapped, else at 0.
    size_t start = ring_.size() < kKept ? 0 : next_;
    for (size_t k = ring_.size() - n; k < ring_.size(); ++k)
        out.add(ring_[(start + k) % ring_.size()]);
    return out;
}

}  // namespace wf
