// Behaviour: a component with the per-frame lifecycle, sequences and delayed calls.
//
// Lifecycle, in this order: awake (when created, even if hidden), onEnable (each time it becomes
// active and enabled), start (once, before its first update, only when active), then per frame
// fixedUpdate (0..n times, game time), update, lateUpdate; onDisable (each time it stops being
// active); onDestroy (once, after onDisable). Showing or hiding an object runs onEnable/onDisable
// through its subtree in pre-order (parent first). Disabling or destroying a behaviour ends its
// sequences; delayed calls survive disabling and end with destruction.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/describe.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace wf {

class Collider;

using SequenceId = std::uint64_t;

class Behaviour : public Component {
  public:
    virtual void start() {}
    virtual void update() {}
    virtual void fixedUpdate() {}
    virtual void lateUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onApplicationPause(bool /*paused*/) {}

    // Runs the first step now; returns 0 when the behaviour is not active (nothing runs then).
    SequenceId startSequence(std::string name, Sequence seq);
    void stopSequence(SequenceId id);
    void stopAllSequences();
    int runningSequences() const;

    // Delayed calls of a declared handler by name, in game time.
    void invoke(std::string_view handler, double delay);
    void invokeRepeating(std::string_view handler, double delay, double interval);
    void cancelInvoke(std::string_view handler);
    void cancelInvoke();  // all of this behaviour's delayed calls
    bool isInvoking(std::string_view handler) const;

    bool started() const { return started_; }
    std::uint64_t serial() const { return serial_; }  // creation order among behaviours

  private:
    friend class Engine;
    bool started_ = false;
    bool registered_ = false;
    bool queued_ = false;       // waiting in the engine's list for its start()
    std::uint64_t serial_ = 0;  // creation order, which start() calls follow
};

}  // namespace wf
