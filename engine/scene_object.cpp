/*
 * Maintains the object tree and derives effective activity and world poses from it. Activity is
 * stored and pushed down: setActive and setParent both end in refreshHierarchyActive, which tells
 * the engine about live objects whose effective state flips. Poses are stored locally only, so
 * world reads walk up the parents and world setters convert through the parent first.
 */
#include "engine/scene_object.hpp"

#include <algorithm>

#include "engine/engine.hpp"

namespace vr {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

std::string SceneObject::path() const {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o; o = o->parent_) chain.push_back(o);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

void SceneObject::setActive(bool value) {
    if (active_ == value || destroyed_) return;
    active_ = value;
    engine_->traceActive(*this);
    refreshHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshHierarchyActive(bool parentActive) {
    bool now = parentActive && active_;
    // A child's effective state depends on this object only through activeInHierarchy_, so if that
    // stays the same the subtree needs no visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (live_) {
        if (now)
            engine_->activated(*this);
        else
            engine_->deactivated(*this);
    }
    // Children may be re-parented by a hook; walk a copy.
    auto children = children_;
    // The flag is read again for each child, so a hook that switches this object off midway is
    // respected. Children that a hook moved elsewhere were refreshed by setParent.
    for (auto* c : children)
        if (c->parent_ == this) c->refreshHierarchyActive(activeInHierarchy_);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    // Parenting to itself or a descendant would close a loop, and the walks up parent_ would never
    // end.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(*this))) return;
    // Must be read before relinking, because both are computed through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    ++engine_->hierarchyVersion_;
    markMoved();
    // Converts through the new parent, so it has to follow the relink. Scale is not compensated.
    if (keepWorldPose) setPose(worldPos, worldRot);
    refreshHierarchyActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject* SceneObject::child(std::size_t index) const {
    return index < children_.size() ? children_[index] : nullptr;
}

// Takes the first live match at each step and does not backtrack: for "seat/lamp" only the first
// "seat" is searched. An empty path gives nullptr.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

SceneObject* SceneObject::findDescendant(std::string_view name) {
    if (name_ == name && !destroyed_) return this;
    for (auto* c : children_)
        if (auto* found = c->findDescendant(name)) return found;
    return nullptr;
}

bool SceneObject::isDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->toWorld(localPosition_) : localPosition_;
}

Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void SceneObject::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->toLocal(world) : world);
}

void SceneObject::setRotation(Quat world) {
    setLocalRotation(parent_ ? (parent_->rotation().inverse() * world).normalized() : world);
}

// Reached through markMoved only while moved_ is false, which keeps the object from being listed
// twice.
void SceneObject::joinMoved() {
    moved_ = true;
    engine_->moved_.push_back(this);
}

Vec3 SceneObject::toWorld(Vec3 local) const {
    Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    return position() + rotation().rotate(scaled);
}

Vec3 SceneObject::toLocal(Vec3 world) const {
    Vec3 v = rotation().inverse().rotate(world - position());
    // A scale near zero divides by 1 instead, avoiding infinities: at the origin, unrotated, with
    // scale (2, 1, 0), world (4, 3, 5) becomes (2, 3, 5).
    auto safe = [](float s) { return std::abs(s) > 1e-9f ? s : 1.0f; };
    return {v.x / safe(localScale_.x), v.y / safe(localScale_.y), v.z / safe(localScale_.z)};
}

void SceneObject::attach(std::shared_ptr<Component> component) {
    component->object_ = this;
    component->typeName_ = shortTypeName(typeid(*component));
    // Taken before the move below empties the pointer. The engine is told last, when the component
    // already has its owner and its place in the list.
    Component& c = *component;
    components_.push_back(std::move(component));
    engine_->attached(*this, c);
}

}  // namespace vr
