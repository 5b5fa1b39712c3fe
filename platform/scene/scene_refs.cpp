/*
 * Loads object references by resolving a JSON path through the load context, and redirects them
 * through the copy map when copied.
 */
#include "platform/scene/scene_refs.h"

#include "platform/scene/scene_object.h"

namespace platform {

Result<> ValueTraits<Ref<SceneObject>>::Load(Ref<SceneObject>& out, const JsonValue& j,
                                             LoadContext& ctx) {
    if (j.IsNull()) return out = nullptr, Ok();
    if (!j.IsString()) return Fail("expected an object path, got " + JsonShort(j));
    Result<SceneObject*> o = ctx.ResolveObject(std::string(j.AsString()));
    if (!o) return std::move(o).TakeFailure();
    out = Ref<SceneObject>(*o);
    return Ok();
}

void ValueTraits<Ref<SceneObject>>::Copy(const Ref<SceneObject>& src, Ref<SceneObject>& dst,
                                         const CopyMap& map) {
    // Only a reference that still yields an object goes through the map; otherwise the source is
    // copied as it stands.
    dst = src.Get() ? Ref<SceneObject>(map.Remap(src.Get())) : src;
}

}  // namespace platform
