// Components: the behaviours attached to scene objects. The engine calls the lifecycle hooks:
// onCreate once when the object is first active, onEnable/onDisable as the component becomes
// effective or not, onStart once before the first update, onUpdate/onLateUpdate each frame,
// onFixedUpdate each physics step, onDestroy at the end of the frame it was destroyed in.
//
// The three per-frame hooks of this class do nothing but tell the engine so: after the first
// call it stops calling a hook that a component's class does not override. An override never
// calls them. The others do nothing: an override may call the base or not.
//
// What an engine type joins while it lives or is effective (the render lists, physics, audio,
// the UI's canvases) is not in those hooks but in `membership`, which the engine calls itself
// around them, so a subclass overriding a hook cannot leave a component unregistered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ref.hpp"
#include "engine/sequence.hpp"

namespace vr {

class Engine;
class SceneObject;
class BoxVolume;

class Component : public std::enable_shared_from_this<Component> {
public:
    /// When the engine calls `membership`.
    enum class Membership {
        Created,    // before onCreate
        Enabled,    // before onEnable
        Disabled,   // after onDisable
        Destroyed,  // after onDestroy
    };

    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Engine& engine() const;
    /// The class name without namespaces, as the trace and log lines show it.
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool value);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    /// Starts a timed sequence; it runs at once up to its first wait.
    SequenceId startSequence(Sequence sequence, std::string name = {});
    void stopSequence(std::string_view name);
    void stopSequence(SequenceId id);
    void stopAllSequences();
    bool isSequenceRunning(std::string_view name) const;

    template <class T = Component>
    Ref<T> ref() {
        return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() { idleHooks_ |= kUpdateHook; }
    virtual void onLateUpdate() { idleHooks_ |= kLateUpdateHook; }
    virtual void onFixedUpdate() { idleHooks_ |= kFixedUpdateHook; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(BoxVolume& /*other*/) {}
    virtual void onTriggerLeave(BoxVolume& /*other*/) {}

private:
    friend class Engine;
    /// An engine type's joining and leaving of its system; such types mark it `final`.
    virtual void membership(Membership) {}

    friend class SceneObject;

    // The per-frame hooks, as bits of idleHooks_.
    static constexpr std::uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;

    SceneObject* object_ = nullptr;
    std::uint64_t order_ = 0;  // creation number: the order of every per-frame walk
    std::uint8_t idleHooks_ = 0;  // hooks seen to be this class's empty ones
    std::string typeName_;
    bool enabled_ = true;
    bool created_ = false;
    bool effective_ = false;  // onEnable called and onDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
};

}  // namespace vr
