// Money arithmetic for the saved counters: sums saturate at the int range instead of wrapping.
#pragma once

#include <climits>

namespace wf::money {

// a + b, held at INT_MAX / INT_MIN where the exact sum would not fit in an int.
inline int add(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

inline int subtract(int a, int b) {
    return add(a, b == INT_MIN ? INT_MAX : -b);
}

}  // namespace wf::money
