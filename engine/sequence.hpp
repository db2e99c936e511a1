// Timed sequences: C++20 coroutines owned by a component.
//
//   vr::Sequence Splash::Wiat_loadscene() {
//       co_await vr::waitSeconds(3.5);
//       ...
//   }
//   startSequence(Wiat_loadscene(), "Wiat_loadscene");
//
// A sequence is created suspended; starting it runs it at once up to its first wait. Waits are
// plain values (trivially destructible, as g++ 12 mishandles temporaries with destructors inside
// co_await). A wait resumes in the first later frame whose clock has reached its end.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/time.hpp"

namespace vr {

class Component;
class SequenceScheduler;

enum class WaitKind : std::uint8_t { None, Scaled, Real, NextFrame };

class Sequence {
public:
    struct promise_type {
        SequenceScheduler* scheduler = nullptr;
        WaitKind waitKind = WaitKind::None;
        Ticks wakeAt = 0;
        std::uint64_t suspendFrame = 0;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        void setWait(WaitKind kind, double seconds) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&&) = delete;
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Sequence(Handle h) : handle_(h) {}
    Handle handle_;
};

struct WaitSeconds {
    double seconds;
    WaitKind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept { h.promise().setWait(kind, seconds); }
    void await_resume() const noexcept {}
};

/// Waits in scaled game time (frozen while the time scale is 0).
inline WaitSeconds waitSeconds(double seconds) { return {seconds, WaitKind::Scaled}; }
/// Waits in real time, whatever the time scale.
inline WaitSeconds waitRealSeconds(double seconds) { return {seconds, WaitKind::Real}; }
/// Resumes in the next frame.
inline WaitSeconds nextFrame() { return {0.0, WaitKind::NextFrame}; }

using SequenceId = std::uint64_t;

/// Runs every component's sequences; owned by the engine.
class SequenceScheduler {
public:
    struct Clock {
        Ticks scaled = 0, real = 0;
        std::uint64_t frame = 0;
    };

    explicit SequenceScheduler(const Clock& clock) : clock_(clock) {}
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    SequenceId start(Component& owner, Sequence sequence, std::string name);
    void stopAll(const Component& owner);
    void stopByName(const Component& owner, std::string_view name);
    void stop(SequenceId id);
    bool isRunning(const Component& owner, std::string_view name) const;
    std::size_t runningCount() const { return live_; }

    /// Resumes every sequence whose wait is over. Called once a frame.
    void resumeDue();

    const Clock& clock() const { return clock_; }

private:
    struct Record {
        Sequence::Handle handle;
        Component* owner;
        std::string name;
        SequenceId id;
        bool running = false;
        bool stopRequested = false;
    };

    void run(std::size_t index);
    void finish(Record& record);
    void compact();

    const Clock& clock_;
    std::vector<Record> records_;
    std::size_t live_ = 0;
    SequenceId nextId_ = 1;
    int depth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace vr
