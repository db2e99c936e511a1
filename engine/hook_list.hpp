// The components one frame hook (fixed, frame or late update) is run on: those started, enabled
// and active that have the hook, kept in creation order as they come and go, so the frame
// walks only components with work to do.
//
// A walk may change the list it walks (a hook enables, disables or destroys others). Such a
// walk behaves as a walk over every component in creation order that asks each one at its turn
// whether it is still running: one switched off before its turn is skipped, one switched on
// after the walk passed its place waits for the next walk, one switched on ahead of the walk
// gets its turn.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vr {

class Component;

class HookList {
public:
    /// `order` is the component's creation number; a component already listed is left alone.
    void add(Component& c, std::uint64_t order) {
        auto it = find(order);
        if (it != entries_.end() && it->order == order) {
            it->component = &c;  // a place left empty earlier in this walk
            return;
        }
        const auto at = static_cast<std::size_t>(it - entries_.begin());
        entries_.insert(it, {&c, order});
        if (walking_ && at <= cursor_) ++cursor_;  // ahead of the place walked: keep that place
    }

    void remove(std::uint64_t order) {
        auto it = find(order);
        if (it == entries_.end() || it->order != order) return;
        if (walking_) {
            it->component = nullptr;  // the walk's places stay put; closed after the walk
            holes_ = true;
        } else {
            entries_.erase(it);
        }
    }

    /// Calls f(component) for each listed one in order. Not reentrant.
    template <class F>
    void walk(F&& f) {
        walking_ = true;
        for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_)
            if (Component* c = entries_[cursor_].component) f(*c);
        walking_ = false;
        if (holes_) {
            std::erase_if(entries_, [](const Entry& e) { return !e.component; });
            holes_ = false;
        }
    }

    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        Component* component;  // nullptr: removed during the walk under way
        std::uint64_t order;
    };

    std::vector<Entry>::iterator find(std::uint64_t order) {
        return std::lower_bound(entries_.begin(), entries_.end(), order,
                                [](const Entry& e, std::uint64_t o) { return e.order < o; });
    }

    std::vector<Entry> entries_;
    std::size_t cursor_ = 0;
    bool walking_ = false;
    bool holes_ = false;
};

}  // namespace vr
