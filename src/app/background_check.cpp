#include "app/background_check.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <thread>

namespace pavo {
namespace {

std::atomic<int> workers { 0 };

} // namespace

// What the worker and the window's thread share for one check.
struct BackgroundCheck::Run {
    std::thread worker;
    bool wanted = true; // cleared when its owner goes (on the window's thread only)
};

BackgroundCheck::~BackgroundCheck()
{
    if (running_) {
        running_->wanted = false;
        running_->worker.detach();
    }
}

void BackgroundCheck::Start(Check check, Done done)
{
    auto run = std::make_shared<Run>();
    running_ = run;
    ++workers;
    run->worker = std::thread([this, run, check = std::move(check), done = std::move(done)]() mutable {
        CheckReport report = check();
        // Back on the application's thread, where `run->wanted` is read and
        // written alone; a detached worker's report goes nowhere.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, run, done = std::move(done), report = std::move(report)]() mutable {
                if (!run->wanted) {
                    return;
                }
                run->worker.join();
                running_.reset();
                done(std::move(report));
            },
            Qt::QueuedConnection);
        --workers;
    });
}

bool BackgroundCheck::AnyRunning()
{
    return workers.load() > 0;
}

} // namespace pavo
