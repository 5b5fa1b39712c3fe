#pragma once
// The engine: owns the live scene, the stored templates and the frame loop.
//
// One frame (Step):
//   modules' BeginFrame (input)
//   start step of components not started yet
//   per-frame step of every enabled component, by update order (the event system first)
//   routines resumed (next frame, game- and real-time waits), then modules' AfterRoutines (tweens)
//   late step
//   post-late-update continuations, first in, first out
//   modules' Draw
//   end-of-frame routines (after drawing: screen capture happens here)
//   destroyed objects freed; a requested scene load; quit handling
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/core/screen.h"
#include "platform/scene/component.h"
#include "platform/scene/routine.h"
#include "platform/scene/scene_host.h"
#include "platform/scene/scene_object.h"

namespace platform {

class PrefStore;
class Services;

struct EngineConfig {
    std::string contentDir;  // scene files, art, audio, settings
    std::string dataDir;     // the persistent data folder; empty: keep preferences in memory
    // A fixed time step in seconds (headless runs and tests). Real time then advances by the
    // same step, so replays are repeatable. Unset: measured time.
    std::optional<double> fixedDeltaTime;
    std::string platformName;  // empty: this desktop
    std::string urlLogPath;    // opened URLs are appended here instead of launched
    bool launchUrls = false;   // hand URLs to the desktop (a real window)
    uint64_t randomSeed = 0;   // 0: seeded from the clock
    // Wait for sharp rasters: every frame is drawn from rasters made for it, so runs repeat
    // pixel for pixel (headless runs, pixel tests). Off, a frame shows the nearest raster there
    // is while the sharp one is made on a worker thread, and never waits for it.
    bool waitForSharpRasters = false;
};

struct FrameTime {
    double time = 0;       // game time at this frame
    double deltaTime = 0;  // game time since the previous frame
    double realTime = 0;   // real seconds since the engine started
    double realDelta = 0;
    uint64_t frameCount = 0;  // frames stepped so far; 0 while the scene loads
};

// Systems that hook into the frame: input, tweens, drawing.
class EngineModule {
  public:
    virtual ~EngineModule() = default;
    virtual void BeginFrame(Engine&) {}
    virtual void AfterRoutines(Engine&) {}
    virtual void Draw(Engine&) {}
    virtual void EndFrame(Engine&) {}
};

// The scene's host: scene objects and components reach the lifecycle through SceneHost, which
// only the engine itself can hand out.
class Engine : private SceneHost {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& Config() const { return config_; }

    // --- objects ---
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject* CreateTemplate(std::string name);
    // A copy of a whole object tree (template or live, active or not) into the live scene, at
    // the root or under `parent`, with its components and field values; references into the
    // copied tree point at the copy.
    SceneObject* Instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    // Reads as none at once; freed at the end of the frame.
    void Destroy(SceneObject* object);
    void Destroy(Component* component);
    void KeepAcrossLoads(SceneObject* object);

    std::vector<SceneObject*> Roots() const;
    std::vector<SceneObject*> Templates() const;
    SceneObject* FindByPath(std::string_view path) const;
    // An active object by name, in scene order.
    SceneObject* FindObject(std::string_view name) const;
    // Enabled components of a kind on active live objects, in scene order.
    template <class T>
    T* FindComponent() const {
        T* found = nullptr;
        VisitLive([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c); t && c->IsActiveAndEnabled()) return found = t, true;
            return false;
        });
        return found;
    }
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        VisitLive([&](Component* c) {
            if (auto* t = dynamic_cast<T*>(c); t && c->IsActiveAndEnabled()) out.push_back(t);
            return false;
        });
        return out;
    }
    // Every component of the live scene with its object active, in scene order; stop by
    // returning true.
    template <class F>
    void VisitLive(F&& f) const {
        for (auto& root : roots_)
            if (VisitTree(root.get(), f)) return;
    }

    // --- scene files ---
    // Loads a scene file in addition to what is there. On any problem nothing is added.
    // With `runCreation` false the objects are added but no component is created (tools that
    // inspect a scene, such as --check, use this); they are created when activated later.
    Result<> LoadScene(const std::string& path, bool runCreation = true);
    // Parses and resolves only: the problems of a file, nothing created.
    Result<> CheckScene(const std::string& path);
    // At the end of this frame: destroy the live scene (but objects kept across loads) and
    // load `path`. A file with problems logs them and leaves the scene as it is.
    void RequestSceneLoad(std::string path);

    // --- frame loop ---
    void Step();
    const FrameTime& Time() const { return time_; }
    void SetFixedDeltaTime(std::optional<double> dt) { config_.fixedDeltaTime = dt; }
    void SetWaitForSharpRasters(bool on) { config_.waitForSharpRasters = on; }
    // Ends the program after the current frame: its post-late continuations run, every
    // component gets the quit notification, preferences are flushed.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    bool Finished() const { return finished_; }

    // The game's screen; the renderer keeps the window mapping current.
    ScreenMapping& Screen() { return screen_; }
    const ScreenMapping& Screen() const { return screen_; }
    // Where an object shows on the screen (its sprite's or UI rectangle's bounds, in screen
    // pixels, bottom-left origin), as told by the drawing modules; none if it shows nowhere.
    using ScreenRectProvider = std::function<std::optional<Rect>(const SceneObject&)>;
    void AddScreenRectProvider(ScreenRectProvider provider) {
        rectProviders_.push_back(std::move(provider));
    }
    std::optional<Rect> ScreenRectOf(const SceneObject& object) const {
        for (auto it = rectProviders_.rbegin(); it != rectProviders_.rend(); ++it)
            if (auto r = (*it)(object)) return r;
        return std::nullopt;
    }

    // Bumped whenever something drawn may have changed; the renderer skips unchanged frames.
    using SceneHost::ChangeCount;
    using SceneHost::MarkChanged;

    // --- routines and continuations ---
    void StartRoutine(Component& owner, Routine routine) override;
    void StopAllRoutines(Component& owner) override;
    size_t RoutineCount() const;
    void EnqueuePostLateUpdate(std::coroutine_handle<> continuation);

    // --- services ---
    PrefStore& Prefs() { return *prefs_; }
    Services& GetServices() { return *services_; }

    EngineModule* AddModule(std::unique_ptr<EngineModule> module);
    template <class M>
    M* GetModule() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) return t;
        return nullptr;
    }

  private:
    class SceneLoader;  // loop/scene_loader.cpp: reads scene files into detached trees

    template <class F>
    static bool VisitTree(SceneObject* o, F& f) {
        if (o->destroyed_ || !o->activeSelf_) return false;
        for (auto& c : o->components_)
            if (c->IsAlive() && f(c.get())) return true;
        for (auto& child : o->children_)
            if (VisitTree(child.get(), f)) return true;
        return false;
    }

    // --- SceneHost ---
    Engine& HostEngine() override { return *this; }
    void Activate(SceneObject* object) override;  // after it became active in the hierarchy
    void Deactivate(
        SceneObject* object) override;            // after it stopped being active in the hierarchy
    void CreateComponent(Component* c) override;  // creation step, enable, registration
    void EnableComponent(Component* c) override;
    void DisableComponent(Component* c) override;
    std::vector<std::unique_ptr<SceneObject>>& OwnerList(SceneObject* o) override;

    void DestroyTree(SceneObject* o);
    void DestroyOne(Component* c);
    void FreeDestroyed();
    void ResumeRoutines(bool endOfFrame);
    void Resume(RoutineSlot* slot);
    void RunPostLateUpdate();
    void FinishQuit();
    void SwapScene(const std::string& path);

    EngineConfig config_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<std::unique_ptr<SceneObject>> templates_;
    std::vector<SceneObject*> destroyedObjects_;
    bool hasDestroyedComponents_ = false;

    std::map<int, std::vector<Ref<Component>>> updateBuckets_;
    std::vector<Ref<Component>> pendingStart_;

    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<std::coroutine_handle<>> postLate_;

    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Services> services_;

    ScreenMapping screen_;
    std::vector<ScreenRectProvider> rectProviders_;
    FrameTime time_;
    double realStart_ = 0;
    std::optional<std::string> pendingScene_;
    bool quitRequested_ = false;
    bool finished_ = false;
};

}  // namespace platform
