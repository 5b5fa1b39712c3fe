#include "platform/scene/component.h"

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/scene_object.h"

namespace platform {

const TypeInfo& Component::Type() const { return TypeOf<Component>(); }

Component::~Component() = default;

Engine& Component::GetEngine() const { return object_->GetEngine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!created_ || destroyed_) return;
    Engine& e = GetEngine();
    if (enabled) e.EnableComponent(this);
    else e.DisableComponent(this);
    e.MarkChanged();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && IsAlive() && object_ && !object_->IsTemplate() && object_->ActiveInHierarchy();
}

void Component::StartRoutine(Routine routine) { GetEngine().StartRoutine(*this, std::move(routine)); }

void Component::StopAllRoutines() { GetEngine().StopAllRoutines(*this); }

bool Component::Invoke(const std::string& method, SceneObject* argument) {
    const BoundMethod* m = Type().FindMethod(method);
    if (!m) return false;
    m->call(*this, argument);
    return true;
}

}  // namespace platform
