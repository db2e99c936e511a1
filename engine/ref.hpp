// Weak references between scene objects and components. A reference reads as absent once its
// target is destroyed; calling through an absent one throws AbsentReference, which the engine
// catches at the callback boundary and logs, so a stale reference is never undefined behaviour.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace vr {

class AbsentReference : public std::runtime_error {
public:
    explicit AbsentReference(const std::string& type)
        : std::runtime_error("call through an absent reference to " + type) {}
};

std::string shortTypeName(const std::type_info& type);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : target_(target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : target_(other.weak()) {}

    /// The target, or nullptr once it is destroyed. Valid until the end of the frame.
    T* get() const { return target_.lock().get(); }
    explicit operator bool() const { return !target_.expired(); }
    T* operator->() const {
        T* p = get();
        if (!p) throw AbsentReference(shortTypeName(typeid(T)));
        return p;
    }
    T& operator*() const { return *operator->(); }
    void reset() { target_.reset(); }

    const std::weak_ptr<T>& weak() const { return target_; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

private:
    std::weak_ptr<T> target_;
};

}  // namespace vr
