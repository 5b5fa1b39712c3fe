#include "game/framework/checked_behaviour.h"

#include <charconv>
#include <memory>
#include <unordered_map>

#include "platform/core/from_chars.h"
#include "platform/core/log.h"

namespace Quarn {

using namespace platform;

namespace {

using Requirements = std::vector<std::vector<const TypeInfo*>>;

const TypeInfo& BaseType() {
    return TypeOf<CheckedBehaviour>();
}

// CheckedBehaviour itself is never a level, a declaring class worth checking or a kind to follow.
bool DerivesStrictly(const TypeInfo* type) {
    return type && type != &BaseType() && type->IsA(BaseType());
}

// What a class level sees: its own instance fields, then the non-private instance fields of
// its bases. Asked several times for every checked component at start-up (a large catalogue
// has tens of thousands of items), so each class's list is made once: a kind's table is
// complete from its first use on.
const std::vector<const FieldInfo*>& FieldsSeenAt(const TypeInfo& level) {
    static std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> made;
    auto [it, fresh] = made.try_emplace(&level);
    if (!fresh) return it->second;
    std::vector<const FieldInfo*>& out = it->second;
    for (auto& f : level.fields)
        if (!f.isStatic) out.push_back(&f);
    for (const TypeInfo* b = level.base; b; b = b->base)
        for (auto& f : b->fields)
            if (!f.isStatic && f.isPublic) out.push_back(&f);
    return out;
}

// What validation walks: a class's own fields (static ones included) in declaration order,
// then its bases' instance fields; made once per class likewise.
const std::vector<const FieldInfo*>& FieldsChecked(const TypeInfo& type) {
    static std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> made;
    auto [it, fresh] = made.try_emplace(&type);
    if (!fresh) return it->second;
    std::vector<const FieldInfo*>& fields = it->second;
    for (auto& f : type.fields) fields.push_back(&f);
    for (const TypeInfo* b = type.base; b; b = b->base)
        for (auto& f : b->fields)
            if (!f.isStatic) fields.push_back(&f);
    return fields;
}

// A class's requirement declarations with its bases', made once per class likewise.
const Requirements& RequirementsOf(const TypeInfo& level) {
    static std::unordered_map<const TypeInfo*, Requirements> made;
    auto [it, fresh] = made.try_emplace(&level);
    if (fresh) it->second = level.AllRequirements();
    return it->second;
}

// Shortest text that reads back to the same double: 0, -1, -0.5, 2.5.
std::string NumberText(double v) {
    char buf[64];
    auto [end, ec] = platform::FloatToChars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

void InitAll(const std::vector<Ref<CheckedBehaviour>>& targets) {
    for (auto& r : targets)
        if (CheckedBehaviour* c = r.Get()) c->InitCheckedBehaviour();
}

// Every checked component of the tree, switched-off objects included: the object first, then
// its children in order. Found by registered kind, not by dynamic_cast: start-up walks the
// tree of every item of a catalogue, and the casts spent most of it comparing type names.
void CollectChecked(const SceneObject& object, std::vector<Ref<CheckedBehaviour>>& out) {
    for (Component* c : object.GetComponents(BaseType()))
        out.emplace_back(static_cast<CheckedBehaviour*>(c));
    for (SceneObject* child : object.Children()) CollectChecked(*child, out);
}

}  // namespace

// --- creation and initialisation ------------------------------------------------------------

void CheckedBehaviour::OnCreate() {
    if (Type().HasClassMarker<CanBeAddedInRuntime>()) {
        Log::Info("Component " + Type().name +
                  " can be added in runtime, Awake skips InitCheckedBehaviour");
    } else {
        InitCheckedBehaviour();
    }
    OnAwake();
}

void CheckedBehaviour::InitCheckedBehaviour() {
    LinkRequiredComponents();
    if (isInitialized) return;
    // Set first, so a component reached again through a cycle or the broadcast only re-links.
    isInitialized = true;
    CheckSetup();
    InitializeOtherScriptsOnThisObject();
    InitializeLinkedObjects();
}

// --- companions -----------------------------------------------------------------------------

Component* CheckedBehaviour::GetRequiredComponent(const TypeInfo& type) {
    Component* found = Object().GetComponent(type);
    if (!found) LogMissingComponent(type);
    return found;
}

std::vector<Component*> CheckedBehaviour::GetRequiredComponents(const TypeInfo& type) {
    std::vector<Component*> found = Object().GetComponents(type);
    if (found.empty()) LogMissingComponent(type);
    return found;
}

void CheckedBehaviour::LogMissingComponent(const TypeInfo& type) const {
    Log::Error("Component " + type.name + " is required by " + PrintScriptLocation() +
               " but the component is missing");
}

// --- linking --------------------------------------------------------------------------------

void CheckedBehaviour::LinkRequiredComponents() {
    // A class that derives from nothing checked has no level of its own to link.
    if (DerivesStrictly(&Type())) LinkRequiredComponentsOnHierarchyLevel(Type());
}

void CheckedBehaviour::LinkRequiredComponentsOnHierarchyLevel(const TypeInfo& level) {
    const Requirements& required = RequirementsOf(level);
    for (const FieldInfo* f : FieldsSeenAt(level)) {
        if (!f->Has<AutoLink>() || !f->componentType) continue;
        // A marked field whose kind no declaration names is left as it is, silently.
        if (!IsComponentAmongRequired(*f->componentType, required)) continue;
        if (f->kind == ValueKind::Array) {
            f->access->AssignComponents(*this, GetRequiredComponents(*f->componentType));
        } else {
            Component* found = GetRequiredComponent(*f->componentType);
            std::vector<Component*> one;
            if (found) one.push_back(found);
            f->access->AssignComponents(*this, one);
        }
    }
    LinkComponentsInBaseClassOf(level);
}

bool CheckedBehaviour::IsComponentAmongRequired(const TypeInfo& type,
                                                const Requirements& required) {
    // The very kind only: a declaration of a base kind does not cover a derived field kind.
    for (auto& declaration : required)
        for (const TypeInfo* t : declaration)
            if (t == &type) return true;
    return false;
}

void CheckedBehaviour::LinkComponentsInBaseClassOf(const TypeInfo& level) {
    if (DerivesStrictly(level.base)) LinkRequiredComponentsOnHierarchyLevel(*level.base);
}

// --- validation -----------------------------------------------------------------------------

void CheckedBehaviour::CheckSetup() {
    for (const FieldInfo* f : FieldsChecked(Type())) {
        if (!ShouldCheckField(*f)) continue;
        switch (f->kind) {
            case ValueKind::Int32:
            case ValueKind::Float:
            case ValueKind::Double:
                CheckNumericValue(*f);
                break;
            case ValueKind::String:
                CheckString(*f);
                break;
            case ValueKind::Array:
                CheckArray(*f);
                break;
            case ValueKind::Other:
                // Booleans, wider or unsigned integers and the like are not checked.
                if (f->otherKind == OtherKind::Reference || f->otherKind == OtherKind::Record)
                    CheckReference(*f);
                break;
        }
    }
}

bool CheckedBehaviour::ShouldCheckField(const FieldInfo& field) const {
    return field.isPublic && DerivesStrictly(field.declaringType) && !field.hiddenInPanel &&
           !field.notSerialized;
}

void CheckedBehaviour::CheckNumericValue(const FieldInfo& field) {
    std::optional<double> value = field.access->Number(*this);
    if (!value) return;
    // A value that is not a number fails both comparisons and passes.
    if (*value == 0 && !field.Has<CanBeZero>()) {
        Log::Error(field.name + " is " + NumberText(*value) + " in " + PrintScriptLocation() +
                   ". It can't be 0. You should set it to something != 0 in the Inspector");
    } else if (*value < 0 && !field.Has<CanBeNegative>()) {
        Log::Error(field.name + " is " + NumberText(*value) + " in " + PrintScriptLocation() +
                   ". It can't be < 0. You should set it to something >= 0 in the Inspector");
    }
}

void CheckedBehaviour::CheckString(const FieldInfo& field) {
    if (field.Has<CanBeEmpty>()) return;
    std::optional<std::string> text = field.access->Text(*this);
    if (!text || text->empty())
        Log::Error(field.name + " is empty in " + PrintScriptLocation() +
                   ". You should set some text for it in the Inspector");
}

void CheckedBehaviour::CheckReference(const FieldInfo& field) {
    if (!field.Has<CanBeNull>() && field.access->IsUnset(*this))
        Log::Error(field.name + " is null in " + PrintScriptLocation() +
                   ". You should set it in the Inspector");
}

void CheckedBehaviour::CheckArray(const FieldInfo& field) {
    if (field.access->IsUnset(*this)) return;
    if (field.access->ArrayLength(*this) == 0 && !field.Has<CanBeEmpty>())
        Log::Error(field.name + " array empty in " + PrintScriptLocation() +
                   ". Make sure you have filled the array in Inspector");
    if (!field.Has<CanHaveNullElements>() && field.access->ArrayHasUnset(*this))
        Log::Error("A null element found in array " + field.name + " in " + PrintScriptLocation() +
                   ". Make sure you set up the links to all array elemens in Inspector");
}

std::string CheckedBehaviour::PrintScriptLocation() const {
    return Type().name + " on object " + Object().Name();
}

// --- reaching other components --------------------------------------------------------------

void CheckedBehaviour::InitializeOtherScriptsOnThisObject() {
    // Switched-off objects and disabled components are included: they are validated at load
    // like the rest of the tree, not first when they are switched on.
    std::vector<Ref<CheckedBehaviour>> targets;
    CollectChecked(Object(), targets);
    InitAll(targets);
}

void CheckedBehaviour::InitializeLinkedObjects() {
    for (const FieldInfo* f : FieldsSeenAt(Type())) {
        // Only fields declared as a checked kind (or an array of one) are followed.
        if (!DerivesStrictly(f->componentType)) continue;
        std::vector<Ref<CheckedBehaviour>> targets;
        for (Component* c : f->access->ReferencedComponents(*this))
            if (auto* checked = dynamic_cast<CheckedBehaviour*>(c)) targets.emplace_back(checked);
        InitAll(targets);
    }
}

// --- the --check mode -----------------------------------------------------------------------

std::vector<std::string> ValidateSceneForCheck(Engine& engine) {
    auto capture = std::make_shared<CaptureSink>();
    Log::AddSink(capture);
    std::vector<Ref<CheckedBehaviour>> targets;
    for (SceneObject* root : engine.Roots()) CollectChecked(*root, targets);
    for (SceneObject* root : engine.Templates()) CollectChecked(*root, targets);
    // Each one validates once, also a class the game would only validate when another reaches
    // it; every InitCheckedBehaviour call links again, as it does at load.
    InitAll(targets);
    Log::RemoveSink(capture);
    return capture->Messages();
}

}  // namespace Quarn
