/*
 * Searches a scene tree by name through recursion and re-parents objects, testing liveness first
 * so that a destroyed object is treated like a null one.
 */
#include "game/framework/scene_object_util.h"

#include "game/framework/game_engine.h"
#include "platform/loop/engine.h"

namespace Velmora {

using platform::SceneObject;

namespace {
bool Live(const SceneObject* o) {
    return o && o->IsAlive();
}
}  // namespace

SceneObject* SceneObjectUtil::FindSceneObjectByName(SceneObject* current, const std::string& name,
                                                    bool isIncludeDeactive) {
    if (!Live(current)) {
        platform::Engine* e = GameEngine();
        // The flag is not passed on, so it has no effect without a live starting object.
        return e ? e->FindObject(name) : nullptr;
    }
    if (current->Name() == name && (isIncludeDeactive || current->ActiveInHierarchy()))
        return current;
    for (SceneObject* child : current->Children()) {
        SceneObject* found = FindSceneObjectByName(child, name, isIncludeDeactive);
        if (Live(found) && (isIncludeDeactive || found->ActiveInHierarchy())) return found;
    }
    return nullptr;
}

void SceneObjectUtil::AttachNode(SceneObject* parent, SceneObject* child) {
    if (!Live(child)) return;
    // A dead parent becomes null here, which moves the child to the root.
    child->SetParent(Live(parent) ? parent : nullptr);
}

}  // namespace Velmora
