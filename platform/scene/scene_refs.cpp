#include "platform/scene/scene_refs.h"

#include "platform/scene/scene_object.h"

namespace platform {

bool ValueTraits<Ref<SceneObject>>::Load(Ref<SceneObject>& out, const JsonValue& j,
                                         LoadContext& ctx, std::string& e) {
    if (j.IsNull()) return out = nullptr, true;
    if (!j.IsString()) return e = "expected an object path, got " + JsonShort(j), false;
    SceneObject* o = ctx.ResolveObject(std::string(j.AsString()), e);
    if (!o) return false;
    out = Ref<SceneObject>(o);
    return true;
}

void ValueTraits<Ref<SceneObject>>::Copy(const Ref<SceneObject>& src, Ref<SceneObject>& dst,
                                         const CopyMap& map) {
    dst = src.Get() ? Ref<SceneObject>(map.Remap(src.Get())) : src;
}

}  // namespace platform
