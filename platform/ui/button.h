#pragma once
// A button: a click on it (press and release over it) runs its press bindings from the scene
// file, then the listeners added in code. While it is held it shows its pressed look: its
// visual tinted by pressedColor, and pressedSprite shown if there is one.
//
// A press binding in a scene file names a component and one of its bindable methods
// (FieldTable::Method), with an optional scene-object argument:
//
//   "onPress": [{"target": {"object": "/Main Camera", "component": "SlotDecorator"},
//                "method": "OnItemBtnPressed", "argument": "/Canvas/Items/ItemStub"}]
//
// "target" may also be a plain object path: the first component there that has the method.
// "argument" is a path, a "template:/..." path or null. Copying a button (Engine::Instantiate)
// points targets and arguments inside the copied tree at the copy, so a copy of a template
// button that passes its own object passes the copy.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"
#include "platform/ui/events.h"
#include "platform/ui/visual.h"

namespace platform {

struct PressBinding {
    Ref<Component> target;
    std::string method;
    Ref<SceneObject> argument;
    bool operator==(const PressBinding&) const = default;

    /// Runs the method; false (with a warning naming `where`) when the target is gone or has
    /// no such method.
    bool Run(const std::string& where) const;
};

template <>
struct ValueTraits<PressBinding> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Record;
    static Result<> Load(PressBinding& out, const JsonValue& j, LoadContext& ctx);
    static void Copy(const PressBinding& src, PressBinding& dst, const CopyMap& map);
};

class UiButton : public Component, public PointerHandler {
    PLATFORM_COMPONENT(UiButton, Component)
    static void Describe(FieldTable<UiButton>& t);

    /// Adds a listener called on every press (after the scene's bindings); the id removes it.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t ListenerCount() const { return listeners_.size(); }

    const std::vector<PressBinding>& Bindings() const { return onPress_; }
    void AddBinding(PressBinding binding) { onPress_.push_back(std::move(binding)); }

    /// Does what a click does: the bindings, then the listeners (each sees the list as it was
    /// when the press began). Nothing when it is not interactable.
    void Press();
    bool IsHeld() const { return held_; }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    /// The visual that shows the pressed look: the one set, or the first on the button's object.
    UiVisual* TargetVisual() const;

    // PointerHandler
    bool TakesPress() const override { return true; }
    void OnPointerDown(const PointerEventRecord& e) override;
    void OnPointerUp(const PointerEventRecord& e) override;
    void OnPointerClick(const PointerEventRecord& e) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void ApplyLook();

    bool interactable_ = true;
    std::vector<PressBinding> onPress_;
    Ref<UiVisual> targetVisual_;
    Color pressedColor_{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor_{0.78f, 0.78f, 0.78f, 0.5f};
    SpritePtr pressedSprite_;

    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
    bool held_ = false;
    Ref<UiVisual> tinted_;  // the visual the look was applied to
};

// Marks which of the buttons among its object's children was pressed last: that one's image
// shows selectedSprite, the others normalSprite. `selected` is the child shown selected at
// first (by its place among the children with a button).
class UiSelectGroup : public Component {
    PLATFORM_COMPONENT(UiSelectGroup, Component)
    static void Describe(FieldTable<UiSelectGroup>& t);

    int32_t Selected() const { return selected_; }
    void Select(int32_t index);

  protected:
    void OnStart() override;

  private:
    std::vector<UiButton*> Buttons() const;
    void ApplyLook();

    SpritePtr normalSprite_;
    SpritePtr selectedSprite_;
    int32_t selected_ = 0;
};

}  // namespace platform
