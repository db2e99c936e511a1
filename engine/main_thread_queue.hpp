// The one thread-safe entry into the engine: work posted from any thread runs on the main thread
// at the start of the next frame, in the order it was posted.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace vr {

class MainThreadQueue {
public:
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    /// Runs what was posted before this call; work posted while draining waits for the next one.
    template <class OnError>
    void drain(OnError&& onError) {
        {
            std::lock_guard lock(mutex_);
            running_.swap(pending_);
        }
        for (auto& work : running_) {
            try {
                work();
            } catch (const std::exception& e) {
                onError(e.what());
            }
        }
        running_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
};

}  // namespace vr
