// SdkThread: the thread a simulated SDK answers on, and the hand-over of its callbacks to the
// main thread. SDKs call back from their own threads; game code must only ever see those calls
// on the main thread, in the order they were made, each exactly once.
//
//   main:        submit(job)            the job runs on the SDK thread, in submission order
//   SDK thread:  toMain(callback)       queued for the main thread (any thread may call it)
//   main:        deliver()              runs the queued callbacks, oldest first
//   main:        sync()                 waits until every job submitted so far has run
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/clock.h"

namespace wf {

class SdkThread {
  public:
    SdkThread();
    ~SdkThread();  // stops the thread; jobs not yet run and callbacks not yet delivered are dropped
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    void submit(std::function<void()> job);
    void toMain(std::function<void()> callback);
    // Runs the callbacks queued so far (not those they queue in turn); returns how many ran.
    int deliver();
    void sync();
    bool onSdkThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void run();

    std::mutex jobsMutex_;
    std::condition_variable jobsCv_;
    std::condition_variable idleCv_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stop_ = false;

    std::mutex mainMutex_;
    std::vector<std::function<void()>> forMain_;

    std::thread thread_;
};

// A job for the SDK thread held back until its simulated latency has passed.
struct DelayedJob {
    Ticks due;
    std::function<void()> job;  // runs on the SDK thread
};

// Submits the jobs of `queue` that are due by `now`, earliest first (equal times keep the order
// they were made in), and takes them out of the queue.
void submitDue(SdkThread& thread, std::vector<DelayedJob>& queue, Ticks now);

}  // namespace wf
