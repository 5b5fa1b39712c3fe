/*
 * Turns pointer events into presses, and presses into calls on components and listeners. A click
 * reaches Press, which runs the scene's bindings through PressBinding::Run and then the listeners
 * added in code; pointer down and up only change held_ and the look. ApplyLook derives the tint
 * and override sprite from interactable_ and held_, and keeps the visual it changed in tinted_ so
 * that the change can be undone. UiSelectGroup builds on this: at start it adds a listener to each
 * child button, and a press then swaps the sprites of the whole group.
 */
#include "platform/ui/button.h"

#include "platform/core/log.h"

namespace platform {

bool PressBinding::Run(const std::string& where) const {
    Component* c = target.Get();
    if (!c) {
        Log::Warning("[ui] " + where + ": the target of \"" + method + "\" is gone; not called");
        return false;
    }
    if (!c->Invoke(method, argument.Get())) {
        Log::Warning("[ui] " + where + ": " + c->Type().name + " has no bindable method \"" +
                     method + "\"; not called");
        return false;
    }
    return true;
}

Result<> ValueTraits<PressBinding>::Load(PressBinding& out, const JsonValue& j, LoadContext& ctx) {
    if (!j.IsObject())
        return Fail(
            "expected a press binding ({\"target\": ..., \"method\": ..., \"argument\": "
            "...}), got " +
            JsonShort(j));
    // Unknown keys are refused, so a misspelt "argument" fails the load with a message instead of
    // being silently dropped.
    for (JsonValue value : j)
        if (std::string_view key = value.Key();
            key != "target" && key != "method" && key != "argument")
            return Fail("unknown key \"" + std::string(key) +
                        "\" in a press binding (expected \"target\", \"method\" and \"argument\")");
    JsonValue methodName = j.Find("method"), t = j.Find("target"), a = j.Find("argument");
    if (!methodName.IsString() || methodName.AsString().empty())
        return Fail("a press binding needs a \"method\" name");
    if (!t || t.IsNull()) return Fail("a press binding needs a \"target\"");
    std::string method(methodName.AsString());
    Component* target = nullptr;
    if (t.IsString()) {
        std::string path(t.AsString());
        Result<SceneObject*> o = ctx.ResolveObject(path);
        if (!o) return std::move(o).TakeFailure();
        for (Component* c : (*o)->Components())
            if (c->Type().FindMethod(method)) {
                target = c;
                break;
            }
        if (!target)
            return Fail("no component on \"" + path + "\" has a bindable method \"" + method +
                        "\"");
    } else {
        // This form names the component itself. Asking for TypeOf<Component>() accepts a component
        // of any kind, so the method has to be checked separately below.
        Result<Component*> c = ctx.ResolveComponent(t, TypeOf<Component>());
        if (!c) return std::move(c).TakeFailure();
        target = *c;
        if (!target->Type().FindMethod(method))
            return Fail(target->Type().name + " has no bindable method \"" + method + "\"");
    }
    // Not null here: both branches above have already failed if the method was not found.
    const BoundMethod* m = target->Type().FindMethod(method);
    // Built aside and moved into `out` at the very end, so a failed load leaves `out` as it was.
    PressBinding b;
    b.target = Ref<Component>(target);
    b.method = method;
    if (a && !a.IsNull()) {
        if (!a.IsString())
            return Fail("a press binding's \"argument\" must be an object path or null, got " +
                        JsonShort(a));
        // The reverse is accepted: a method that takes an object but is bound without one keeps an
        // empty argument.
        if (!m->takesObject)
            return Fail("method \"" + method + "\" of " + target->Type().name +
                        " takes no argument, but the binding gives one");
        Result<SceneObject*> o = ctx.ResolveObject(std::string(a.AsString()));
        if (!o) return std::move(o).TakeFailure();
        b.argument = Ref<SceneObject>(*o);
    }
    out = std::move(b);
    return Ok();
}

void ValueTraits<PressBinding>::Copy(const PressBinding& src, PressBinding& dst,
                                     const CopyMap& map) {
    dst.method = src.method;
    // Remap is asked only about live objects; an empty or dead Ref is copied as it stands.
    dst.target = src.target.Get() ? Ref<Component>(map.Remap(src.target.Get())) : src.target;
    dst.argument =
        src.argument.Get() ? Ref<SceneObject>(map.Remap(src.argument.Get())) : src.argument;
}

// --- button --------------------------------------------------------------------------------

void UiButton::Describe(FieldTable<UiButton>& t) {
    t.Field("interactable", &UiButton::interactable_);
    t.Field("onPress", &UiButton::onPress_);
    t.Field("targetVisual", &UiButton::targetVisual_);
    t.Field("pressedColor", &UiButton::pressedColor_);
    t.Field("disabledColor", &UiButton::disabledColor_);
    t.Field("pressedSprite", &UiButton::pressedSprite_);
}

int UiButton::AddListener(std::function<void()> listener) {
    // The counter advances even for an empty listener, and RemoveAllListeners does not reset it.
    // An old id therefore never matches a newer listener, and removing the id of an empty one
    // erases nothing.
    int id = nextListener_++;
    if (listener) listeners_.emplace_back(id, std::move(listener));
    return id;
}

void UiButton::RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void UiButton::RemoveAllListeners() {
    listeners_.clear();
}

void UiButton::Press() {
    if (!interactable_) return;
    // Copies: a handler may add or remove listeners, or destroy the button.
    auto bindings = onPress_;
    auto listeners = listeners_;
    // Read before the first handler runs, because a handler may destroy the button; the loops
    // below use only locals.
    std::string where = Object().Path();
    // The result is ignored: a binding that could not run has logged its warning, and the later
    // ones still run.
    for (const PressBinding& b : bindings) b.Run(where);
    for (auto& [id, listener] : listeners) listener();
}

void UiButton::SetInteractable(bool on) {
    if (on == interactable_) return;
    interactable_ = on;
    // Ends a press in progress, so enabling the button again does not bring back the pressed look,
    // and the pointer-up that follows does nothing.
    if (!on) held_ = false;
    if (IsActiveAndEnabled()) ApplyLook();
}

UiVisual* UiButton::TargetVisual() const {
    if (UiVisual* v = targetVisual_.Get()) return v;
    return GetComponent<UiVisual>();
}

void UiButton::ApplyLook() {
    UiVisual* v = TargetVisual();
    UiVisual* before = tinted_.Get();
    // The target visual can change between calls. The previous one gets its plain look back first,
    // or it would stay tinted.
    if (before && before != v) {
        before->SetTint({1, 1, 1, 1});
        if (auto* img = dynamic_cast<UiImage*>(before)) img->SetOverrideSprite(nullptr);
    }
    tinted_ = v;
    if (!v) return;
    Color tint = !interactable_ ? disabledColor_ : held_ ? pressedColor_ : Color{1, 1, 1, 1};
    v->SetTint(tint);
    if (auto* img = dynamic_cast<UiImage*>(v))
        img->SetOverrideSprite(held_ && pressedSprite_ ? pressedSprite_ : nullptr);
}

void UiButton::OnEnable() {
    ApplyLook();
}

void UiButton::OnDisable() {
    held_ = false;
    // Resets the visual that was really changed, which need not be what TargetVisual() would
    // return now.
    if (UiVisual* v = tinted_.Get()) {
        v->SetTint({1, 1, 1, 1});
        if (auto* img = dynamic_cast<UiImage*>(v)) img->SetOverrideSprite(nullptr);
    }
    tinted_ = nullptr;
}

void UiButton::OnPointerDown(const PointerEventRecord&) {
    if (!interactable_) return;
    held_ = true;
    ApplyLook();
}

void UiButton::OnPointerUp(const PointerEventRecord&) {
    if (!held_) return;
    held_ = false;
    ApplyLook();
}

void UiButton::OnPointerClick(const PointerEventRecord&) {
    Press();
}

void UiSelectGroup::Describe(FieldTable<UiSelectGroup>& t) {
    t.Field("normalSprite", &UiSelectGroup::normalSprite_);
    t.Field("selectedSprite", &UiSelectGroup::selectedSprite_);
    t.Field("selected", &UiSelectGroup::selected_);
}

std::vector<UiButton*> UiSelectGroup::Buttons() const {
    std::vector<UiButton*> out;
    for (SceneObject* kid : Object().Children())
        if (UiButton* b = kid->GetComponent<UiButton>()) out.push_back(b);
    return out;
}

void UiSelectGroup::OnStart() {
    std::vector<UiButton*> buttons = Buttons();
    // The listeners live in the buttons and may outlast this group, so they hold a Ref and check
    // it. k counts only children with a button: for a label followed by two buttons, the second
    // button gets 1.
    Ref<UiSelectGroup> self(this);
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[k]->AddListener([self, k] {
            if (UiSelectGroup* g = self.Get()) g->Select(static_cast<int32_t>(k));
        });
    ApplyLook();
}

void UiSelectGroup::Select(int32_t index) {
    selected_ = index;
    ApplyLook();
}

// The index is not range-checked: with -1, or one past the last button, no child matches and every
// image shows normalSprite_.
void UiSelectGroup::ApplyLook() {
    std::vector<UiButton*> buttons = Buttons();
    for (size_t k = 0; k < buttons.size(); ++k)
        if (UiImage* image = buttons[k]->Object().GetComponent<UiImage>())
            image->SetSprite(static_cast<int32_t>(k) == selected_ ? selectedSprite_
                                                                  : normalSprite_);
}

}  // namespace platform
