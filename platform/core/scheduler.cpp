// Scheduler: resumes waiting sequences and runs delayed calls, frame by frame.
#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/describe.h"
#include "platform/core/log.h"

namespace wf {

// Leaves the wake condition in the promise, where due() reads it each frame. The awaiter itself
// takes no further part in the wait.
void WaitAwaiter::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    const GameClock& clock = p.scheduler->clock();
    p.suspendFrame = clock.frameCount();
    Ticks t = secondsToTicks(seconds);
    // A wait that comes to zero ticks still gives up the rest of this frame.
    if (kind == WakeKind::NextFrame || t == 0) {
        p.wake = WakeKind::NextFrame;
    } else {
        p.wake = kind;
        // Stored as an absolute tick: waiting 30 ticks from tick 100 sets 130, and the sequence is
        // due at the first check at or past 130.
        p.target = (kind == WakeKind::GameTime ? clock.gameTicks() : clock.realTicks()) + t;
    }
}

void UntilAwaiter::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.suspendFrame = p.scheduler->clock().frameCount();
    p.wake = WakeKind::Until;
    p.until = std::move(pred);
}

Scheduler::~Scheduler() {
    stopAll();
}

namespace {
std::string ownerText(const Behaviour& b) {
    return b.typeName() + " on " + b.object().path();
}
}  // namespace

// Runs the first step before returning, so the sequence may already be over when the caller gets
// its id. An invalid sequence yields 0, which is never a real id because ids start at 1.
SequenceId Scheduler::start(Behaviour& owner, std::string name, Sequence seq) {
    if (!seq.valid()) return 0;
    Entry e{nextId_++, &owner, std::move(name), seq.release()};
    // Must be set before the first resume, since the awaiters reach the clock through it.
    e.h.promise().scheduler = this;
    entries_.push_back(std::move(e));
    SequenceId id = entries_.back().id;
    resume(entries_.size() - 1);
    return id;
}

bool Scheduler::due(const Entry& e) {
    auto& p = e.h.promise();
    std::int64_t frame = clock_.frameCount();
    // At most one step per frame: a sequence suspended in frame 10 is not considered before frame
    // 11, even if its time has already come.
    if (frame <= p.suspendFrame) return false;
    switch (p.wake) {
        case WakeKind::None:
        case WakeKind::NextFrame:
            return true;
        case WakeKind::GameTime:
            return clock_.gameTicks() >= p.target;
        case WakeKind::RealTime:
            return clock_.realTicks() >= p.target;
        case WakeKind::Until:
            // An empty predicate is never due.
            return p.until && p.until();
    }
    return true;
}

// Takes an index, not a reference, because the step may start sequences and reallocate the vector.
// The index stays valid since entries are erased only at depth 0.
void Scheduler::resume(size_t index) {
    Sequence::Handle h = entries_[index].h;
    entries_[index].running = true;
    ++depth_;
    h.resume();
    --depth_;
    Entry& e = entries_[index];  // the vector may have grown during the step
    e.running = false;
    if (h.done() || e.cancelled) finish(e);
}

void Scheduler::finish(Entry& e) {
    auto& p = e.h.promise();
    // The error lives in the coroutine frame, so it has to be reported before kill destroys that
    // frame.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            Log::error(
                "sequence '" + e.name + "' of " + ownerText(*e.owner) + " stopped: " + ex.what(),
                "core");
        } catch (...) {
            Log::error("sequence '" + e.name + "' of " + ownerText(*e.owner) +
                           " stopped by an unknown error",
                       "core");
        }
    }
    kill(e);
}

void Scheduler::kill(Entry& e) {
    if (e.dead) return;
    // Destroying a coroutine that is not suspended is undefined behaviour, so a sequence stopped
    // from within its own step is only marked; resume() finishes it afterwards.
    if (e.running) {  // destroyed once its current step returns
        e.cancelled = true;
        return;
    }
    // The entry stays in the vector as dead, so that indices held by walks and resumes do not
    // shift; compact() removes it later.
    e.dead = true;
    e.h.destroy();
    e.h = {};
}

void Scheduler::resumeDue() {
    size_t n = entries_.size();  // sequences started during this walk wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Entry& e = entries_[i];
        if (e.dead || e.cancelled || e.running) continue;
        bool isDue;
        // A wait condition that throws a standard exception ends its own sequence only; the walk
        // goes on with the next.
        try {
            isDue = due(e);
        } catch (const std::exception& ex) {
            Log::error("sequence '" + e.name + "' of " + ownerText(*e.owner) +
                           " stopped: its wait condition failed: " + ex.what(),
                       "core");
            kill(e);
            continue;
        }
        if (isDue) resume(i);
    }
    // Inside a nested call an outer resume still holds an index, so the cleanup is left to a later
    // call at depth 0.
    if (depth_ == 0) compact();
}

void Scheduler::compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.dead; });
}

void Scheduler::stop(SequenceId id) {
    for (auto& e : entries_)
        if (e.id == id) kill(e);
}

void Scheduler::stopOwner(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner) kill(e);
}

void Scheduler::stopAll() {
    for (auto& e : entries_) kill(e);
    if (depth_ == 0) compact();
}

int Scheduler::count(const Behaviour& owner) const {
    int n = 0;
    for (auto& e : entries_) n += (e.owner == &owner && !e.dead && !e.cancelled);
    return n;
}

int Scheduler::count() const {
    int n = 0;
    for (auto& e : entries_) n += (!e.dead && !e.cancelled);
    return n;
}

std::vector<Scheduler::Info> Scheduler::running() const {
    std::vector<Info> out;
    for (auto& e : entries_)
        if (!e.dead && !e.cancelled) out.push_back({e.id, e.owner, e.name});
    return out;
}

// The handler name is checked here, so a wrong one is reported at the call that used it, and
// runDueInvokes can use its lookup without a check.
void Scheduler::invoke(Behaviour& owner, std::string_view handler, double delay, double interval) {
    if (owner.object().destroyed()) return;  // a destroyed owner is absent: nothing to call
    if (!owner.type().handler(handler)) {
        Log::error("invoke: " + owner.typeName() + " has no handler '" + std::string(handler) + "'",
                   "core");
        return;
    }
    delayed_.push_back({&owner, std::string(handler), clock_.gameTicks() + secondsToTicks(delay),
                        secondsToTicks(interval), clock_.frameCount()});
}

void Scheduler::cancelInvoke(const Behaviour& owner, std::string_view handler) {
    // Only marks the calls. A handler may cancel while runDueInvokes is walking the list, so
    // erasing is left to the end of that walk.
    for (auto& d : delayed_)
        if (d.owner == &owner && (handler.empty() || d.handler == handler)) d.cancelled = true;
}

bool Scheduler::isInvoking(const Behaviour& owner, std::string_view handler) const {
    for (auto& d : delayed_)
        if (!d.cancelled && d.owner == &owner && (handler.empty() || d.handler == handler))
            return true;
    return false;
}

void Scheduler::runDueInvokes() {
    // Calls added by a handler during this walk fall beyond n and wait for a later one.
    size_t n = delayed_.size();
    for (size_t i = 0; i < n; ++i) {
        Delayed& d = delayed_[i];
        if (d.cancelled || clock_.frameCount() <= d.scheduledFrame || clock_.gameTicks() < d.due)
            continue;
        Behaviour* owner = d.owner;
        // Destroyed earlier in this frame: it counts as absent, though its memory lasts until
        // the frame ends.
        if (owner->object().destroyed()) {
            d.cancelled = true;
            continue;
        }
        const HandlerDesc* h = owner->type().handler(d.handler);
        // The handler may schedule more calls and reallocate the list, leaving d dangling. The
        // name is copied, and d is updated, before the call; d is not touched after it.
        std::string name = d.handler;
        if (d.interval > 0) {
            // Counted from the due tick, not from now, so late frames cause no drift: due at 100
            // with interval 30 but run at 107, the next is due at 130. After a long stall, missed
            // repeats run one per walk.
            d.due += d.interval;
        } else {
            d.cancelled = true;
        }
        try {
            h->call(*owner);
        } catch (const std::exception& ex) {
            Log::error(
                "delayed call '" + name + "' of " + ownerText(*owner) + " failed: " + ex.what(),
                "core");
        }
    }
    std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled; });
}

}  // namespace wf
