#pragma once

#include "core/background_worker.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace pavo {

// Work handed to the read-ahead worker whose result its owner takes later:
// the worker makes it when it gets there first; an owner that needs it before
// the worker has started it makes it itself (the worker may be busy with
// another owner's longer work), and one that needs it while the worker makes
// it waits.
template <class T> class BackgroundTask {
public:
    // Posts `work` to `worker`.
    BackgroundTask(BackgroundWorker& worker, const void* owner, std::function<T()> work)
        : state_(std::make_shared<State>())
    {
        state_->work = std::move(work);
        worker.Post(owner, [state = state_] { state->RunOnWorker(); });
    }
    // Gives the work up: dropped when not started, waited for when it runs.
    ~BackgroundTask() { state_->Claim(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // The result, made here when the worker has not started it (or failed).
    T Take()
    {
        if (state_->Claim()) {
            return state_->work();
        }
        return std::move(*state_->result);
    }

private:
    struct State {
        enum class Stage { Waiting, Running, Done, Claimed };
        std::mutex mutex;
        std::condition_variable done;
        Stage stage = Stage::Waiting;
        // Run by the worker while Running, by the owner once Claimed.
        std::function<T()> work;
        std::optional<T> result; // Done: what the worker made, if it could

        void RunOnWorker()
        {
            {
                const std::lock_guard lock(mutex);
                if (stage != Stage::Waiting) {
                    return;
                }
                stage = Stage::Running;
            }
            std::optional<T> made;
            try {
                made.emplace(work());
            } catch (...) {
                // Left to the owner, which makes it again and meets the error.
            }
            const std::lock_guard lock(mutex);
            result = std::move(made);
            stage = Stage::Done;
            done.notify_all();
        }

        // True when the owner is to make the work itself: the worker has not
        // started it, or did not make it. Otherwise waits for its result.
        bool Claim()
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [this] { return stage != Stage::Running; });
            const bool make = stage == Stage::Waiting || !result;
            stage = Stage::Claimed;
            return make;
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace pavo
