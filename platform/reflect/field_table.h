#pragma once
// Value traits (how each field type loads, copies and reads for validation) and FieldTable<T>,
// the builder a component's Describe function fills in. References to scene objects and
// components get their traits in scene/scene_refs.h, which every component header brings in.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/reflect/asset.h"
#include "platform/reflect/load_context.h"
#include "platform/reflect/type_info.h"

namespace platform {

// Specialise for an enumeration stored in scene files by its exact member names:
//   template <> struct EnumNames<Slot> { static const std::vector<std::pair<std::string_view,
//   Slot>>& Entries(); };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::Entries();
};

template <class E>
requires NamedEnum<E> std::string_view EnumToName(E value) {
    for (auto& [name, v] : EnumNames<E>::Entries())
        if (v == value) return name;
    return {};
}

template <class E>
requires NamedEnum<E>
bool EnumFromName(std::string_view name, E& out) {
    // Some enumerations have hundreds of names (the slots): look them up by hash. The first
    // entry of a repeated name wins, as in a search from the front.
    static const std::unordered_map<std::string_view, E> byName = [] {
        std::unordered_map<std::string_view, E> m;
        for (auto& [n, v] : EnumNames<E>::Entries()) m.emplace(n, v);
        return m;
    }();
    auto it = byName.find(name);
    if (it == byName.end()) return false;
    out = it->second;
    return true;
}

// A value as short JSON text for messages (cut after 60 characters).
std::string JsonShort(const JsonValue& j);
Result<> LoadColor(Color& out, const JsonValue& j);
Result<> LoadFloats(float* out, int n, const JsonValue& j);
// Points written as one text, "x,y x,y ..." (commas and/or spaces between numbers, as in an
// SVG outline): long outlines stay small and quick to read.
Result<> LoadPointText(std::vector<Vec2>& out, std::string_view text);

template <class V, class Enable = void>
struct ValueTraits;  // no traits: the type cannot be a field

namespace detail {
// True when the type's Load reads only its JSON value: no LoadContext, no shared cache, no
// other object. Such fields may be set on a worker thread while a large scene loads; a type
// says so with `static constexpr bool loadsAlone = true` in its traits.
template <class V>
constexpr bool LoadsAlone() {
    if constexpr (requires { ValueTraits<V>::loadsAlone; })
        return ValueTraits<V>::loadsAlone;
    else
        return false;
}
// True when the type's Load reaches beyond its value only through its LoadContext (whose
// look-ups the scene loader makes safe from several threads) or through a cache that locks
// (`static constexpr bool loadsOnWorker = true`): such fields are set on worker threads once
// every object of a large scene exists.
template <class V>
constexpr bool LoadsOnWorker() {
    if constexpr (requires { ValueTraits<V>::loadsOnWorker; })
        return ValueTraits<V>::loadsOnWorker;
    else
        return LoadsAlone<V>();
}
}  // namespace detail

template <>
struct ValueTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Primitive;
    static constexpr bool loadsAlone = true;
    static Result<> Load(bool& out, const JsonValue& j, LoadContext&) {
        if (!j.IsBool()) return Fail("expected true or false, got " + JsonShort(j));
        out = j.AsBool();
        return Ok();
    }
};

template <class I>
struct ValueTraits<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static constexpr bool is32 = std::is_same_v<I, int32_t>;
    static constexpr ValueKind kind = is32 ? ValueKind::Int32 : ValueKind::Other;
    static constexpr OtherKind other = is32 ? OtherKind::None : OtherKind::Primitive;
    static constexpr bool loadsAlone = true;
    static Result<> Load(I& out, const JsonValue& j, LoadContext&) {
        // 2.0 counts as whole; the range check below catches whatever is too large.
        double d = j.AsDouble();
        if (!j.IsInteger() && !(j.IsFloat() && d == std::trunc(d)))
            return Fail("expected a whole number, got " + JsonShort(j));
        long double v = j.IsUnsigned() ? static_cast<long double>(j.AsUint64())
                        : j.IsFloat()  ? static_cast<long double>(d)
                                       : static_cast<long double>(j.AsInt64());
        if (v < static_cast<long double>(std::numeric_limits<I>::min()) ||
            v > static_cast<long double>(std::numeric_limits<I>::max()))
            return Fail("number " + JsonShort(j) + " is out of range");
        out = static_cast<I>(v);
        return Ok();
    }
    static std::optional<double> Number(const I& v) {
        if constexpr (is32) return static_cast<double>(v);
        return std::nullopt;
    }
};

template <class F>
struct ValueTraits<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr ValueKind kind =
        std::is_same_v<F, float> ? ValueKind::Float : ValueKind::Double;
    static constexpr OtherKind other = OtherKind::None;
    static constexpr bool loadsAlone = true;
    static Result<> Load(F& out, const JsonValue& j, LoadContext&) {
        if (!j.IsNumber()) return Fail("expected a number, got " + JsonShort(j));
        out = static_cast<F>(j.AsDouble());
        return Ok();
    }
    static std::optional<double> Number(const F& v) { return static_cast<double>(v); }
};

template <class E>
struct ValueTraits<E, std::enable_if_t<NamedEnum<E>>> {
    static constexpr bool is32 =
        sizeof(std::underlying_type_t<E>) == 4 && std::is_signed_v<std::underlying_type_t<E>>;
    static constexpr ValueKind kind = is32 ? ValueKind::Int32 : ValueKind::Other;
    static constexpr OtherKind other = is32 ? OtherKind::None : OtherKind::Primitive;
    static constexpr bool loadsAlone = true;
    static Result<> Load(E& out, const JsonValue& j, LoadContext&) {
        if (!j.IsString()) return Fail("expected a name, got " + JsonShort(j));
        if (!EnumFromName(j.AsString(), out)) return Fail("unknown name " + JsonShort(j));
        return Ok();
    }
    static std::optional<double> Number(const E& v) {
        return static_cast<double>(static_cast<std::underlying_type_t<E>>(v));
    }
};

template <>
struct ValueTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::String;
    static constexpr OtherKind other = OtherKind::None;
    static constexpr bool loadsAlone = true;
    static Result<> Load(std::string& out, const JsonValue& j, LoadContext&) {
        if (!j.IsString()) return Fail("expected a text, got " + JsonShort(j));
        out = j.AsString();
        return Ok();
    }
    static std::optional<std::string> Text(const std::string& v) { return v; }
};

template <>
struct ValueTraits<Color> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Record;
    static constexpr bool loadsAlone = true;
    static Result<> Load(Color& out, const JsonValue& j, LoadContext&) { return LoadColor(out, j); }
};

template <>
struct ValueTraits<Vec2> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Record;
    static constexpr bool loadsAlone = true;
    static Result<> Load(Vec2& out, const JsonValue& j, LoadContext&) {
        return LoadFloats(&out.x, 2, j);
    }
};

template <>
struct ValueTraits<Vec3> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Record;
    static constexpr bool loadsAlone = true;
    static Result<> Load(Vec3& out, const JsonValue& j, LoadContext&) {
        return LoadFloats(&out.x, 3, j);
    }
};

template <class A>
struct ValueTraits<AssetRef<A>> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Reference;
    static constexpr bool loadsOnWorker = true;  // the asset itself loads on first use
    static Result<> Load(AssetRef<A>& out, const JsonValue& j, LoadContext& ctx) {
        if (j.IsNull()) return out = {}, Ok();
        if (!j.IsString()) return Fail("expected an asset path, got " + JsonShort(j));
        std::string path(j.AsString());
        Result<std::string> full = ctx.ResolveAsset(path);
        if (!full) return std::move(full).TakeFailure();
        out = AssetRef<A>(path, std::move(full).value());
        return Ok();
    }
    static bool IsUnset(const AssetRef<A>& v) { return !v.IsSet(); }
};

template <class X>
struct ValueTraits<std::vector<X>> {
    using Elem = ValueTraits<X>;
    static constexpr ValueKind kind = ValueKind::Array;
    static constexpr OtherKind other = OtherKind::None;
    static constexpr bool loadsAlone = detail::LoadsAlone<X>();
    static constexpr bool loadsOnWorker = detail::LoadsOnWorker<X>();
    static Result<> Load(std::vector<X>& out, const JsonValue& j, LoadContext& ctx) {
        if constexpr (std::is_same_v<X, Vec2>)
            if (j.IsString()) return LoadPointText(out, j.AsString());
        if (!j.IsArray()) return Fail("expected a list, got " + JsonShort(j));
        std::vector<X> v(j.Size());
        size_t i = 0;
        for (JsonValue element : j) {
            if (Result<> loaded = Elem::Load(v[i], element, ctx); !loaded)
                return Fail("entry " + std::to_string(i) + ": " + loaded.error());
            ++i;
        }
        out = std::move(v);
        return Ok();
    }
    static void Copy(const std::vector<X>& src, std::vector<X>& dst, const CopyMap& map) {
        if constexpr (requires(const X& a, X& b) { Elem::Copy(a, b, map); }) {
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) Elem::Copy(src[i], dst[i], map);
        } else {
            dst = src;
        }
    }
};

namespace detail {

template <class V>
constexpr bool kIsVector = false;
template <class X>
constexpr bool kIsVector<std::vector<X>> = true;

template <class V>
const TypeInfo* ComponentTypeOf() {
    if constexpr (requires { ValueTraits<V>::ComponentType(); })
        return ValueTraits<V>::ComponentType();
    else if constexpr (kIsVector<V>) {
        using X = typename V::value_type;
        if constexpr (requires { ValueTraits<X>::ComponentType(); })
            return ValueTraits<X>::ComponentType();
    }
    return nullptr;
}

// Reads and writes one field, given how to reach its storage from a component.
template <class V, class Get>
class TypedAccess final : public FieldAccess {
  public:
    using Traits = ValueTraits<V>;
    explicit TypedAccess(Get get) : get_(get) {}

    Result<> Load(Component& c, const JsonValue& j, LoadContext& ctx) const override {
        return Traits::Load(get_(c), j, ctx);
    }
    void Copy(const Component& src, Component& dst, const CopyMap& map) const override {
        V& from = get_(const_cast<Component&>(src));
        V& to = get_(dst);
        if (&from == &to) return;  // a static field
        if constexpr (requires { Traits::Copy(from, to, map); })
            Traits::Copy(from, to, map);
        else
            to = from;
    }
    std::optional<double> Number(const Component& c) const override {
        if constexpr (requires(const V& v) { Traits::Number(v); })
            return Traits::Number(get_(const_cast<Component&>(c)));
        return std::nullopt;
    }
    std::optional<std::string> Text(const Component& c) const override {
        if constexpr (requires(const V& v) { Traits::Text(v); })
            return Traits::Text(get_(const_cast<Component&>(c)));
        return std::nullopt;
    }
    bool IsUnset(const Component& c) const override {
        if constexpr (requires(const V& v) { Traits::IsUnset(v); })
            return Traits::IsUnset(get_(const_cast<Component&>(c)));
        return false;
    }
    size_t ArrayLength(const Component& c) const override {
        if constexpr (kIsVector<V>) return get_(const_cast<Component&>(c)).size();
        return 0;
    }
    bool ArrayHasUnset(const Component& c) const override {
        if constexpr (kIsVector<V>) {
            using X = typename V::value_type;
            if constexpr (requires(const X& x) { ValueTraits<X>::IsUnset(x); }) {
                for (auto& x : get_(const_cast<Component&>(c)))
                    if (ValueTraits<X>::IsUnset(x)) return true;
            }
        }
        return false;
    }
    std::vector<Component*> ReferencedComponents(const Component& c) const override {
        std::vector<Component*> out;
        V& v = get_(const_cast<Component&>(c));
        if constexpr (requires(std::vector<Component*> & o) { Traits::Referenced(v, o); }) {
            Traits::Referenced(v, out);
        } else if constexpr (kIsVector<V>) {
            using X = typename V::value_type;
            if constexpr (requires(const X& x, std::vector<Component*>& o) {
                              ValueTraits<X>::Referenced(x, o);
                          })
                for (auto& x : v) ValueTraits<X>::Referenced(x, out);
        }
        return out;
    }
    bool AssignComponents(Component& c, const std::vector<Component*>& list) const override {
        V& v = get_(c);
        if constexpr (requires(Component * p) { Traits::Assign(v, p); }) {
            Traits::Assign(v, list.empty() ? nullptr : list.front());
            return true;
        } else if constexpr (kIsVector<V>) {
            using X = typename V::value_type;
            if constexpr (requires(X & x, Component * p) { ValueTraits<X>::Assign(x, p); }) {
                V fresh(list.size());
                for (size_t i = 0; i < list.size(); ++i) ValueTraits<X>::Assign(fresh[i], list[i]);
                v = std::move(fresh);
                return true;
            }
        }
        return false;
    }

  private:
    Get get_;
};

}  // namespace detail

// Chains markers and flags onto the field just declared.
class FieldBuilder {
  public:
    explicit FieldBuilder(FieldInfo& f) : f_(f) {}
    template <class... M>
    FieldBuilder& Mark() {
        (f_.markers.push_back(typeid(M)), ...);
        return *this;
    }
    FieldBuilder& HideInPanel() {
        f_.hiddenInPanel = true;
        return *this;
    }
    FieldBuilder& NotSerialized() {
        f_.notSerialized = true;
        return *this;
    }

  private:
    FieldInfo& f_;
};

template <class T>
class FieldTable {
  public:
    explicit FieldTable(TypeInfo& info) : info_(info) {}

    // A public instance field.
    template <class V>
    FieldBuilder Field(std::string name, V T::*member) {
        return Add<V>(std::move(name), true, false,
                      [member](Component& c) -> V& { return static_cast<T&>(c).*member; });
    }
    // A private instance field the scene author still sets.
    template <class V>
    FieldBuilder PrivateField(std::string name, V T::*member) {
        return Add<V>(std::move(name), false, false,
                      [member](Component& c) -> V& { return static_cast<T&>(c).*member; });
    }
    // A field kept in a part of the component: member `member` of its member `part`.
    template <class P, class V>
    FieldBuilder Field(std::string name, P T::*part, V P::*member) {
        return Add<V>(std::move(name), true, false, [part, member](Component& c) -> V& {
            return (static_cast<T&>(c).*part).*member;
        });
    }
    template <class P, class V>
    FieldBuilder PrivateField(std::string name, P T::*part, V P::*member) {
        return Add<V>(std::move(name), false, false, [part, member](Component& c) -> V& {
            return (static_cast<T&>(c).*part).*member;
        });
    }
    template <class V>
    FieldBuilder StaticField(std::string name, V* storage, bool isPublic = true) {
        return Add<V>(std::move(name), isPublic, true,
                      [storage](Component&) -> V& { return *storage; });
    }
    // Components that must sit on the same scene object (one to three kinds per declaration).
    template <class... C>
    void Requires() {
        static_assert(sizeof...(C) >= 1 && sizeof...(C) <= 3,
                      "a declaration names one to three kinds");
        info_.requirements.push_back({&TypeOf<C>()...});
    }
    void Method(const std::string& name, void (T::*fn)()) {
        info_.methods[name] =
            BoundMethod{false, [fn](Component& c, SceneObject*) { (static_cast<T&>(c).*fn)(); }};
    }
    void Method(const std::string& name, void (T::*fn)(SceneObject*)) {
        info_.methods[name] =
            BoundMethod{true, [fn](Component& c, SceneObject* o) { (static_cast<T&>(c).*fn)(o); }};
    }
    template <class M>
    void ClassMarker() {
        info_.classMarkers.push_back(typeid(M));
    }
    void UpdateOrder(int order) { info_.updateOrder = order; }

  private:
    template <class V, class Get>
    FieldBuilder Add(std::string name, bool isPublic, bool isStatic, Get get) {
        using Traits = ValueTraits<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.declaringType = &info_;
        f.isPublic = isPublic;
        f.isStatic = isStatic;
        f.kind = Traits::kind;
        f.otherKind = Traits::other;
        if constexpr (detail::kIsVector<V>) {
            using X = typename V::value_type;
            f.elementKind = ValueTraits<X>::kind;
            f.elementOtherKind = ValueTraits<X>::other;
        }
        f.componentType = detail::ComponentTypeOf<V>();
        f.loadsAlone = detail::LoadsAlone<V>() && !isStatic;
        f.loadsOnWorker = detail::LoadsOnWorker<V>() && !isStatic;
        f.access = std::make_shared<detail::TypedAccess<V, Get>>(get);
        info_.fields.push_back(std::move(f));
        return FieldBuilder(info_.fields.back());
    }

    TypeInfo& info_;
};

namespace detail {

template <class T>
std::string FullTypeName() {
    std::string_view s = __PRETTY_FUNCTION__;
    auto at = s.find("T = ");
    if (at == std::string_view::npos) return std::string(T::kTypeName);
    s.remove_prefix(at + 4);
    return std::string(s.substr(0, s.find_first_of(";]")));
}

template <class T>
void FillTypeInfo(TypeInfo& info) {
    info.name = T::kTypeName;
    info.fullName = FullTypeName<T>();
    if constexpr (!std::is_same_v<typename T::BaseClass, void>)
        info.base = &TypeOf<typename T::BaseClass>();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.factory = [] { return std::unique_ptr<Component>(new T()); };
    // The per-frame order follows the base unless the class's own table says otherwise.
    if (info.base) info.updateOrder = info.base->updateOrder;
    if constexpr (requires(FieldTable<T> & t) {
                      static_cast<void (*)(FieldTable<T>&)>(&T::Describe);
                  }) {
        FieldTable<T> table(info);
        T::Describe(table);
    }
}

}  // namespace detail

template <class T>
const TypeInfo& TypeOf() {
    // Built on first use; a kind that names itself while being built gets the same object.
    static TypeInfo info;
    static bool started = false;
    if (!started) {
        started = true;
        detail::FillTypeInfo<T>(info);
    }
    return info;
}

}  // namespace platform
