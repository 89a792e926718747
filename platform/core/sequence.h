// Sequence: a C++20 coroutine owned by a behaviour, waiting in game time, real time or frames.
//
//   Sequence Level1() {
//       co_await wait(8);        // game time: stops while the time scale is 0
//       showCaption(0);
//       co_await nextFrame();    // resumes next frame; so does wait(0)
//   }
//   startSequence("Level1", Level1());
//
// A sequence's first step runs at once, inside startSequence. It ends after its last step, when
// its owner is disabled or destroyed, or on stopAllSequences(). An exception escaping a step ends
// that sequence only, with an error line in the log; the steps before it stay done.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/clock.h"

namespace wf {

class Scheduler;

enum class WakeKind { None, NextFrame, GameTime, RealTime, Until };

class Sequence {
  public:
    struct promise_type {
        Scheduler* scheduler = nullptr;
        WakeKind wake = WakeKind::None;
        std::int64_t target = 0;        // ticks for time waits
        std::int64_t suspendFrame = 0;  // a wait never resumes in the frame it began
        std::function<bool()> until;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }

    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

  private:
    Handle h_;
};

// Awaiters. They only work inside a Sequence that the scheduler runs.
struct WaitAwaiter {
    WakeKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> pred;
    bool await_ready() const { return false; }  // checked from the next frame on
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) {
    return {WakeKind::GameTime, seconds};
}
inline WaitAwaiter waitReal(double seconds) {
    return {WakeKind::RealTime, seconds};
}
inline WaitAwaiter nextFrame() {
    return {WakeKind::NextFrame, 0};
}
// Resumes on the first frame (after this one) at which pred() is true.
inline UntilAwaiter waitUntil(std::function<bool()> pred) {
    return {std::move(pred)};
}

}  // namespace wf
