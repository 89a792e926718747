// SdkThread: one worker thread with a job queue, and a locked queue of callbacks for the main
// thread.
#include "platform/ads/sdk_thread.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"

namespace wf {

// Runs jobs one at a time on a worker thread and passes their callbacks back to whichever thread
// calls deliver. Jobs and callbacks sit in two queues with separate locks, and neither lock is
// held while a job or callback runs, so both may queue more work. The thread is the last member,
// so run starts only once the locks and queues exist.
SdkThread::SdkThread() : thread_([this] { run(); }) {}

SdkThread::~SdkThread() {
    {
        std::lock_guard lock(jobsMutex_);
        stop_ = true;
    }
    jobsCv_.notify_all();
    thread_.join();
}

void SdkThread::submit(std::function<void()> job) {
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    jobsCv_.notify_one();
}

void SdkThread::toMain(std::function<void()> callback) {
    std::lock_guard lock(mainMutex_);
    forMain_.push_back(std::move(callback));
}

int SdkThread::deliver() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(mainMutex_);
        // Taking the whole batch lets a callback call toMain without deadlock; what it adds waits
        // for the next deliver.
        due.swap(forMain_);
    }
    for (auto& cb : due) {
        try {
            cb();
        } catch (const std::exception& ex) {
            Log::error(std::string("an SDK callback failed: ") + ex.what(), "ads");
        }
    }
    return int(due.size());
}

void SdkThread::sync() {
    std::unique_lock lock(jobsMutex_);
    // An empty queue is not enough, since the job being run has already been taken off it; busy_
    // covers that one.
    idleCv_.wait(lock, [this] { return stop_ || (jobs_.empty() && !busy_); });
}

void SdkThread::run() {
    std::unique_lock lock(jobsMutex_);
    for (;;) {
        jobsCv_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        // Checked before the queue, so stopping drops the jobs still waiting.
        if (stop_) break;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idleCv_.notify_all();
    }
    idleCv_.notify_all();
}

void submitDue(SdkThread& thread, std::vector<DelayedJob>& queue, Ticks now) {
    std::stable_sort(queue.begin(), queue.end(),
                     [](const DelayedJob& a, const DelayedJob& b) { return a.due < b.due; });
    // With jobs due at 5, 10 and 12 and now at 10, n becomes 2 and the last job stays queued.
    size_t n = 0;
    while (n < queue.size() && queue[n].due <= now) ++n;
    for (size_t i = 0; i < n; ++i) thread.submit(std::move(queue[i].job));
    queue.erase(queue.begin(), queue.begin() + long(n));
}

}  // namespace wf
