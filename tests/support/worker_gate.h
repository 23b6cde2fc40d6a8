#pragma once

#include "core/background_worker.h"

#include <future>

namespace pavo::testing {

// Keeps a worker busy with a job of its own until Open(), as another owner's
// long work would: the jobs posted after it wait meanwhile.
class WorkerGate {
public:
    explicit WorkerGate(BackgroundWorker& worker)
        : worker_(worker)
    {
        worker_.Post(this, [this] {
            running_.set_value();
            opened_.wait();
        });
        running_.get_future().wait();
    }
    ~WorkerGate()
    {
        Open();
        worker_.Withdraw(this);
    }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void Open()
    {
        if (!opened_once_) {
            opened_once_ = true;
            open_.set_value();
        }
    }

private:
    BackgroundWorker& worker_;
    std::promise<void> running_;
    std::promise<void> open_;
    std::shared_future<void> opened_ = open_.get_future().share();
    bool opened_once_ = false;
};

} // namespace pavo::testing
