#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pavo {

// One thread that does, one job at a time in the order they came, what is
// read ahead for the page the reader will see next: the picture, the picture
// scaled for full screen. The program keeps one for
// its whole run (ReadAheadWorker), so a page turn starts no thread.
//
// Each job belongs to an owner, which withdraws its jobs before it goes.
class BackgroundWorker {
public:
    BackgroundWorker() = default;
    // Runs no job that has not started; waits for the one that runs.
    ~BackgroundWorker();
    BackgroundWorker(const BackgroundWorker&) = delete;
    BackgroundWorker& operator=(const BackgroundWorker&) = delete;

    // Runs `job` after the jobs posted before it (the thread starts with the
    // first job). False when no thread can be had: the job will not run, and
    // the owner does the work itself.
    bool Post(const void* owner, std::function<void()> job);
    // Drops the jobs of `owner` that have not started, and waits until none
    // of its jobs runs; the owner may then go.
    void Withdraw(const void* owner);
    // Waits until every job posted so far has run (for tests and benchmarks).
    void WaitUntilIdle();

    // How many threads were started (for tests: one for the worker's life).
    std::size_t threads_started() const;

private:
    struct Job {
        const void* owner;
        std::function<void()> run;
    };
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::deque<Job> jobs_;
    const void* running_ = nullptr; // the owner of the job that runs
    bool quit_ = false;
    std::size_t threads_started_ = 0;
    std::thread thread_; // last, so that it ends first
};

// The worker the program keeps for its run, made by the first use and never
// destroyed: the process may end while it works.
BackgroundWorker& ReadAheadWorker();

} // namespace pavo
