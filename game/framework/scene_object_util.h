#pragma once
// Finding scene objects and components by name in a subtree, and re-parenting. A destroyed
// object counts as none everywhere here; nothing is logged when nothing matches.
#include <string>

#include "platform/scene/scene_object.h"

namespace Velmora {

class SceneObjectUtil {
  public:
    /// Depth-first, pre-order search of `current`'s tree, itself first; the first match wins.
    /// Without `isIncludeDeactive` nothing under a switched-off object matches. With `current`
    /// none, the engine's global lookup of an active object by that name.
    static platform::SceneObject* FindSceneObjectByName(platform::SceneObject* current,
                                                        const std::string& name,
                                                        bool isIncludeDeactive);
    /// The first component of kind T on the object of that name under `root` (switched-off
    /// objects included), or none.
    template <class T>
    static T* FindComponentByName(platform::SceneObject* root, const std::string& name) {
        platform::SceneObject* o = FindSceneObjectByName(root, name, /*isIncludeDeactive=*/true);
        return o ? o->GetComponent<T>() : nullptr;
    }
    /// Moves `child` under `parent` (none: to the root), keeping its local placement.
    static void AttachNode(platform::SceneObject* parent, platform::SceneObject* child);
};

}  // namespace Velmora
