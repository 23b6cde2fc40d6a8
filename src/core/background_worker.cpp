/*
 * Runs posted jobs one at a time on a thread that the first Post starts. Callers and the thread
 * share one mutex and one condition variable: Work waits there for jobs or the quit flag, Withdraw
 * for an owner's job to end, WaitUntilIdle for an empty queue. As these waits differ, each signal
 * wakes all waiters.
 */
#include "core/background_worker.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace pavo {

BackgroundWorker::~BackgroundWorker()
{
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        jobs_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool BackgroundWorker::Post(const void* owner, std::function<void()> job)
{
    {
        const std::lock_guard lock(mutex_);
        // Checked under the lock, so two owners posting at once start one thread; after a failed
        // start the next Post tries again.
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Work(); });
            } catch (const std::system_error&) {
                return false;
            }
            ++threads_started_;
        }
        jobs_.push_back({ owner, std::move(job) });
    }
    changed_.notify_all();
    return true;
}

void BackgroundWorker::Withdraw(const void* owner)
{
    std::unique_lock lock(mutex_);
    std::erase_if(jobs_, [owner](const Job& job) { return job.owner == owner; });
    // A job must not withdraw its own owner: running_ changes only after the job returns, so the
    // wait would not end.
    changed_.wait(lock, [this, owner] { return running_ != owner; });
}

void BackgroundWorker::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !running_; });
}

std::size_t BackgroundWorker::threads_started() const
{
    const std::lock_guard lock(mutex_);
    return threads_started_;
}

void BackgroundWorker::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        if (quit_) {
            return;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Null stands for no running job, so owners need non-null pointers for the waits to work.
        running_ = job.owner;
        lock.unlock();
        // A job reports its own failures to its owner; one that escapes
        // must not end the worker, whose other owners still count on it.
        try {
            job.run();
        } catch (...) {
        }
        job.run = nullptr; // what the job holds goes before its owner may
        lock.lock();
        running_ = nullptr;
        changed_.notify_all();
    }
}

BackgroundWorker& ReadAheadWorker()
{
    static BackgroundWorker* const worker = new BackgroundWorker;
    return *worker;
}

} // namespace pavo
