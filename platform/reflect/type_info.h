#pragma once
// The field table every component class publishes. One table drives scene loading, copying and
// the game's field validation, so a field is described once, next to its class:
//
//   void Item::Describe(FieldTable<Item>& t) {
//       t.Field("neededSlots", &Item::neededSlots);
//       t.Field("iconSprite", &Item::iconSprite).Mark<CanBeNull>();
//   }
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/json_doc.h"

namespace platform {

class Component;
class SceneObject;
class LoadContext;
struct CopyMap;
struct TypeInfo;

// How validation and tools see a field's value.
enum class ValueKind { Int32, Float, Double, String, Array, Other };
// The finer grain of ValueKind::Other.
enum class OtherKind { None, Reference, Record, Primitive };

const char* ValueKindName(ValueKind kind);

// Type-erased access to one field of one component (or to a static field).
class FieldAccess {
  public:
    virtual ~FieldAccess() = default;
    // Sets the field from scene-file JSON; a bad value is a failure saying what is wrong.
    virtual Result<> Load(Component& c, const JsonValue& value, LoadContext& ctx) const = 0;
    // Copies src's value into dst, remapping references that point inside the copied tree.
    virtual void Copy(const Component& src, Component& dst, const CopyMap& map) const = 0;
    // Numeric fields: the value as a double.
    virtual std::optional<double> Number(const Component&) const { return std::nullopt; }
    // String fields: the text.
    virtual std::optional<std::string> Text(const Component&) const { return std::nullopt; }
    // References: true when unset or pointing at something destroyed.
    virtual bool IsUnset(const Component&) const { return false; }
    // Arrays: the length and whether some entry is unset.
    virtual size_t ArrayLength(const Component&) const { return 0; }
    virtual bool ArrayHasUnset(const Component&) const { return false; }
    // Component references (single or array): the live components referenced, in order.
    virtual std::vector<Component*> ReferencedComponents(const Component&) const { return {}; }
    // Component references: assign (a single value takes the first element or none).
    virtual bool AssignComponents(Component&, const std::vector<Component*>&) const {
        return false;
    }
};

struct FieldInfo {
    std::string name;
    const TypeInfo* declaringType = nullptr;
    bool isPublic = true;
    bool isStatic = false;
    bool hiddenInPanel = false;
    bool notSerialized = false;
    ValueKind kind = ValueKind::Other;
    OtherKind otherKind = OtherKind::None;
    // For arrays: the element's kinds.
    ValueKind elementKind = ValueKind::Other;
    OtherKind elementOtherKind = OtherKind::None;
    // For component references (or arrays of them): the declared component kind.
    const TypeInfo* componentType = nullptr;
    // Its Load touches nothing but the value and the field (see detail::LoadsAlone): a large
    // scene sets it on a worker thread.
    bool loadsAlone = false;
    // Its Load reaches others only through its LoadContext (see detail::LoadsOnWorker).
    bool loadsOnWorker = false;
    std::vector<std::type_index> markers;
    std::shared_ptr<const FieldAccess> access;

    template <class M>
    bool Has() const {
        for (auto& m : markers)
            if (m == typeid(M)) return true;
        return false;
    }
};

// A method that a UI press can call, optionally with one scene-object argument.
struct BoundMethod {
    bool takesObject = false;
    std::function<void(Component&, SceneObject*)> call;
};

struct TypeInfo {
    std::string name;      // short class name
    std::string fullName;  // with its namespace, C++ spelling
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract kinds
    std::vector<FieldInfo> fields;                        // own fields, declaration order
    std::vector<std::vector<const TypeInfo*>> requirements;
    std::map<std::string, BoundMethod> methods;
    std::vector<std::type_index> classMarkers;
    int updateOrder = 0;  // lower runs first in the per-frame steps

    bool IsA(const TypeInfo& other) const;
    // Requirement declarations of this class and its bases.
    std::vector<std::vector<const TypeInfo*>> AllRequirements() const;
    const BoundMethod* FindMethod(const std::string& method) const;
    // A field by name, own fields first, then the bases'.
    const FieldInfo* FindField(std::string_view field) const;
    // Every field of this class and its bases, own fields first.
    std::vector<const FieldInfo*> AllFields() const;
    template <class M>
    bool HasClassMarker() const {
        for (const TypeInfo* t = this; t; t = t->base)
            for (auto& m : t->classMarkers)
                if (m == typeid(M)) return true;
        return false;
    }
};

// Component kinds that scene files can name.
class TypeRegistry {
  public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();
};

template <class T>
const TypeInfo& TypeOf();

template <class T>
void RegisterComponent() {
    TypeRegistry::Add(TypeOf<T>());
}

}  // namespace platform

// Put at the top of a component class body. Leaves the access at public.
#define PLATFORM_COMPONENT(Class, Base)                 \
  public:                                               \
    using BaseClass = Base;                             \
    static constexpr const char* kTypeName = #Class;    \
    const ::platform::TypeInfo& Type() const override { \
        return ::platform::TypeOf<Class>();             \
    }
