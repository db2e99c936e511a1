/*
 * Runs coroutines kept as records in one vector, each tied to an owning component. Starting one
 * takes over its handle and runs it to its first suspension; after that, the per-frame pass
 * resumes those whose wait has ended. Finishing a sequence destroys its frame but only empties the
 * record, and the empty records are erased later, once no run up the call stack still relies on an
 * index.
 */
#include "engine/sequence.hpp"

#include <algorithm>

#include "engine/component.hpp"
#include "engine/engine.hpp"

namespace vr {

void Sequence::promise_type::setWait(WaitKind kind, double seconds) noexcept {
    const auto& clock = scheduler->clock();
    waitKind = kind;
    suspendFrame = clock.frame;
    // Zero, negative and NaN lengths all become a wait of 0, which still lasts until a later frame
    // because resumeDue compares suspendFrame first.
    Ticks length = secondsToTicks(seconds > 0 ? seconds : 0);
    wakeAt = (kind == WaitKind::Real ? clock.real : clock.scaled) + length;
}

SequenceScheduler::~SequenceScheduler() {
    for (auto& r : records_)
        if (r.handle) r.handle.destroy();
}

SequenceId SequenceScheduler::start(Component& owner, Sequence sequence, std::string name) {
    Sequence::Handle h = sequence.release();
    // An empty sequence yields 0, an id no started sequence gets because nextId_ begins at 1.
    if (!h) return 0;
    h.promise().scheduler = this;
    SequenceId id = nextId_++;
    records_.push_back(Record{h, &owner, std::move(name), id});
    ++live_;
    // A sequence may start another while it runs, so only the outermost call may compact; erasing
    // earlier would shift the index an outer run still uses.
    ++depth_;
    run(records_.size() - 1);
    --depth_;
    if (depth_ == 0 && needsCompact_) compact();
    return id;
}

void SequenceScheduler::run(std::size_t index) {
    records_[index].running = true;
    Sequence::Handle h = records_[index].handle;
    h.promise().waitKind = WaitKind::None;
    h.resume();
    // The vector may have grown while the sequence ran; index again.
    Record& record = records_[index];
    record.running = false;
    if (h.promise().error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        record.owner->engine().log().error("sequence " + record.name + " of " +
                                           std::string(record.owner->typeName()) +
                                           " stopped: " + what);
        finish(record);
    } else if (h.done() || record.stopRequested) {
        // final_suspend keeps a completed coroutine's frame alive, so it has to be destroyed here.
        finish(record);
    }
}

void SequenceScheduler::finish(Record& record) {
    if (!record.handle) return;
    record.handle.destroy();
    record.handle = {};
    --live_;
    needsCompact_ = true;
}

void SequenceScheduler::stop(SequenceId id) {
    for (auto& r : records_) {
        if (r.id != id || !r.handle) continue;
        // A coroutine that is executing must not be destroyed, so it is only flagged, and run
        // finishes it at its next suspension.
        if (r.running)
            r.stopRequested = true;
        else
            finish(r);
    }
}

void SequenceScheduler::stopAll(const Component& owner) {
    if (live_ == 0) return;
    for (auto& r : records_) {
        if (r.owner != &owner || !r.handle) continue;
        if (r.running)
            r.stopRequested = true;
        else
            finish(r);
    }
    if (depth_ == 0 && needsCompact_) compact();
}

void SequenceScheduler::stopByName(const Component& owner, std::string_view name) {
    for (auto& r : records_) {
        if (r.owner != &owner || !r.handle || r.name != name) continue;
        if (r.running)
            r.stopRequested = true;
        else
            finish(r);
    }
}

bool SequenceScheduler::isRunning(const Component& owner, std::string_view name) const {
    return std::any_of(records_.begin(), records_.end(), [&](const Record& r) {
        // A sequence asked to stop already counts as not running, even while its code is still
        // executing.
        return r.owner == &owner && r.handle && !r.stopRequested && r.name == name;
    });
}

void SequenceScheduler::resumeDue() {
    ++depth_;
    // Sequences started during this pass have already run to their first wait and cannot be due
    // in this frame, so the loop may walk them too.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        Record& r = records_[i];
        if (!r.handle || r.running || r.stopRequested) continue;
        const auto& p = r.handle.promise();
        // A wait set in frame 7 is skipped for the rest of frame 7 and first tested in frame 8,
        // however short it is.
        if (p.suspendFrame >= clock_.frame) continue;
        bool due = false;
        switch (p.waitKind) {
            case WaitKind::Scaled: due = clock_.scaled >= p.wakeAt; break;
            case WaitKind::Real: due = clock_.real >= p.wakeAt; break;
            case WaitKind::NextFrame: due = true; break;
            case WaitKind::None: due = false; break;
        }
        if (due) run(i);
    }
    --depth_;
    if (needsCompact_) compact();
}

void SequenceScheduler::compact() {
    std::erase_if(records_, [](const Record& r) { return !r.handle; });
    needsCompact_ = false;
}

}  // namespace vr
