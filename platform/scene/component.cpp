/*
 * Stores a component's own state and passes whatever needs the frame loop to the engine or host of
 * its object, so routines and enabling work only once object_ is set.
 */
#include "platform/scene/component.h"

#include "platform/reflect/field_table.h"
#include "platform/scene/scene_host.h"
#include "platform/scene/scene_object.h"

namespace platform {

const TypeInfo& Component::Type() const {
    return TypeOf<Component>();
}

Component::~Component() = default;

Engine& Component::GetEngine() const {
    return object_->GetEngine();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before creation and after destruction only the flag changes, with no call to the host.
    if (!created_ || destroyed_) return;
    SceneHost& host = object_->Host();
    if (enabled)
        host.EnableComponent(this);
    else
        host.DisableComponent(this);
    host.MarkChanged();
}

bool Component::IsActiveAndEnabled() const {
    // object_ is tested before it is used, since it stays null until the component is placed on an
    // object.
    return enabled_ && IsAlive() && object_ && !object_->IsTemplate() &&
           object_->ActiveInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    object_->Host().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
    object_->Host().StopAllRoutines(*this);
}

bool Component::Invoke(const std::string& method, SceneObject* argument) {
    const BoundMethod* m = Type().FindMethod(method);
    if (!m) return false;
    m->call(*this, argument);
    return true;
}

}  // namespace platform
