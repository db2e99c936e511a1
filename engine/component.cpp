/*
 * Handles the parts of a component that need its scene object or the engine: switching it on and
 * off, and its timed sequences. The engine is reached through object_, so the component must be
 * attached first.
 */
#include "engine/component.hpp"

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace vr {

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool value) {
    if (enabled_ == value || destroyed_) return;
    enabled_ = value;
    Engine& e = engine();
    e.traceEnabled(*this);
    // On an object that is not live or not active only the flag changes; the engine's enable and
    // disable steps are left out.
    if (!object_->live_ || !object_->activeInHierarchy_) return;
    if (value)
        e.enableComponent(*this);
    else
        e.disableComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

SequenceId Component::startSequence(Sequence sequence, std::string name) {
    // The enabled flag is not checked, so a disabled component on an active object can start
    // sequences. A refusal returns id 0.
    if (destroyed_ || !object_->activeInHierarchy()) {
        engine().log().error("cannot start sequence " + name + " of " + typeName_ + " on " +
                             object_->name() + ": the object is inactive");
        return 0;
    }
    return engine().sequences().start(*this, std::move(sequence), std::move(name));
}

void Component::stopSequence(std::string_view name) { engine().sequences().stopByName(*this, name); }
void Component::stopSequence(SequenceId id) { engine().sequences().stop(id); }
void Component::stopAllSequences() { engine().sequences().stopAll(*this); }
bool Component::isSequenceRunning(std::string_view name) const {
    return engine().sequences().isRunning(*this, name);
}

}  // namespace vr
