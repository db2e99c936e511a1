// A value made by a function the first time it is asked for, once however many threads ask.
// Assets hold their expensive part (a clip's samples, a picture's pixels) in one, so a run that
// never plays or draws them never makes them.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

namespace vr {

template <class T>
class MadeOnce {
public:
    explicit MadeOnce(std::function<T()> make) : make_(std::move(make)) {}
    MadeOnce(const MadeOnce&) = delete;
    MadeOnce& operator=(const MadeOnce&) = delete;

    /// Makes the value on the first call; the reference lives as long as this object.
    const T& get() const {
        std::call_once(once_, [this] {
            value_ = make_();
            make_ = nullptr;
            made_.store(true, std::memory_order_release);
        });
        return value_;
    }
    bool made() const { return made_.load(std::memory_order_acquire); }

private:
    mutable std::once_flag once_;
    mutable std::function<T()> make_;
    mutable T value_{};
    mutable std::atomic<bool> made_{false};
};

}  // namespace vr
