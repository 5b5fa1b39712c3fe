/*
 * Owns the scene and advances it one frame per Step. Objects form trees held in roots_ or
 * templates_. Component hooks follow a set course: creation and enabling on activation, the start
 * hook early in a Step, updates while active, then disabling and destruction. Destroy runs the
 * last hooks and marks things dead at once, while FreeDestroyed releases the memory near the end
 * of Step, so pointers used earlier in the frame stay valid. Routines are coroutines tied to an
 * owner component, resumed at fixed points in the frame and stopped with their owner.
 */
#include "platform/loop/engine.h"

#include <algorithm>
#include <chrono>

#include "platform/core/log.h"
#include "platform/reflect/field_table.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"

namespace platform {

namespace {
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Waits are compared with a little slack so that 0.2 + 0.2 + 0.1 counts as 0.5.
constexpr double kTimeSlack = 1e-9;
}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    realStart_ = NowSeconds();
    std::string prefsPath =
        config_.dataDir.empty() ? std::string() : config_.dataDir + "/prefs.json";
    prefs_ = std::make_unique<PrefStore>(prefsPath);
    prefs_->Load();
    services_ = std::make_unique<Services>(config_.platformName, config_.urlLogPath,
                                           config_.launchUrls, config_.randomSeed);
}

Engine::~Engine() {
    // Components see their destruction step while the whole scene still exists.
    for (auto& r : roots_)
        if (!r->destroyed_) DestroyTree(r.get());
    for (auto& r : templates_)
        if (!r->destroyed_) DestroyTree(r.get());
    // A suspended coroutine's frame has to be destroyed by hand. Slots whose routine already
    // finished or was stopped have an empty handle and are skipped.
    for (auto& slot : routines_)
        if (slot->handle) slot->handle.destroy();
    routines_.clear();
    for (auto h : postLate_) h.destroy();
    postLate_.clear();
    modules_.clear();
    roots_.clear();
    templates_.clear();
}

void PostLateUpdate::await_suspend(std::coroutine_handle<> h) const {
    engine.EnqueuePostLateUpdate(h);
}

// Picks the vector that owns the object: its parent's children, or one of the two root lists. It
// goes by parent_, so that must be set before the call, as CreateObject and Instantiate do.
std::vector<std::unique_ptr<SceneObject>>& Engine::OwnerList(SceneObject* o) {
    if (o->parent_) return o->parent_->children_;
    return o->role_ == SceneRole::Template ? templates_ : roots_;
}

// --- objects -------------------------------------------------------------------------------

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    // A destroyed or template parent is dropped silently and the object becomes a root, so a live
    // object is not created underneath a template.
    if (parent && (parent->destroyed_ || parent->IsTemplate())) parent = nullptr;
    auto obj =
        std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), SceneRole::Live));
    SceneObject* raw = obj.get();
    raw->parent_ = parent;
    OwnerList(raw).push_back(std::move(obj));
    MarkChanged();
    return raw;
}

SceneObject* Engine::CreateTemplate(std::string name) {
    templates_.push_back(
        std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), SceneRole::Template)));
    return templates_.back().get();
}

namespace {
struct ClonePair {
    const Component* from;
    Component* to;
};
}  // namespace

// Copies in two passes. The first builds the whole tree and records each source object and
// component with its copy in map; the second copies the fields. A field on the first component may
// refer to the last child, so that child's copy has to exist before field copying starts. The
// result is Live even when the source is a template, and destroyed parts of the source are left
// out.
SceneObject* Engine::Instantiate(const SceneObject& source, SceneObject* parent) {
    if (source.destroyed_) return nullptr;
    if (parent && (parent->destroyed_ || parent->IsTemplate())) parent = nullptr;
    CopyMap map;
    std::vector<ClonePair> pairs;
    // Build the copy detached, so that nothing runs until every field is in place.
    auto build = [&](auto& self, const SceneObject& src,
                     SceneObject* newParent) -> std::unique_ptr<SceneObject> {
        auto dst = std::unique_ptr<SceneObject>(new SceneObject(*this, src.name_, SceneRole::Live));
        dst->parent_ = newParent;
        dst->activeSelf_ = src.activeSelf_;
        dst->position_ = src.position_;
        dst->rotation_ = src.rotation_;
        dst->scale_ = src.scale_;
        map.map[&src] = dst.get();
        for (auto& c : src.components_) {
            if (!c->IsAlive()) continue;
            const TypeInfo& type = c->Type();
            if (!type.factory) continue;
            auto copy = type.factory();
            copy->object_ = dst.get();
            copy->enabled_ = c->enabled_;
            map.map[c.get()] = copy.get();
            pairs.push_back({c.get(), copy.get()});
            dst->components_.push_back(std::move(copy));
        }
        for (auto& child : src.children_)
            if (!child->destroyed_) dst->children_.push_back(self(self, *child, dst.get()));
        return dst;
    };
    std::unique_ptr<SceneObject> root = build(build, source, parent);
    for (auto& [from, to] : pairs)
        for (const FieldInfo* f : from->Type().AllFields())
            if (!f->isStatic && !f->notSerialized) f->access->Copy(*from, *to, map);
    SceneObject* raw = root.get();
    OwnerList(raw).push_back(std::move(root));
    MarkChanged();
    // If the copy or an ancestor is switched off, no hook runs here; the components stay uncreated
    // until a later activation reaches them.
    if (raw->ActiveInHierarchy()) Activate(raw);
    return raw;
}

void Engine::KeepAcrossLoads(SceneObject* object) {
    if (!object || object->destroyed_) return;
    if (object->parent_) object->SetParent(nullptr);  // only a root can outlive its scene
    object->keepAcrossLoads_ = true;
}

std::vector<SceneObject*> Engine::Roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_)
        if (!r->destroyed_) out.push_back(r.get());
    return out;
}

std::vector<SceneObject*> Engine::Templates() const {
    std::vector<SceneObject*> out;
    for (auto& r : templates_)
        if (!r->destroyed_) out.push_back(r.get());
    return out;
}

// Takes one name per pass. For "/Canvas/Button" the first pass matches "Canvas" and leaves
// "/Button"; the second searches Canvas's children and leaves nothing. The first live match at
// each level wins, with no backtracking: if two roots are named "Canvas", just the first one's
// children are searched. Switched-off objects are found too. A path without a leading slash gives
// null.
SceneObject* Engine::FindByPath(std::string_view path) const {
    const std::vector<std::unique_ptr<SceneObject>>* list = &roots_;
    constexpr std::string_view kTemplate = "template:";
    if (path.starts_with(kTemplate)) {
        path.remove_prefix(kTemplate.size());
        list = &templates_;
    }
    if (!path.starts_with('/')) return nullptr;
    SceneObject* found = nullptr;
    while (!path.empty()) {
        path.remove_prefix(1);
        size_t end = path.find('/');
        std::string_view name = path.substr(0, end);
        found = nullptr;
        for (auto& o : *list)
            if (!o->destroyed_ && o->name_ == name) {
                found = o.get();
                break;
            }
        if (!found) return nullptr;
        list = &found->children_;
        path = end == std::string_view::npos ? std::string_view() : path.substr(end);
    }
    return found;
}

// Goes depth first, parent before children, through the roots but not the templates. A
// switched-off object hides its whole subtree, unlike in FindByPath.
SceneObject* Engine::FindObject(std::string_view name) const {
    auto visit = [&](auto& self, SceneObject* o) -> SceneObject* {
        if (o->destroyed_ || !o->activeSelf_) return nullptr;
        if (o->name_ == name) return o;
        for (auto& c : o->children_)
            if (SceneObject* f = self(self, c.get())) return f;
        return nullptr;
    };
    for (auto& r : roots_)
        if (SceneObject* f = visit(visit, r.get())) return f;
    return nullptr;
}

// --- lifecycle -----------------------------------------------------------------------------

void Engine::CreateComponent(Component* c) {
    // created_ is set before OnCreate so that a nested activation from the hook does not create
    // the component twice. Later activations skip this block and go straight to enabling.
    if (!c->created_) {
        c->created_ = true;
        updateBuckets_[c->Type().updateOrder].push_back(Ref<Component>(c));
        pendingStart_.push_back(Ref<Component>(c));
        c->OnCreate();
    }
    if (c->IsAlive() && c->IsActiveAndEnabled()) EnableComponent(c);
}

// enableNotified_ pairs the hooks: after OnEnable has run, it does not run again until OnDisable
// has. The flag changes before the call, so re-entry from the hook returns at once.
void Engine::EnableComponent(Component* c) {
    if (c->enableNotified_ || !c->IsActiveAndEnabled()) return;
    c->enableNotified_ = true;
    c->OnEnable();
}

void Engine::DisableComponent(Component* c) {
    if (!c->enableNotified_) return;
    c->enableNotified_ = false;
    c->OnDisable();
}

void Engine::Activate(SceneObject* o) {
    if (o->destroyed_ || !o->activeSelf_) return;
    // Index loop: a creation step may add components as it runs.
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->IsAlive() && o->ActiveInHierarchy()) CreateComponent(c);
    }
    // A snapshot: a child's creation step may move it elsewhere (to the root, say).
    std::vector<Ref<SceneObject>> children;
    children.reserve(o->children_.size());
    for (auto& c : o->children_) children.emplace_back(c.get());
    for (auto& child : children) {
        if (!o->ActiveInHierarchy()) return;
        if (SceneObject* c = child.Get(); c && c->ActiveInHierarchy()) Activate(c);
    }
}

// Routines are stopped for good, not paused: switching the object back on does not bring them
// back. Children that were already off need no test, as DisableComponent returns when no OnEnable
// is outstanding.
void Engine::Deactivate(SceneObject* o) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (!c->IsAlive()) continue;
        DisableComponent(c);
        StopAllRoutines(*c);
    }
    for (size_t i = 0; i < o->children_.size(); ++i) Deactivate(o->children_[i].get());
}

// destroyed_ is set first, so a hook that destroys the same component again returns at once.
// OnDestroy is kept for components that had their OnCreate. The memory stays until FreeDestroyed.
void Engine::DestroyOne(Component* c) {
    if (c->destroyed_) return;
    c->destroyed_ = true;
    DisableComponent(c);
    StopAllRoutines(*c);
    if (c->created_) c->OnDestroy();
    StopAllRoutines(*c);  // in case the destruction step started one
    c->MarkDead();
    hasDestroyedComponents_ = true;
}

// Children go before the object's own components, so a parent's OnDestroy runs after those of its
// children. The object itself is marked last and still counts as live while these hooks run.
void Engine::DestroyTree(SceneObject* o) {
    if (o->destroyed_) return;
    for (size_t i = 0; i < o->children_.size(); ++i) DestroyTree(o->children_[i].get());
    for (size_t i = 0; i < o->components_.size(); ++i) DestroyOne(o->components_[i].get());
    o->destroyed_ = true;
    o->MarkDead();
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->destroyed_) return;
    DestroyTree(object);
    destroyedObjects_.push_back(object);
    MarkChanged();
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyed_) return;
    DestroyOne(component);
    MarkChanged();
}

void Engine::FreeDestroyed() {
    // Only objects whose parent survives are unlinked; the rest go with their parent.
    auto objects = std::move(destroyedObjects_);
    destroyedObjects_.clear();
    std::vector<std::unique_ptr<SceneObject>> freed;
    for (SceneObject* o : objects) {
        bool underDead = false;
        for (SceneObject* p = o->parent_; p; p = p->parent_)
            underDead = underDead || std::count(objects.begin(), objects.end(), p) > 0;
        // If a child and then its parent were destroyed in one frame, both are listed. The child
        // is skipped here and freed as one of its parent's children.
        if (underDead) continue;
        auto& list = OwnerList(o);
        auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == o; });
        if (it == list.end()) continue;
        // Moved out, not deleted yet: later entries may still walk their parent_ links through
        // this object, so the memory is held until freed is cleared at the end.
        freed.push_back(std::move(*it));
        list.erase(it);
    }
    if (hasDestroyedComponents_) {
        hasDestroyedComponents_ = false;
        auto sweep = [&](auto& self, SceneObject* o) -> void {
            std::erase_if(o->components_, [](auto& c) { return !c->IsAlive(); });
            for (auto& ch : o->children_) self(self, ch.get());
        };
        for (auto& r : roots_) sweep(sweep, r.get());
        for (auto& r : templates_) sweep(sweep, r.get());
    }
    for (auto& [order, bucket] : updateBuckets_) std::erase_if(bucket, [](auto& r) { return !r; });
    std::erase_if(pendingStart_, [](auto& r) { return !r; });
    freed.clear();
}

// --- routines ------------------------------------------------------------------------------

void Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    if (!owner.IsAlive() || !owner.object_->ActiveInHierarchy()) {
        // A routine cannot live on a switched-off or destroyed component.
        Log::Warning("[routine] not started: " + owner.Type().name + " on " +
                     owner.object_->Name() + " is inactive");
        h.destroy();
        return;
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->handle = h;
    slot->owner = &owner;
    slot->id = nextRoutineId_++;
    h.promise().slot = slot.get();
    RoutineSlot* raw = slot.get();
    routines_.push_back(std::move(slot));
    Resume(raw);
}

void Engine::Resume(RoutineSlot* slot) {
    RoutineClock& clock = CurrentRoutineClock();
    clock.gameTime = time_.time;
    clock.realTime = time_.realTime;
    clock.frame = time_.frameCount;
    slot->running = true;
    slot->wait = WaitKind::None;
    slot->handle.resume();
    slot->running = false;
    if (slot->handle.done() || slot->stopped) {
        slot->handle.destroy();
        slot->handle = {};
        slot->finished = true;
    }
}

void Engine::StopAllRoutines(Component& owner) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot* s = routines_[i].get();
        if (s->owner != &owner || s->finished || s->stopped) continue;
        s->stopped = true;
        // A routine on the call stack is freed once it suspends (see Resume).
        if (!s->running) {
            s->handle.destroy();
            s->handle = {};
            s->finished = true;
        }
    }
}

size_t Engine::RoutineCount() const {
    return std::count_if(routines_.begin(), routines_.end(),
                         [](auto& s) { return !s->finished && !s->stopped; });
}

// Step calls this twice a frame: with false after the updates and with true after drawing. The
// count is fixed beforehand, so a routine started during the pass is not resumed again in it.
// Slots are held by pointer and erased at the end of Step, so s outlives any growth of routines_.
void Engine::ResumeRoutines(bool endOfFrame) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot* s = routines_[i].get();
        if (s->finished || s->stopped || s->running) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::EndOfFrame:
                // With waitFrame 7, the >= lets this wait end within frame 7, while the > in the
                // other waits holds them until frame 8 at the earliest.
                ready = endOfFrame && time_.frameCount >= s->waitFrame;
                break;
            case WaitKind::NextFrame:
                ready = !endOfFrame && time_.frameCount > s->waitFrame;
                break;
            case WaitKind::GameSeconds:
                ready = !endOfFrame && time_.frameCount > s->waitFrame &&
                        time_.time - s->waitStart + kTimeSlack >= s->waitSeconds;
                break;
            case WaitKind::RealSeconds:
                ready = !endOfFrame && time_.frameCount > s->waitFrame &&
                        time_.realTime - s->waitStart + kTimeSlack >= s->waitSeconds;
                break;
            case WaitKind::None:
                break;
        }
        if (ready) Resume(s);
    }
}

void Engine::EnqueuePostLateUpdate(std::coroutine_handle<> continuation) {
    postLate_.push_back(continuation);
}

void Engine::RunPostLateUpdate() {
    // Continuations queued while this stage runs wait for the next frame's stage.
    auto batch = std::move(postLate_);
    postLate_.clear();
    for (auto h : batch) h.resume();
}

// --- the frame -----------------------------------------------------------------------------

EngineModule* Engine::AddModule(std::unique_ptr<EngineModule> module) {
    modules_.push_back(std::move(module));
    return modules_.back().get();
}

void Engine::Step() {
    if (finished_) return;
    double realNow = NowSeconds() - realStart_;
    double dt;
    if (config_.fixedDeltaTime) {
        dt = *config_.fixedDeltaTime;
        time_.realDelta = dt;
        time_.realTime += dt;
    } else {
        time_.realDelta = time_.frameCount == 0 ? 0 : realNow - time_.realTime;
        time_.realTime = realNow;
        // A long stall (a breakpoint, a dragged window) must not fling animations forward.
        dt = std::min(time_.realDelta, 1.0 / 3.0);
    }
    time_.deltaTime = dt;
    time_.time += dt;
    time_.frameCount++;

    // Index loops: a hook may add a module.
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->BeginFrame(*this);

    // Taken as a batch, so a component created by an OnStart waits for the next Step. Switched-off
    // components are queued again and start in the first Step that finds them active here.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& r : pending) {
        Component* c = r.Get();
        if (!c || c->started_) continue;
        if (!c->IsActiveAndEnabled()) {
            pendingStart_.push_back(r);
            continue;
        }
        c->started_ = true;
        c->OnStart();
    }

    auto runStep = [&](bool late) {
        for (auto& [order, bucket] : updateBuckets_) {
            size_t n = bucket.size();
            for (size_t i = 0; i < n; ++i) {
                Component* c = bucket[i].Get();
                if (!c || !c->started_ || !c->IsActiveAndEnabled()) continue;
                if (late)
                    c->OnLateUpdate();
                else
                    c->OnUpdate();
            }
        }
    };
    // The order matters: routines see this frame's updates, and late updates see what the routines
    // did. Drawing follows all of these, and routines waiting for the end of the frame resume
    // after it.
    runStep(false);
    ResumeRoutines(false);
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->AfterRoutines(*this);
    runStep(true);
    RunPostLateUpdate();
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->Draw(*this);
    ResumeRoutines(true);
    for (size_t i = 0; i < modules_.size(); ++i) modules_[i]->EndFrame(*this);

    FreeDestroyed();
    std::erase_if(routines_, [](auto& s) { return s->finished; });
    if (pendingScene_) {
        std::string path = std::move(*pendingScene_);
        // The request is cleared before the swap, so a load requested while the new scene comes up
        // is kept for the next Step.
        pendingScene_.reset();
        SwapScene(path);
    }
    if (quitRequested_) FinishQuit();
}

// Visits the live trees but not the templates. Preferences are flushed after the hooks, so that
// values set in an OnQuit are included. Once finished_ is set, further calls to Step return at
// once.
void Engine::FinishQuit() {
    // Every created component hears it, switched off or not.
    auto visit = [](auto& self, SceneObject* o) -> void {
        if (o->destroyed_) return;
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (Component* c = o->components_[i].get(); c->IsAlive() && c->created_) c->OnQuit();
        for (size_t i = 0; i < o->children_.size(); ++i) self(self, o->children_[i].get());
    };
    for (size_t i = 0; i < roots_.size(); ++i) visit(visit, roots_[i].get());
    (void)prefs_->Flush();  // a failure is logged by the store
    finished_ = true;
}

// Records the path and leaves the swap to the end of Step. A second request before then replaces
// the first.
void Engine::RequestSceneLoad(std::string path) {
    pendingScene_ = std::move(path);
}

}  // namespace platform
