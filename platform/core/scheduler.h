// Scheduler: runs the engine's sequences and delayed calls; internal to the engine.
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/clock.h"

namespace wf {

class Scheduler {
  public:
    explicit Scheduler(const GameClock& clock) : clock_(clock) {}
    ~Scheduler();

    SequenceId start(Behaviour& owner, std::string name, Sequence seq);
    void stop(SequenceId id);
    void stopOwner(const Behaviour& owner);
    void stopAll();
    int count(const Behaviour& owner) const;
    int count() const;
    void resumeDue();  // once per frame, after update

    // Delayed calls, in game time.
    void invoke(Behaviour& owner, std::string_view handler, double delay, double interval);
    void cancelInvoke(const Behaviour& owner, std::string_view handler);  // "" = all of owner's
    bool isInvoking(const Behaviour& owner, std::string_view handler) const;
    void runDueInvokes();

    struct Info {
        SequenceId id;
        const Behaviour* owner;
        std::string name;
    };
    std::vector<Info> running() const;  // for the inspector

    const GameClock& clock() const { return clock_; }

  private:
    struct Entry {
        SequenceId id;
        Behaviour* owner;
        std::string name;
        Sequence::Handle h;
        bool running = false;
        bool cancelled = false;
        bool dead = false;
    };
    struct Delayed {
        Behaviour* owner;
        std::string handler;
        Ticks due;
        Ticks interval;  // 0: once
        std::int64_t scheduledFrame;
        bool cancelled = false;
    };

    void resume(size_t index);
    void finish(Entry& e);
    void kill(Entry& e);
    void compact();
    bool due(const Entry& e);

    const GameClock& clock_;
    std::vector<Entry> entries_;
    std::vector<Delayed> delayed_;
    SequenceId nextId_ = 1;
    int depth_ = 0;  // nested resumes (a step that starts another sequence)
    friend struct WaitAwaiter;
    friend struct UntilAwaiter;
};

}  // namespace wf
