#pragma once
// How references to scene objects and components load from scene files and copy with
// remapping. They live with the scene rather than in reflect/ so that reflect/ knows nothing of
// scene objects; component.h includes this, so any class that can hold such a field has them.
#include <type_traits>
#include <vector>

#include "platform/core/ref.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/component.h"

namespace platform {

class SceneObject;

template <>
struct ValueTraits<Ref<SceneObject>> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Reference;
    static constexpr bool loadsOnWorker = true;
    static Result<> Load(Ref<SceneObject>& out, const JsonValue& j, LoadContext& ctx);
    static void Copy(const Ref<SceneObject>& src, Ref<SceneObject>& dst, const CopyMap& map);
    static bool IsUnset(const Ref<SceneObject>& v) { return !v; }
};

template <class C>
struct ValueTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Reference;
    static constexpr bool loadsOnWorker = true;
    static const TypeInfo* ComponentType() { return &TypeOf<C>(); }
    static Result<> Load(Ref<C>& out, const JsonValue& j, LoadContext& ctx) {
        if (j.IsNull()) return out = nullptr, Ok();
        Result<Component*> c = ctx.ResolveComponent(j, TypeOf<C>());
        if (!c) return std::move(c).TakeFailure();
        out = Ref<C>(static_cast<C*>(*c));
        return Ok();
    }
    static void Copy(const Ref<C>& src, Ref<C>& dst, const CopyMap& map) {
        dst = src.IsSet() && src.Get() ? Ref<C>(map.Remap(src.Get())) : src;
    }
    static bool IsUnset(const Ref<C>& v) { return !v; }
    static void Referenced(const Ref<C>& v, std::vector<Component*>& out) {
        if (C* c = v.Get()) out.push_back(c);
    }
    static void Assign(Ref<C>& v, Component* c) { v = Ref<C>(dynamic_cast<C*>(c)); }
};

}  // namespace platform
