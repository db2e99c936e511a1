/*
 * Runs scene objects and their components through creation, frame hooks and destruction. Requests
 * made while hooks run, such as destroying something or loading a scene, are only recorded, and
 * frame() carries them out at fixed points. A component goes from attached() or activated()
 * through createComponent and enableComponent to pendingStart_, and frame() then starts it and
 * puts it on the hook lists. Destroyed objects and components are first marked and stay in memory
 * until removeDead(), so loops higher up the call stack keep valid pointers. Log lines, setting
 * writes and changes of global state also go to the trace.
 */
#include "engine/engine.hpp"

#include <algorithm>
#include <cxxabi.h>

#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace vr {

// Keeps what follows the last "::", so a type vr::Foo gives "Foo". When demangling fails, the raw
// type name is used instead.
std::string shortTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free, after `name`
    // has copied it. Freeing null is harmless.
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

Engine::Engine(Log& log, SettingsStore& settings, PlatformServices& platform, std::uint64_t seed)
    : log_(log), settings_(settings), platform_(platform), random_(seed) {
    trace_.attach(&time_);
    // The sink and the settings callbacks below capture `this`, so the destructor has to take
    // every one of them off again.
    traceLogSink_ = log_.addSink([this](LogLevel level, std::string_view text) {
        trace_.event("log").str("level", logLevelName(level)).str("text", text);
    });
    settings_.onWrite = [this](std::string_view key, const SettingValue& value) {
        // Relies on SettingType listing its values in the same order as the alternatives of
        // SettingValue.
        auto type = static_cast<SettingType>(value.index());
        TraceEvent ev = trace_.event("setting");
        ev.str("key", key).str("type", settingTypeName(type));
        if (auto* i = std::get_if<std::int32_t>(&value))
            ev.num("value", *i);
        else if (auto* f = std::get_if<float>(&value))
            ev.realf("value", *f);
        else
            ev.str("value", std::get<std::string>(value));
    };
    settings_.onFlush = [this] { trace_.event("flush"); };
    settings_.onTogether = [this](std::size_t writes) {
        trace_.event("together").num("writes", static_cast<std::int64_t>(writes));
    };
}

Engine::~Engine() {
    // Objects go first, while the systems, the trace and the settings callbacks still work,
    // because onDisable and onDestroy hooks run here and may use them. roots() returns a copy, so
    // the destruction cannot upset this loop.
    for (auto& o : roots()) destroyNow(*o);
    objects_.clear();
    fixedUpdates_.clear();
    updates_.clear();
    lateUpdates_.clear();
    // The settings and the log belong to someone else and may outlive the engine; a callback left
    // behind would call into a dead object.
    settings_.onWrite = nullptr;
    settings_.onFlush = nullptr;
    settings_.onTogether = nullptr;
    log_.removeSink(traceLogSink_);
}

// Objects ---------------------------------------------------------------------------------------

SceneObject& Engine::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject& o = *object;
    objects_.push_back(std::move(object));
    // Objects made by a scene builder are not live yet. Their hooks wait for goLive(), when the
    // whole scene is in place.
    o.live_ = !building_;
    // A parent that is already destroyed is ignored, and the new object becomes a root.
    if (parent && !parent->destroyed_) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    }
    o.activeInHierarchy_ = o.active_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    return o;
}

// Gives the component its creation number, which is also its key on the hook lists. On an object
// that is not live or not active nothing more happens now; activated() runs the lifecycle later.
void Engine::attached(SceneObject& object, Component& c) {
    c.order_ = nextOrder_++;
    ++hierarchyVersion_;
    if (!object.live_ || !object.activeInHierarchy_) return;
    createComponent(c);
    // The flags are read after onCreate, since that hook may have disabled the component or
    // deactivated its object.
    if (c.enabled_ && !c.destroyed_ && object.activeInHierarchy_) enableComponent(c);
}

void Engine::goLive(SceneObject& object) {
    // Set before any hook runs, so a component that a hook adds to this object starts its
    // lifecycle at once in attached().
    object.live_ = true;
    if (object.activeInHierarchy_) activated(object);
    // Copied because hooks may add or move children. A child that a hook created is live already,
    // and going through it again is harmless: activated() skips what is created and effective.
    auto children = object.children_;
    for (auto* c : children) goLive(*c);
}

void Engine::activated(SceneObject& object) {
    // Components added by a hook run their own lifecycle from attached(); walk the ones here now.
    std::size_t count = object.components_.size();
    for (std::size_t i = 0; i < count && object.activeInHierarchy_; ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        // onCreate runs once in a component's life, however often its object is switched off and
        // on; onEnable runs each time.
        if (!c.created_) createComponent(c);
        if (c.enabled_ && !c.effective_ && object.activeInHierarchy_) enableComponent(c);
    }
}

void Engine::deactivated(SceneObject& object) {
    std::size_t count = object.components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& c = *object.components_[i];
        // Sequences stop even for a component that is not effective, and before its onDisable
        // runs.
        sequences_.stopAll(c);
        if (c.effective_) disableComponent(c);
    }
}

// The flag is set first so that a nested activation cannot create the component twice. The two
// steps are guarded separately: if the membership step throws, onCreate still runs.
void Engine::createComponent(Component& c) {
    c.created_ = true;
    guarded(c, "onCreate", [&] { c.membership(Component::Membership::Created); });
    guarded(c, "onCreate", [&] { c.onCreate(); });
}

// A component that has started before returns to the hook lists at once. A new one waits in
// pendingStart_ for the next start step in frame(). It may be queued twice if it is disabled and
// enabled again before then; frame() skips the repeat.
void Engine::enableComponent(Component& c) {
    if (c.effective_) return;
    c.effective_ = true;
    if (c.started_) startRunning(c);
    guarded(c, "onEnable", [&] { c.membership(Component::Membership::Enabled); });
    guarded(c, "onEnable", [&] { c.onEnable(); });
    if (!c.started_) pendingStart_.push_back(c.ref());
}

// Mirrors enableComponent in reverse, so the component still has its membership while its
// onDisable runs.
void Engine::disableComponent(Component& c) {
    if (!c.effective_) return;
    c.effective_ = false;
    if (c.started_) stopRunning(c);
    guarded(c, "onDisable", [&] { c.onDisable(); });
    guarded(c, "onDisable", [&] { c.membership(Component::Membership::Disabled); });
}

// A set idle bit means the hook is known to be empty, so the component stays off that list.
void Engine::startRunning(Component& c) {
    if (!(c.idleHooks_ & Component::kFixedUpdateHook)) fixedUpdates_.add(c, c.order_);
    if (!(c.idleHooks_ & Component::kUpdateHook)) updates_.add(c, c.order_);
    if (!(c.idleHooks_ & Component::kLateUpdateHook)) lateUpdates_.add(c, c.order_);
}

// Also asks lists the component was never added to, or has already left, so removing an absent
// number must do nothing.
void Engine::stopRunning(Component& c) {
    fixedUpdates_.remove(c.order_);
    updates_.remove(c.order_);
    lateUpdates_.remove(c.order_);
}

// The bit is tested after the call because it may get set during the call. From then on
// startRunning leaves the component off this list as well.
template <class Hook>
void Engine::runHook(HookList& list, std::uint8_t bit, const char* name, Hook hook) {
    list.walk([&](Component& c) {
        guarded(c, name, [&] { hook(c); });
        // The class's own empty hook: never worth calling again.
        if (c.idleHooks_ & bit) list.remove(c.order_);
    });
}

// Only queues the object, which stays fully usable until the end of the frame. Asking twice is
// harmless, since destroyNow returns on an object already destroyed.
void Engine::destroy(SceneObject& object) {
    if (object.destroyed_) return;
    destroyObjects_.push_back(object.ref());
}

void Engine::destroy(Component& component) {
    if (component.destroyed_) return;
    destroyComponents_.push_back(component.ref());
}

void Engine::keepAlive(SceneObject& object) {
    // Scene loads look at the flag on roots only; the children of a kept root survive along with
    // it.
    if (object.parent_) {
        log_.error("keepAlive: " + object.path() + " is not a root object; ignored");
        return;
    }
    object.keptAlive_ = true;
}

// The order is fixed: stop sequences, disable, then onDestroy, and only then the mark. A component
// whose onCreate never ran gets no onDestroy either.
void Engine::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    sequences_.stopAll(c);
    if (c.effective_) disableComponent(c);
    if (c.created_) {
        guarded(c, "onDestroy", [&] { c.onDestroy(); });
        guarded(c, "onDestroy", [&] { c.membership(Component::Membership::Destroyed); });
    }
    c.destroyed_ = true;
    ++hierarchyVersion_;
    hasDead_ = true;
}

void Engine::destroyNow(SceneObject& object) {
    if (object.destroyed_) return;
    // Marked before any hook runs, so a nested call returns at once and the children can see that
    // their parent is going too.
    object.destroyed_ = true;
    // The size is read on each pass, so a component that a hook adds meanwhile is destroyed as
    // well.
    for (std::size_t i = 0; i < object.components_.size(); ++i)
        destroyComponentNow(*object.components_[i]);
    auto children = object.children_;
    for (auto* c : children) destroyNow(*c);
    // A parent going too clears its whole list after its children; erasing one by one from
    // a wide parent would be quadratic.
    if (object.parent_ && !object.parent_->destroyed_) std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
    object.children_.clear();
    hasDead_ = true;
}

void Engine::destroyPending() {
    // Hooks run here may destroy more; loop until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The queues are taken over first, because hooks add to the members while these lists are
        // being walked. New requests are handled in the next round.
        auto objects = std::move(destroyObjects_);
        auto components = std::move(destroyComponents_);
        destroyObjects_.clear();
        destroyComponents_.clear();
        for (auto& c : components)
            if (auto* p = c.get()) destroyComponentNow(*p);
        for (auto& o : objects)
            if (auto* p = o.get()) destroyNow(*p);
    }
    removeDead();
}

void Engine::removeDead() {
    if (!hasDead_) return;
    hasDead_ = false;
    // moved_ holds raw pointers, so it must drop the dead before objects_ releases them.
    std::erase_if(moved_, [](const SceneObject* o) { return o->destroyed_; });
    for (auto& o : objects_)
        std::erase_if(o->components_, [](const auto& c) { return c->destroyed_; });
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
}

// Destroyed objects remain in objects_ until removeDead(), so each search has to skip them.
SceneObject* Engine::find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && o->activeInHierarchy_ && !o->destroyed_) return o.get();
    return nullptr;
}

SceneObject* Engine::findAny(std::string_view name) const {
    for (auto& o : objects_)
        if (o->name_ == name && !o->destroyed_) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Engine::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (o->tag_ == tag && o->activeInHierarchy_ && !o->destroyed_) out.push_back(o.get());
    return out;
}

// Returns a fresh list, which lets callers destroy objects while walking it.
std::vector<SceneObject*> Engine::roots() const {
    std::vector<SceneObject*> out;
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroyed_) out.push_back(o.get());
    return out;
}

// Scenes ----------------------------------------------------------------------------------------

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder build) {
    // Registering a build index again replaces the earlier scene.
    std::erase_if(scenes_, [&](const SceneDef& s) { return s.buildIndex == buildIndex; });
    scenes_.push_back({buildIndex, std::move(name), std::move(build)});
}

void Engine::loadScene(int buildIndex) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const SceneDef& s) { return s.buildIndex == buildIndex; });
    if (it == scenes_.end()) {
        log_.error("loadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    // Only recorded here. The last valid request before the next frame wins, and a refused one
    // leaves an earlier request standing.
    pendingScene_ = buildIndex;
}

void Engine::loadScene(std::string_view name) {
    int index = sceneIndexOf(name);
    if (index < 0) {
        log_.error("loadScene: no scene named \"" + std::string(name) + "\"");
        return;
    }
    pendingScene_ = index;
}

int Engine::sceneIndexOf(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.name == name) return s.buildIndex;
    return -1;
}

const std::string& Engine::activeSceneName() const {
    // Gives the returned reference something lasting to refer to when no scene is active.
    static const std::string kNone;
    for (auto& s : scenes_)
        if (s.buildIndex == activeScene_) return s.name;
    return kNone;
}

void Engine::applySceneLoad() {
    if (pendingScene_ < 0) return;
    int index = pendingScene_;
    // Cleared before any hook or builder runs, so a load requested from one of them is kept for
    // the next frame.
    pendingScene_ = -1;
    // Systems are told while the old scene's objects still exist.
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading();
    for (auto* root : roots())
        if (!root->keptAlive_) destroyNow(*root);
    // Must come before firstNew is taken: erasing the dead afterwards would shift the positions of
    // the new objects.
    removeDead();

    auto it = std::find_if(scenes_.begin(), scenes_.end(),
                           [&](const SceneDef& s) { return s.buildIndex == index; });
    std::size_t firstNew = objects_.size();
    building_ = true;
    try {
        it->build(*this);
    } catch (const std::exception& e) {
        // A failed build is logged and not undone; the objects made before the exception stay and
        // go live below.
        log_.error("building scene " + it->name + " failed: " + e.what());
    }
    building_ = false;
    activeScene_ = index;
    // Everything built is in place; now run the lifecycle, roots in creation order.
    std::vector<Ref<SceneObject>> built;
    // Collected before the first hook, since hooks may create objects that also land at the end of
    // objects_. Only roots are needed, as goLive() reaches their children.
    for (std::size_t i = firstNew; i < objects_.size(); ++i)
        if (!objects_[i]->parent_) built.push_back(objects_[i]->ref());
    for (auto& r : built)
        if (auto* o = r.get()) goLive(*o);
    // Traced after the lifecycle, so events from the scene's own onCreate and onEnable hooks come
    // before this one.
    trace_.event("scene").str("name", it->name).num("index", index);
}

// Global state ----------------------------------------------------------------------------------

void Engine::setTimeScale(double scale) {
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(scale >= 0)) scale = 0;
    if (scale == time_.timeScale_) return;
    time_.timeScale_ = scale;
    trace_.event("timescale").real("value", scale);
}

void Engine::setMasterVolume(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (volume == masterVolume_) return;
    masterVolume_ = volume;
    trace_.event("volume").realf("value", volume);
}

// Records the level and traces both arguments; nothing else is applied here.
void Engine::setQualityLevel(int level, bool applyExpensiveChanges) {
    qualityLevel_ = level;
    trace_.event("quality").num("value", level).flag("apply_expensive", applyExpensiveChanges);
}

// Only raises a flag. frame() does not look at it, so whoever runs the loop must ask
// quitRequested().
void Engine::quit() {
    if (quit_) return;
    quit_ = true;
    trace_.event("quit");
}

bool Engine::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        // Quoted and clipped: a link from the settings must not forge or flood log lines.
        log_.error("refusing to open " + Trace::quote(url.substr(0, 200)) + ": only https links");
        return false;
    }
    // Traced before the platform is asked, so the event appears whether or not the link opens.
    trace_.event("open_url").str("url", url);
    return platform_.openUrl(url);
}

// Frame -----------------------------------------------------------------------------------------

void Engine::registerSystem(const std::type_info& info) {
    const std::type_index type(info);
    // Compares the dynamic type of each system. One in use already has its place, and registering
    // its type now would not move it.
    const bool inUse = std::any_of(systems_.begin(), systems_.end(), [&](EngineSystem* s) {
        return std::type_index(typeid(*s)) == type;
    });
    if (inUse || std::find(systemOrder_.begin(), systemOrder_.end(), type) != systemOrder_.end()) {
        log_.error("registerSystem: " + shortTypeName(info) +
                   (inUse ? " is in use already" : " is registered already") +
                   "; the order stays as it was");
        return;
    }
    systemOrder_.push_back(type);
}

// Inserts before the first system of higher rank, so systems of equal rank keep the order in which
// they came. With types A and B registered, A (rank 0) goes ahead of a B already there (rank 1),
// and an unregistered type (rank 2) goes last.
void Engine::placeSystem(EngineSystem& system) {
    auto rank = [this](EngineSystem& s) {
        auto at = std::find(systemOrder_.begin(), systemOrder_.end(), std::type_index(typeid(s)));
        return static_cast<std::size_t>(at - systemOrder_.begin());  // unregistered: the size
    };
    const std::size_t mine = rank(system);
    auto before = std::find_if(systems_.begin(), systems_.end(),
                               [&](EngineSystem* s) { return rank(*s) > mine; });
    systems_.insert(before, &system);
}

void Engine::removeSystem(EngineSystem& system) { std::erase(systems_, &system); }

// Between frames this is at least 0 and below 1: 5 ms left over from a 20 ms step gives 0.25.
double Engine::fixedStepFraction() const {
    return static_cast<double>(fixedAccumulator_) /
           static_cast<double>(secondsToTicks(kFixedStep));
}

void Engine::reportHookError(Component& c, const char* hook, const char* what) {
    log_.error(c.typeName_ + "." + hook + " on " + c.object_->name() + ": " + what);
}

void Engine::traceActive(const SceneObject& object) {
    // A scene's authored state is not an event; only changes once it runs are.
    if (!trace_.isOpen() || !object.live_) return;
    trace_.event("active").str("obj", object.name_).str("path", object.path()).flag("value",
                                                                                  object.active_);
}

void Engine::traceEnabled(const Component& c) {
    if (!trace_.isOpen() || !c.object_->live_) return;
    trace_.event("enabled")
        .str("obj", c.object_->name())
        .str("component", c.typeName_)
        .flag("value", c.enabled_);
}

void Engine::frame(Ticks realDelta) {
    // A negative delta counts as zero, so the clocks never run backwards.
    if (realDelta < 0) realDelta = 0;
    ++time_.frame_;
    clock_.frame = time_.frame_;

    applySceneLoad();
    // Runs after the scene load, so queued work meets the new scene. The clocks still show the
    // previous frame's time here.
    mainThread_.drain([this](const char* what) { log_.error(std::string("main-thread work: ") + what); });

    time_.realDelta_ = realDelta;
    // At scale 1 the ticks are taken over unchanged, which avoids a trip through floating point.
    // Otherwise they are rounded: 16667 ticks at 0.5 give 8334.
    time_.scaledDelta_ = time_.timeScale_ == 1.0
                             ? realDelta
                             : static_cast<Ticks>(std::llround(static_cast<double>(realDelta) *
                                                               time_.timeScale_));
    time_.real_ += time_.realDelta_;
    time_.scaled_ += time_.scaledDelta_;
    clock_.real = time_.real_;
    clock_.scaled = time_.scaled_;

    if (!pendingStart_.empty()) {
        // Taken over first, so components enabled by an onStart hook wait for the next frame.
        auto starting = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& r : starting) {
            Component* c = r.get();
            // Skips repeats and whatever was disabled or destroyed since it was queued. A
            // component disabled before its start is queued again when it is next enabled.
            if (!c || c->started_ || !c->effective_ || c->destroyed_) continue;
            c->started_ = true;
            // On the lists before onStart runs, so that an onStart which disables its own
            // component takes it off again. Its first updates come later in this same frame.
            startRunning(*c);
            guarded(*c, "onStart", [&] { c->onStart(); });
        }
    }

    const Ticks step = secondsToTicks(kFixedStep);
    fixedAccumulator_ += time_.scaledDelta_;
    int steps = 0;
    // A scaled delta of 50 ms runs two steps of 20 ms and carries 10 ms over to the next frame.
    while (fixedAccumulator_ >= step && steps < kMaxFixedStepsPerFrame) {
        // By index: a hook may bring a new world piece into use and grow the list.
        for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(kFixedStep);
        runHook(fixedUpdates_, Component::kFixedUpdateHook, "onFixedUpdate",
                [](Component& c) { c.onFixedUpdate(); });
        fixedAccumulator_ -= step;
        ++steps;
    }
    // At the cap, a backlog of a whole step or more is dropped so that slow frames cannot pile up
    // work: 500 ms simulates 200 ms and forgets the rest. After 210 ms the 10 ms left over is
    // kept.
    if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ >= step) fixedAccumulator_ = 0;

    runHook(updates_, Component::kUpdateHook, "onUpdate", [](Component& c) { c.onUpdate(); });
    sequences_.resumeDue();
    runHook(lateUpdates_, Component::kLateUpdateHook, "onLateUpdate",
            [](Component& c) { c.onLateUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->lateFrame();
    if (onRender) onRender();
    // Comes last, so objects destroyed during the frame stay valid through the late updates and
    // rendering.
    destroyPending();
}

}  // namespace vr
