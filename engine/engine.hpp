// The engine: owns the scene objects, the scene registry, the clocks, the timed sequences and
// the main-thread queue, and runs one frame at a time:
//
//   1. apply a pending scene load        5. fixed physics steps (systems, then onFixedUpdate)
//   2. drain the main-thread queue       6. frame updates in creation order
//   3. advance the clocks                7. resume timed sequences whose wait is over
//   4. start newly enabled components    8. late updates, render, destroy what was destroyed
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/hook_list.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/main_thread_queue.hpp"
#include "engine/random.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"
#include "engine/time.hpp"
#include "engine/trace.hpp"

namespace vr {

class SettingsStore;
class PlatformServices;

/// A piece of the engine's world (physics, audio, UI ...) that takes part in the frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// One fixed step of scaled time, before the components' onFixedUpdate.
    virtual void fixedStep(double /*seconds*/) {}
    /// After the components' late updates, before rendering.
    virtual void lateFrame() {}
    /// A scene is about to be unloaded; drop what belongs to it.
    virtual void sceneUnloading() {}
};

using SceneBuilder = std::function<void(Engine&)>;

namespace internal {
struct SessionSlot {
    virtual ~SessionSlot() = default;
};
template <class T>
struct SessionValue final : SessionSlot {
    T value{};
};
}  // namespace internal

class Engine {
public:
    static constexpr double kFixedStep = 0.02;  // seconds of scaled time
    static constexpr int kMaxFixedStepsPerFrame = 10;

    Engine(Log& log, SettingsStore& settings, PlatformServices& platform, std::uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Log& log() { return log_; }
    SettingsStore& settings() { return settings_; }
    PlatformServices& platform() { return platform_; }
    Random& random() { return random_; }
    const Time& time() const { return time_; }
    Trace& trace() { return trace_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    SequenceScheduler& sequences() { return sequences_; }
    InputState& input() { return input_; }

    /// The engine's world piece of type T (physics, audio, UI, render state ...), made on first
    /// use with T(Engine&), as before anything registered it: what making it does (reading a
    /// setting, tracing) happens when it is first needed. It takes the place in the frame that
    /// registerSystem gave its type; one nobody registered goes after all that were, in the
    /// order they were first used, so a test of one part stands up only what it touches.
    template <class T>
        requires std::is_base_of_v<EngineSystem, T>
    T& world() {
        for (auto& w : worlds_)
            if (auto* t = dynamic_cast<T*>(w.get())) return *t;
        auto piece = std::make_unique<T>(*this);
        T& ref = *piece;
        worlds_.push_back(std::move(piece));
        placeSystem(ref);
        return ref;
    }
    /// Puts the world piece T next in the order the systems take part in the frame (fixed
    /// steps, late frames, scene unloads), whenever it is made. The runner registers them all
    /// before anything is used (app/systems.cpp). Registering a type twice, or one already
    /// in use, is a fault: logged, and the order stays as it was.
    template <class T>
        requires std::is_base_of_v<EngineSystem, T>
    void registerSystem() {
        registerSystem(typeid(T));
    }
    /// The systems made so far, in the order they take part in the frame.
    const std::vector<EngineSystem*>& systems() const { return systems_; }

    /// State of type T that the layers above keep for as long as this engine runs, where a
    /// static would outlive it: made with T{} on first use, destroyed with the engine after its
    /// objects and systems. Each engine has its own, so a second run in one process starts
    /// fresh.
    template <class T>
    T& session() {
        for (auto& s : sessions_)
            if (auto* v = dynamic_cast<internal::SessionValue<T>*>(s.get())) return v->value;
        auto slot = std::make_unique<internal::SessionValue<T>>();
        T& value = slot->value;
        sessions_.push_back(std::move(slot));
        return value;
    }

    // Objects ---------------------------------------------------------------------------------
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Destroyed at the end of the frame, with its children.
    void destroy(SceneObject& object);
    void destroy(Component& component);
    /// Survives scene loads; only root objects can be kept alive.
    void keepAlive(SceneObject& object);
    /// First object active in the hierarchy with this name (creation order).
    SceneObject* find(std::string_view name) const;
    /// First object with this name, active or not.
    SceneObject* findAny(std::string_view name) const;
    std::vector<SceneObject*> findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> roots() const;
    const std::vector<std::shared_ptr<SceneObject>>& objects() const { return objects_; }
    /// Calls f(object) for each object marked moved since the last call, in the order they
    /// were marked, and clears the marks. The physics world's; one taker only.
    template <class F>
    void takeMoved(F&& f) {
        for (std::size_t i = 0; i < moved_.size(); ++i) {
            moved_[i]->moved_ = false;
            f(*moved_[i]);
        }
        moved_.clear();
    }
    template <class T>
    T* findComponent() const {
        for (auto& o : objects_)
            if (o->activeInHierarchy_ && !o->destroyed_)
                if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // Scenes ----------------------------------------------------------------------------------
    void registerScene(int buildIndex, std::string name, SceneBuilder build);
    /// Takes effect at the start of the next frame.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    int activeSceneIndex() const { return activeScene_; }
    /// Counts changes that can change what an object finds above or on it: a re-parenting, a
    /// component added or destroyed. Lets a component keep what it found until then.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    const std::string& activeSceneName() const;
    int sceneIndexOf(std::string_view name) const;
    bool sceneLoadPending() const { return pendingScene_ >= 0; }

    // Global state ----------------------------------------------------------------------------
    void setTimeScale(double scale);
    double timeScale() const { return time_.timeScale_; }
    void setMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    void setQualityLevel(int level, bool applyExpensiveChanges);
    int qualityLevel() const { return qualityLevel_; }
    void quit();
    bool quitRequested() const { return quit_; }
    /// Opens an http(s) link through the platform; logs and refuses anything else.
    bool openUrl(std::string_view url);

    // Frame -----------------------------------------------------------------------------------
    void frame(Ticks realDelta);
    void frameSeconds(double seconds) { frame(secondsToTicks(seconds)); }
    /// Fraction of a fixed step accumulated but not yet simulated, for interpolation.
    double fixedStepFraction() const;
    /// A system the engine does not own, placed as a world piece of its type would be.
    void addSystem(EngineSystem& system) { placeSystem(system); }
    void removeSystem(EngineSystem& system);
    std::function<void()> onRender;

    /// Runs a component hook, logging instead of letting an exception escape the frame.
    template <class F>
    void guarded(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportHookError(c, hook, e.what());
        }
    }

private:
    friend class SceneObject;
    friend class Component;

    struct SceneDef {
        int buildIndex;
        std::string name;
        SceneBuilder build;
    };

    void registerSystem(const std::type_info& type);
    void placeSystem(EngineSystem& system);
    void applySceneLoad();
    void goLive(SceneObject& object);
    void attached(SceneObject& object, Component& component);
    void activated(SceneObject& object);
    void deactivated(SceneObject& object);
    /// onCreate, with the component's membership first (see Component::membership).
    void createComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    /// Started and effective: on the lists of the hooks it has.
    void startRunning(Component& c);
    void stopRunning(Component& c);
    template <class Hook>
    void runHook(HookList& list, std::uint8_t bit, const char* name, Hook hook);
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void destroyPending();
    void removeDead();
    void reportHookError(Component& c, const char* hook, const char* what);
    void traceActive(const SceneObject& object);
    void traceEnabled(const Component& c);

    Log& log_;
    SettingsStore& settings_;
    PlatformServices& platform_;
    Random random_;
    Time time_;
    SequenceScheduler::Clock clock_;
    SequenceScheduler sequences_{clock_};
    Trace trace_;
    MainThreadQueue mainThread_;
    InputState input_;
    std::vector<std::unique_ptr<internal::SessionSlot>> sessions_;  // outlive the systems
    std::vector<std::unique_ptr<EngineSystem>> worlds_;  // outlive the objects; see ~Engine
    int traceLogSink_ = 0;

    std::vector<std::shared_ptr<SceneObject>> objects_;
    std::uint64_t nextOrder_ = 1;  // components' creation numbers
    std::uint64_t hierarchyVersion_ = 0;
    HookList fixedUpdates_, updates_, lateUpdates_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<SceneObject*> moved_;  // see SceneObject; purged of the dead before they go
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    bool hasDead_ = false;
    bool building_ = false;

    std::vector<SceneDef> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;

    std::vector<EngineSystem*> systems_;
    std::vector<std::type_index> systemOrder_;  // registered types, in the frame's order
    Ticks fixedAccumulator_ = 0;
    float masterVolume_ = 1.0f;
    int qualityLevel_ = -1;
    bool quit_ = false;
};

}  // namespace vr
