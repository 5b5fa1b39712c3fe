#pragma once
// What scene objects and components ask of whoever runs the scene (the engine): the lifecycle
// steps when a part of the live scene is switched on or off or gains a component, the list an
// object sits in, routines, and change marks. Kept narrow so that scene/ knows nothing of the
// frame loop that implements it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/routine.h"

namespace platform {

class Component;
class Engine;
class SceneObject;

class SceneHost {
  public:
    // The engine behind this host, for the game code that reaches it through its objects.
    virtual Engine& HostEngine() = 0;
    // Bumped whenever something drawn may have changed; the renderer skips unchanged frames.
    // Kept here, not behind a call, as every setter of what is seen bumps it.
    void MarkChanged() { ++changeCount_; }
    uint64_t ChangeCount() const { return changeCount_; }

    // After `object` became, or stopped being, active in the hierarchy of the live scene.
    virtual void Activate(SceneObject* object) = 0;
    virtual void Deactivate(SceneObject* object) = 0;
    // A component added to an active live object: creation step, enable, registration.
    virtual void CreateComponent(Component* component) = 0;
    virtual void EnableComponent(Component* component) = 0;
    virtual void DisableComponent(Component* component) = 0;
    // The list that owns `object`: its parent's children, the roots or the templates.
    virtual std::vector<std::unique_ptr<SceneObject>>& OwnerList(SceneObject* object) = 0;

    virtual void StartRoutine(Component& owner, Routine routine) = 0;
    virtual void StopAllRoutines(Component& owner) = 0;

  protected:
    ~SceneHost() = default;

  private:
    uint64_t changeCount_ = 1;
};

}  // namespace platform
