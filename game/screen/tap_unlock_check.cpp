/*
 * Inspects a loaded scene for the parts that tapping, dragging and the unlock popup depend on, and
 * words each gap with its consequence. The two Check methods belong to classes declared elsewhere
 * and look at their own references, with the caller supplying the line prefix. CheckTouchInput
 * works on one object at a time and is told from outside whether the scene has an event system.
 * Findings add up in a Result, so one gap does not hide unrelated ones.
 */
#include "game/screen/tap_unlock_check.h"

#include "game/framework/scene_object_util.h"
#include "game/input/event_system_drag_fix.h"
#include "game/input/touch_screen.h"
#include "game/screen/item_unlocking.h"
#include "game/screen/tap_to_unequip.h"
#include "game/screen/unlock_popup_ui.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/slider.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;
using Velmora::SceneObjectUtil;

namespace {

constexpr const char* kTag = kTapAndUnlockTag;

// The named parts the unlock popup's controls and animation need.
void CheckPopupTemplate(const SceneObject& popup, const std::string& where, Result<>& out) {
    // The name lookups take a mutable object; this function only reads through the pointer.
    auto* root = const_cast<SceneObject*>(&popup);
    // The prefix ends in "has no ", so each message below must continue with the name of the
    // missing part.
    const std::string head = where + "popupUnlockTemplate " + popup.Path() + " has no ";
    for (const char* name : {"Button_yes", "Button_no"}) {
        SceneObject* o = SceneObjectUtil::FindSceneObjectByName(root, name, true);
        // One line at most is added per button: the image is tested only once the button is known
        // to be there.
        if (!o || !o->GetComponent<UiButton>())
            out.Add(head + "\"" + name + "\" with a button; the popup cannot be answered");
        else if (!o->GetComponent<UiImage>())
            out.Add(head + "image on \"" + name + "\"; the unlock animation cannot play");
    }
    // The slider is sought only below a bar that was found. Without that root the lookup would
    // search the whole scene, and an unrelated "Slider" could pass for the popup's.
    SceneObject* bar = SceneObjectUtil::FindSceneObjectByName(root, "LoadingBar", true);
    if (!bar)
        out.Add(head + "\"LoadingBar\"; the unlock animation cannot play");
    else if (!SceneObjectUtil::FindComponentByName<UiSlider>(bar, "Slider"))
        out.Add(head + "\"Slider\" with a slider under \"LoadingBar\"; the unlock " +
                "animation cannot play");
}

}  // namespace

Result<> TapToUnequip::Check(const std::string& where) const {
    Result<> out;
    if (!popupUnequipQ)
        out.Add(where + "popupUnequipQ is not set; the unequip question cannot open");
    if (!imgItemToUnequip)
        out.Add(where + "imgItemToUnequip is not set; the unequip question cannot show the item");
    return out;
}

Result<> ItemUnlocking::Check(const std::string& where) const {
    Result<> out;
    // The template's inner parts can be inspected only when the reference is set; the canvas is
    // tested either way.
    if (!popupUnlockTemplate)
        out.Add(where +
                "popupUnlockTemplate is not set; no unlock popup can open, so locked items stay "
                "locked");
    else
        CheckPopupTemplate(popupUnlockTemplate->Object(), where, out);
    if (!canvas_) out.Add(where + "canvas is not set; the unlock popup has nowhere to open");
    return out;
}

Result<> CheckTouchInput(const SceneObject& o, bool anyEventSystem) {
    Result<> out;
    // An object without a TouchScreen skips this loop, so a missing event system is reported only
    // where a gesture source needs one.
    for (const TouchScreen* t : o.GetComponents<TouchScreen>()) {
        const std::string where = kTag + std::string("TouchScreen on ") + o.Path() + ": ";
        if (const Canvas* canvas = t->RootUICanvas()) {
            if (!canvas->Object().GetComponent<UiHitTester>())
                out.Add(where + "rootUICanvas " + canvas->Object().Path() +
                        " has no UiHitTester; touches are not tested against the UI");
        } else {
            out.Add(where +
                    "rootUICanvas is not set; the tap tolerance is not scaled and touches are "
                    "not tested against the UI");
        }
        // The flag describes the whole scene but is tested per component, so two TouchScreens on
        // this object give two such lines.
        if (!anyEventSystem)
            out.Add(where +
                    "the scene has no event system (UiEvents); no drag threshold is set and the "
                    "mouse is not tested against the UI");
    }
    for (const EventSystemDragFix* f : o.GetComponents<EventSystemDragFix>()) {
        const std::string where = kTag + std::string("EventSystemDragFix on ") + o.Path() + ": ";
        // Here the UiEvents must sit on the same object; one elsewhere in the scene, enough for a
        // TouchScreen above, does not count.
        if (!o.GetComponent<UiEvents>())
            out.Add(where + "there is no UiEvents on its object; the drag threshold is not set");
        // Tested apart from the event system, so a component lacking both gets two lines.
        if (!f->rootCanvas) out.Add(where + "rootCanvas is not set; the drag threshold is not set");
    }
    return out;
}

}  // namespace Quarn::SlotDecorator
