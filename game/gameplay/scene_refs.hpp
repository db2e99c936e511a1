// Reaching authored content from the driving-level components: per-level array elements,
// components on authored objects and the animator that drives an object. A content mistake
// (an array shorter than the level index, a missing component) is logged, never fatal.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animator.hpp"
#include "engine/log.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace game {

/// Element i of an authored array, or an empty value and one error line naming the array when i
/// is outside it or the element is absent.
template <class T>
T at(const std::vector<T>& items, int index, std::string_view what, vr::Log& log) {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        log.error(std::string(what) + "[" + std::to_string(index) + "] is outside the " +
                  std::to_string(items.size()) + " authored entries; step skipped");
        return T{};
    }
    if (!items[static_cast<std::size_t>(index)]) {
        log.error(std::string(what) + "[" + std::to_string(index) + "] is absent; step skipped");
        return T{};
    }
    return items[static_cast<std::size_t>(index)];
}

/// Activates or deactivates element i of an authored array; a bad element is logged by at()
/// and skipped, so the steps after it still run.
void setActiveAt(const std::vector<vr::Ref<vr::SceneObject>>& items, int index, bool value,
                 std::string_view what, vr::Log& log);

/// The component T on an authored object, absent when the object has none. Calling through an
/// absent object or component throws, and the engine logs it at the hook or sequence boundary.
template <class T>
vr::Ref<T> partOf(const vr::Ref<vr::SceneObject>& object) {
    T* part = object->template getComponent<T>();
    return part ? part->template ref<T>() : vr::Ref<T>{};
}

/// The animator that drives an object: its own, else the nearest one above it, else the first
/// one in its active children (depth first). nullptr when there is none.
vr::Animator* animatorOf(vr::SceneObject& object);

/// Sets flags in order on the object's animator; logs one line and sets nothing without one.
struct FlagValue {
    const char* name;
    bool value;
};
void setFlags(vr::SceneObject& object, std::initializer_list<FlagValue> flags, vr::Log& log);

}  // namespace game
