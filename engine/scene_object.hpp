// Scene objects: name, tag, active flag, parent and ordered children, a local pose, and
// components. Created and destroyed through the engine; destruction takes effect at frame end.
//
// A change of an object's own position, rotation, scale or parent marks it moved: it joins the
// engine's list of moved objects (once until the list is taken), which is how the physics
// world re-poses only what moved. Its descendants moved with it; the list names only it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"

namespace vr {

class Engine;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Names from the root, joined by '/'.
    std::string path() const;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool value);

    SceneObject* parent() const { return parent_; }
    /// Re-parents; keepWorldPose keeps the world position and rotation.
    void setParent(SceneObject* parent, bool keepWorldPose = false);
    std::size_t childCount() const { return children_.size(); }
    /// Child by index, nullptr when out of range.
    SceneObject* child(std::size_t index) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    /// Direct child by name, or a '/'-separated path of names below this object.
    SceneObject* find(std::string_view path) const;
    /// Descendant (depth first, including this object) by name.
    SceneObject* findDescendant(std::string_view name);
    bool isDescendantOf(const SceneObject& ancestor) const;
    SceneObject& root();

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    // Assigned even when equal, so a zero keeps the sign it is given; marked only on a change.
    void setLocalPosition(Vec3 p) {
        const bool moved = !(p == localPosition_);
        localPosition_ = p;
        if (moved) markMoved();
    }
    void setLocalRotation(Quat q) {
        const bool moved = !(q == localRotation_);
        localRotation_ = q;
        if (moved) markMoved();
    }
    void setLocalScale(Vec3 s) {
        const bool moved = !(s == localScale_);
        localScale_ = s;
        if (moved) markMoved();
    }
    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    void setPose(Vec3 world, Quat rotation) {
        setPosition(world);
        setRotation(rotation);
    }
    /// A point in this object's local space to world space (scale included).
    Vec3 toWorld(Vec3 local) const;
    Vec3 toLocal(Vec3 world) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        return out;
    }
    /// This object's component or the first one found depth first below it.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() {
        for (SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    Ref<SceneObject> ref() { return Ref<SceneObject>(shared_from_this()); }
    bool destroyed() const { return destroyed_; }
    bool keptAlive() const { return keptAlive_; }

private:
    friend class Engine;
    friend class Component;
    friend class PhysicsWorld;

    void attach(std::shared_ptr<Component> component);
    void refreshHierarchyActive(bool parentActive);
    void markMoved() {
        if (!moved_) joinMoved();
    }
    void joinMoved();

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool keptAlive_ = false;
    bool live_ = false;  // lifecycle running (false while its scene is being built)
    bool moved_ = false;  // on the engine's list of moved objects
    std::uint16_t volumes_ = 0;  // box volumes registered with the physics world
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

}  // namespace vr
