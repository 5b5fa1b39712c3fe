#include "game/screen/panels_check.h"

#include "game/dressup/slot_decorator.h"
#include "game/framework/scene_object_util.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

struct Report {
    std::string where;  // "SlotDecorator on object Main Camera"
    std::vector<std::string>& lines;

    void Unset(const char* field, const char* effect) {
        lines.push_back(std::string(field) + " is not set in " + where + ": " + effect);
    }
    void Of(const char* field, const SceneObject& o, const std::string& problem) {
        lines.push_back(std::string(field) + " " + o.Path() + " of " + where + " " + problem);
    }
};

bool PassesItself(const SceneObject& stub, const char* method) {
    const UiButton* button = stub.GetComponent<UiButton>();
    if (!button) return false;
    for (const PressBinding& b : button->Bindings())
        if (b.method == method && b.argument.Get() == &stub &&
            dynamic_cast<SlotDecorator*>(b.target.Get()))
            return true;
    return false;
}

// What every copy of a template button inherits and the panels rely on.
void CheckStub(Report& r, const char* field, const SceneObject& stub, const char* method,
               bool needsLockMark) {
    if (!stub.GetComponent<UiImage>())
        r.Of(field, stub, "has no image on its own object (its background)");
    std::vector<SceneObject*> children = stub.Children();
    if (children.empty())
        r.Of(field, stub, "has no first child (its icon image)");
    else if (!children.front()->GetComponent<UiImage>())
        r.Of(field, stub,
             "has no image on its first child " + children.front()->Name() + " (its icon)");
    if (needsLockMark && !Velmora::SceneObjectUtil::FindComponentByName<UiImage>(
                             const_cast<SceneObject*>(&stub), "UnlockIcon"))
        r.Of(field, stub, "has no object named \"UnlockIcon\" with an image (the lock mark)");
    if (!stub.GetComponent<UiButton>())
        r.Of(field, stub, "has no button");
    else if (!PassesItself(stub, method))
        r.Of(field, stub,
             std::string("has no press binding that calls SlotDecorator.") + method +
                 " with the button itself");
}

void CheckPanel(Report& r, const char* field, const SceneObject* panel) {
    if (!panel)
        r.Unset(field, "its buttons have nowhere to go");
    else if (!Canvas::Of(*panel))
        r.Of(field, *panel, "is not under a Canvas, so its buttons are never shown");
}

}  // namespace

std::vector<std::string> CheckPanels(const Engine& engine) {
    std::vector<std::string> lines;
    const std::vector<SlotDecorator*> decorators = engine.FindComponents<SlotDecorator>();
    for (const SlotDecorator* d : decorators) {
        Report r{"SlotDecorator on object " + d->Object().Name(), lines};
        // Linking has not run in a scene that was not started: look on the object itself.
        if (!d->Object().GetComponent<Camera>())
            lines.push_back(
                r.where +
                " has no Camera on its own object: the group framing has no view to move");

        CheckPanel(r, "panelItemGroups", d->panelItemGroups.Get());
        CheckPanel(r, "panelItems", d->panelItems.Get());
        if (const SceneObject* stub = d->btnStubItemGroup.Get())
            CheckStub(r, "btnStubItemGroup", *stub, "OnItemGroupBtnPressed", false);
        else
            r.Unset("btnStubItemGroup", "no group button can be made");
        if (const SceneObject* stub = d->btnStubItem.Get())
            CheckStub(r, "btnStubItem", *stub, "OnItemBtnPressed", true);
        else
            r.Unset("btnStubItem", "no item button can be made");
        if (!d->scrollRectItemGroups)
            r.Unset("scrollRectItemGroups", "the group panel cannot scroll");
        if (!d->scrollRectItems) r.Unset("scrollRectItems", "the item panel cannot scroll");
        if (!d->btn_item) r.Unset("btn_item", "unequipped item buttons show no background sprite");
        if (!d->btn_item_equipped)
            r.Unset("btn_item_equipped", "equipped item buttons show no background sprite");
        if (!d->btn_item_group)
            r.Unset("btn_item_group", "group buttons show no background sprite");
        if (!d->btn_item_group_selected)
            r.Unset("btn_item_group_selected",
                    "the selected group button shows no background sprite");
    }
    if (!decorators.empty() && !engine.FindComponent<UiEvents>())
        lines.push_back("the scene has no event system (UiEvents): no panel button can be pressed");
    return lines;
}

}  // namespace Quarn::SlotDecorator
