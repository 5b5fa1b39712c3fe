#pragma once
// CheckedBehaviour: the base of the game's scene-authored components. Its creation step links
// companion components into AutoLink fields, validates the public fields (one error line per
// problem), initialises every checked component on the same object and below it and every one
// reachable through its fields, and then calls OnAwake.
#include <string>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace Quarn {

// Field markers, read by linking and validation; they carry no data.
struct AutoLink {};             // filled from a companion named by a Requires<> declaration
struct CanBeEmpty {};           // an empty text or an empty array is fine
struct CanBeZero {};            // a numeric 0 is fine
struct CanBeNegative {};        // a numeric value below 0 is fine
struct CanBeNull {};            // an unset reference is fine
struct CanHaveNullElements {};  // unset entries inside an array are fine
// Class marker: the creation step does not initialise the component (it may be added while the
// game runs, before its fields are set); OnAwake still runs.
struct CanBeAddedInRuntime {};

class CheckedBehaviour : public platform::Component {
    PLATFORM_COMPONENT(CheckedBehaviour, platform::Component)

    /// Links, and on the first call only validates, broadcasts and propagates. The broadcast
    /// reaches every checked component of this object's tree, switched-off objects and
    /// disabled components included, depth first; propagation follows fields declared as a
    /// checked kind (or a list of one), stored templates included. Never calls OnAwake.
    void InitCheckedBehaviour();
    bool IsInitialized() const { return isInitialized; }

    /// The first component of `type` on this object; none (with an error line) if missing.
    platform::Component* GetRequiredComponent(const platform::TypeInfo& type);
    /// Every component of `type` on this object; empty (with an error line) if there is none.
    std::vector<platform::Component*> GetRequiredComponents(const platform::TypeInfo& type);
    template <class T>
    T* GetRequiredComponent() {
        T* found = GetComponent<T>();
        if (!found) LogMissingComponent(platform::TypeOf<T>());
        return found;
    }
    template <class T>
    std::vector<T*> GetRequiredComponents() {
        std::vector<T*> found = Object().GetComponents<T>();
        if (found.empty()) LogMissingComponent(platform::TypeOf<T>());
        return found;
    }

  protected:
    // The creation step; a subclass that overrides it without calling it takes it over and is
    // then initialised only by other components.
    void OnCreate() override;
    // Start-up hook of a subclass: runs once, after linking and validation.
    virtual void OnAwake() {}

  private:
    void LinkRequiredComponents();
    void LinkRequiredComponentsOnHierarchyLevel(const platform::TypeInfo& level);
    static bool IsComponentAmongRequired(
        const platform::TypeInfo& type,
        const std::vector<std::vector<const platform::TypeInfo*>>& required);
    void LinkComponentsInBaseClassOf(const platform::TypeInfo& level);
    void CheckSetup();
    bool ShouldCheckField(const platform::FieldInfo& field) const;
    void CheckNumericValue(const platform::FieldInfo& field);
    void CheckString(const platform::FieldInfo& field);
    void CheckReference(const platform::FieldInfo& field);
    void CheckArray(const platform::FieldInfo& field);
    std::string PrintScriptLocation() const;
    void InitializeOtherScriptsOnThisObject();
    void InitializeLinkedObjects();
    void LogMissingComponent(const platform::TypeInfo& type) const;

    bool isInitialized = false;
};

// For the program's --check mode: in an engine whose scene was loaded without running creation,
// links and validates every checked component of the live scene and of the stored templates
// (OnAwake is never called) and returns every log line written meanwhile.
std::vector<std::string> ValidateSceneForCheck(platform::Engine& engine);

}  // namespace Quarn
