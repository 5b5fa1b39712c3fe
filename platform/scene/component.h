#pragma once
// Components: the behaviour attached to scene objects. The engine calls the lifecycle hooks:
//   OnCreate   once, when the component first lives in an active part of the live scene
//              (at load, at copy, at once for one added while the game runs)
//   OnEnable / OnDisable   when it starts or stops being enabled and active in the hierarchy
//   OnStart    once, before its first per-frame step
//   OnUpdate, OnLateUpdate  every frame while enabled and active
//   OnDestroy  when it or its object is destroyed (after it was created)
//   OnQuit     when the program is about to end
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/reflect/type_info.h"
#include "platform/scene/routine.h"

namespace platform {

class Engine;
class SceneObject;

class Component : public Lifetime {
  public:
    using BaseClass = void;
    static constexpr const char* kTypeName = "Component";
    virtual const TypeInfo& Type() const;

    Component() = default;
    ~Component() override;

    SceneObject& Object() const { return *object_; }
    Engine& GetEngine() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, in the live scene and not destroyed.
    bool IsActiveAndEnabled() const;
    bool WasCreated() const { return created_; }

    // Runs the routine's first step at once; later steps follow its waits. Owned by this
    // component: stopped when the component stops its routines, its object is switched off,
    // or either is destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // The lookups of the object it sits on, for convenience.
    template <class T>
    T* GetComponent() const;

    // Runs a bound method by name (UI presses); false if there is none.
    bool Invoke(const std::string& method, SceneObject* argument = nullptr);

  protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnQuit() {}

  private:
    friend class SceneObject;
    friend class Engine;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable delivered and not yet matched by OnDisable
    bool destroyed_ = false;
};

}  // namespace platform

// Every header that declares a component can hold references: their field traits come along.
#include "platform/scene/scene_refs.h"
