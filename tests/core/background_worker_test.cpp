/*
 * Runs jobs on a BackgroundWorker's single thread and checks who runs them, in which order, and
 * when they are dropped. Post queues a job under its owner's address, Withdraw takes that owner's
 * jobs back, and WaitUntilIdle lets the queue run out before results are read. BackgroundTask's
 * Take hands over the worker's result or does the work on the calling thread. Atomics, promises
 * and WorkerGate hold the worker at a known point.
 */
#include "core/background_task.h"
#include "core/background_worker.h"
#include "support/worker_gate.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pavo {
namespace {

using testing::WorkerGate;

TEST(BackgroundWorker, RunsTheJobsInTheirOrderOnOneThreadKeptForItsLife)
{
    BackgroundWorker worker;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    const int owner = 0;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(worker.Post(&owner, [&, i] {
            const std::lock_guard lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        }));
        if (i % 5 == 0) {
            worker.WaitUntilIdle(); // idle between turns: the thread stays
        }
    }
    worker.WaitUntilIdle();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
    EXPECT_EQ(worker.threads_started(), 1u);
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, threads.front());
    }
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(BackgroundWorker, WithdrawDropsTheOwnersWaitingJobsOnly)
{
    BackgroundWorker worker;
    WorkerGate gate(worker);
    // Both values are 0, so only the two addresses can tell the owners apart.
    const int mine = 0;
    const int other = 0;
    std::atomic<int> mine_ran = 0;
    std::atomic<int> other_ran = 0;
    worker.Post(&mine, [&] { ++mine_ran; });
    worker.Post(&other, [&] { ++other_ran; });
    worker.Post(&mine, [&] { ++mine_ran; });
    // The gate still holds the worker here. A Withdraw that waited for the whole queue would never
    // return, as the gate opens only afterwards.
    worker.Withdraw(&mine); // none of its jobs runs: nothing to wait for
    gate.Open();
    worker.WaitUntilIdle();
    EXPECT_EQ(mine_ran, 0);
    EXPECT_EQ(other_ran, 1);
}

TEST(BackgroundWorker, WithdrawWaitsForTheOwnersJobThatRuns)
{
    BackgroundWorker worker;
    const int owner = 0;
    std::promise<void> started;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    worker.Post(&owner, [&] {
        started.set_value();
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    // Withdraw must meet a job that has begun; one still queued would be dropped and finished
    // would stay false.
    started.get_future().wait();
    // This thread is about to block in Withdraw, so another one has to end the job's loop. The
    // pause makes it likely that Withdraw is already waiting by then.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    worker.Withdraw(&owner);
    EXPECT_TRUE(finished);
    releaser.join();
}

TEST(BackgroundWorker, AJobThatThrowsLeavesTheWorkerRunning)
{
    BackgroundWorker worker;
    const int owner = 0;
    std::atomic<bool> ran = false;
    // An exception that left the thread's function would end the whole program through
    // std::terminate, so it has to be caught on the worker.
    worker.Post(&owner, [] { throw std::runtime_error("failed"); });
    worker.Post(&owner, [&] { ran = true; });
    worker.WaitUntilIdle();
    EXPECT_TRUE(ran);
}

// What made a task's result: the worker, or the owner's thread.
struct Made {
    std::thread::id by;
    int value = 0;
};

TEST(BackgroundTask, TheWorkersResultIsTaken)
{
    BackgroundWorker worker;
    const int owner = 0;
    BackgroundTask<Made> task(worker, &owner, [] { return Made { std::this_thread::get_id(), 7 }; });
    worker.WaitUntilIdle();
    const Made made = task.Take();
    EXPECT_EQ(made.value, 7);
    EXPECT_NE(made.by, std::this_thread::get_id());
}

TEST(BackgroundTask, WorkNotStartedIsMadeByTheOwnerAndNotAgainByTheWorker)
{
    BackgroundWorker worker;
    WorkerGate gate(worker); // another owner's long work
    const int owner = 0;
    std::atomic<int> runs = 0;
    std::optional<BackgroundTask<Made>> task;
    task.emplace(worker, &owner, [&runs] {
        ++runs;
        return Made { std::this_thread::get_id(), 1 };
    });
    // The gate keeps the worker busy, so Take runs the work itself instead of waiting. Once the
    // gate is open the worker must pass the job over, which leaves runs at 1.
    const Made made = task->Take();
    EXPECT_EQ(made.by, std::this_thread::get_id());
    gate.Open();
    worker.WaitUntilIdle();
    EXPECT_EQ(runs, 1);
}

TEST(BackgroundTask, WorkTheWorkerFailedIsMadeAgainByTheOwnerWhoMeetsItsError)
{
    BackgroundWorker worker;
    const int owner = 0;
    std::atomic<int> runs = 0;
    // The return type is spelled out because a body that only throws would be deduced as void.
    BackgroundTask<int> task(worker, &owner, [&runs]() -> int {
        ++runs;
        throw std::runtime_error("no memory");
    });
    worker.WaitUntilIdle();
    EXPECT_THROW(task.Take(), std::runtime_error);
    // One failed run on the worker and one in Take, whose exception reaches the caller.
    EXPECT_EQ(runs, 2);
}

TEST(BackgroundTask, AGivenUpTaskWaitsForTheWorkThatRunsAndDropsWorkNotStarted)
{
    BackgroundWorker worker;
    const int owner = 0;
    std::atomic<bool> release = false;
    std::atomic<bool> finished = false;
    std::promise<void> started;
    std::optional<BackgroundTask<int>> running;
    running.emplace(worker, &owner, [&] {
        started.set_value();
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
        return 1;
    });
    std::atomic<int> waiting_runs = 0;
    std::optional<BackgroundTask<int>> waiting;
    waiting.emplace(worker, &owner, [&] { return ++waiting_runs; });
    started.get_future().wait();
    // Both tasks share the owner. Withdrawing all of its jobs here would wait for the running one,
    // which nothing has released yet, and hang.
    waiting.reset(); // not started: dropped
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    running.reset(); // runs: waited for (what it reads stays until then)
    EXPECT_TRUE(finished);
    releaser.join();
    worker.WaitUntilIdle();
    EXPECT_EQ(waiting_runs, 0);
}

} // namespace
} // namespace pavo
