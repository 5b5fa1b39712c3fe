#include "game/screen/tap_unlock_check.h"

#include "game/dressup/slot_decorator.h"
#include "game/framework/scene_object_util.h"
#include "game/input/event_system_drag_fix.h"
#include "game/input/touch_screen.h"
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

constexpr const char* kTag = "[CheckTapAndUnlock] ";

// Every live object, switched off or not: a scene under inspection has nothing started.
template <class F>
void VisitAll(const SceneObject& o, F& f) {
    f(o);
    for (const SceneObject* child : o.Children()) VisitAll(*child, f);
}

// The named parts the unlock popup's controls and animation need.
void CheckPopupTemplate(const SceneObject& popup, const std::string& where,
                        std::vector<std::string>& out) {
    auto* root = const_cast<SceneObject*>(&popup);
    const std::string head = where + "popupUnlockTemplate " + popup.Path() + " has no ";
    for (const char* name : {"Button_yes", "Button_no"}) {
        SceneObject* o = SceneObjectUtil::FindSceneObjectByName(root, name, true);
        if (!o || !o->GetComponent<UiButton>())
            out.push_back(head + "\"" + name + "\" with a button; the popup cannot be answered");
        else if (!o->GetComponent<UiImage>())
            out.push_back(head + "image on \"" + name + "\"; the unlock animation cannot play");
    }
    SceneObject* bar = SceneObjectUtil::FindSceneObjectByName(root, "LoadingBar", true);
    if (!bar)
        out.push_back(head + "\"LoadingBar\"; the unlock animation cannot play");
    else if (!SceneObjectUtil::FindComponentByName<UiSlider>(bar, "Slider"))
        out.push_back(head + "\"Slider\" with a slider under \"LoadingBar\"; the unlock " +
                      "animation cannot play");
}

}  // namespace

std::vector<std::string> CheckTapAndUnlock(const Engine& engine) {
    std::vector<std::string> out;
    const bool anyEventSystem = engine.FindComponent<UiEvents>() != nullptr;
    auto visit = [&](const SceneObject& o) {
        for (const SlotDecorator* d : o.GetComponents<SlotDecorator>()) {
            const std::string where = kTag + std::string("SlotDecorator on ") + o.Path() + ": ";
            if (!d->popupUnequipQ)
                out.push_back(where + "popupUnequipQ is not set; the unequip question cannot open");
            if (!d->imgItemToUnequip)
                out.push_back(where +
                              "imgItemToUnequip is not set; the unequip question cannot show "
                              "the item");
            if (!d->popupUnlockTemplate)
                out.push_back(where +
                              "popupUnlockTemplate is not set; no unlock popup can open, so "
                              "locked items stay locked");
            else
                CheckPopupTemplate(d->popupUnlockTemplate->Object(), where, out);
            if (!d->canvas)
                out.push_back(where + "canvas is not set; the unlock popup has nowhere to open");
        }
        for (const TouchScreen* t : o.GetComponents<TouchScreen>()) {
            const std::string where = kTag + std::string("TouchScreen on ") + o.Path() + ": ";
            if (const Canvas* canvas = t->RootUICanvas()) {
                if (!canvas->Object().GetComponent<UiHitTester>())
                    out.push_back(where + "rootUICanvas " + canvas->Object().Path() +
                                  " has no UiHitTester; touches are not tested against the UI");
            } else {
                out.push_back(where +
                              "rootUICanvas is not set; the tap tolerance is not scaled and "
                              "touches are not tested against the UI");
            }
            if (!anyEventSystem)
                out.push_back(where +
                              "the scene has no event system (UiEvents); no drag threshold is "
                              "set and the mouse is not tested against the UI");
        }
        for (const EventSystemDragFix* f : o.GetComponents<EventSystemDragFix>()) {
            const std::string where =
                kTag + std::string("EventSystemDragFix on ") + o.Path() + ": ";
            if (!o.GetComponent<UiEvents>())
                out.push_back(where +
                              "there is no UiEvents on its object; the drag threshold is "
                              "not set");
            if (!f->rootCanvas)
                out.push_back(where + "rootCanvas is not set; the drag threshold is not set");
        }
    };
    for (const SceneObject* root : engine.Roots()) VisitAll(*root, visit);
    return out;
}

}  // namespace Quarn::SlotDecorator
