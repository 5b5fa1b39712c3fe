#pragma once
// What a field needs from the scene loader and the copier.
#include <string>
#include <unordered_map>

#include "platform/core/json_doc.h"

namespace platform {

class Component;
class SceneObject;
class Lifetime;
struct TypeInfo;

// Resolves the references of a scene file once all its objects exist.
class LoadContext {
  public:
    virtual ~LoadContext() = default;
    // "/A/B" names a live object, "template:/T/B" one inside a stored template.
    virtual Result<SceneObject*> ResolveObject(const std::string& path) = 0;
    // A path (first component of `kind` there) or {"object": path, "component": "Kind"}.
    virtual Result<Component*> ResolveComponent(const JsonValue& value, const TypeInfo& kind) = 0;
    // Checks an asset path (relative to the content folder, never climbing out) and that the
    // file exists; gives the full path.
    virtual Result<std::string> ResolveAsset(const std::string& path) = 0;
    // True when a scene is checked rather than run: a field may then open its asset's file to
    // check what can be checked without using it (a picture's header and size).
    virtual bool InspectingAssets() const { return false; }
};

// Source-to-copy table of one copy operation, for objects and components alike.
struct CopyMap {
    std::unordered_map<const Lifetime*, Lifetime*> map;
    template <class T>
    T* Remap(T* p) const {
        if (!p) return p;
        auto it = map.find(static_cast<const Lifetime*>(p));
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

}  // namespace platform
