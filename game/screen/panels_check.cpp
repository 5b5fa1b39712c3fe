// What --check reports about the panels in a scene that was loaded without starting it: unset
// panel fields, template buttons that lack a piece the panels rely on (background image, icon on
// the first child, the "UnlockIcon" lock mark, the press binding that passes the button itself)
// and panels outside any canvas.
#include "game/framework/scene_object_util.h"
#include "game/screen/panels.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/visual.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

struct Report {
    const std::string& where;  // "SlotDecorator on object Main Camera"
    const TypeInfo& host;      // the kind of component the buttons must call
    Result<>& lines;

    void Unset(const char* field, const char* effect) {
        lines.Add(std::string(field) + " is not set in " + where + ": " + effect);
    }
    void Of(const char* field, const SceneObject& o, const std::string& problem) {
        lines.Add(std::string(field) + " " + o.Path() + " of " + where + " " + problem);
    }
};

bool PassesItself(const SceneObject& stub, const char* method, const TypeInfo& host) {
    const UiButton* button = stub.GetComponent<UiButton>();
    if (!button) return false;
    for (const PressBinding& b : button->Bindings())
        if (b.method == method && b.argument.Get() == &stub && b.target.Get() &&
            &b.target.Get()->Type() == &host)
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
    else if (!PassesItself(stub, method, r.host))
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

Result<> Panels::Check(const std::string& where) const {
    Result<> lines;
    Report r{where, host_.Type(), lines};
    CheckPanel(r, "panelItemGroups", panelItemGroups.Get());
    CheckPanel(r, "panelItems", panelItems.Get());
    if (const SceneObject* stub = btnStubItemGroup.Get())
        CheckStub(r, "btnStubItemGroup", *stub, "OnItemGroupBtnPressed", false);
    else
        r.Unset("btnStubItemGroup", "no group button can be made");
    if (const SceneObject* stub = btnStubItem.Get())
        CheckStub(r, "btnStubItem", *stub, "OnItemBtnPressed", true);
    else
        r.Unset("btnStubItem", "no item button can be made");
    if (!scrollRectItemGroups) r.Unset("scrollRectItemGroups", "the group panel cannot scroll");
    if (!scrollRectItems) r.Unset("scrollRectItems", "the item panel cannot scroll");
    if (!btn_item) r.Unset("btn_item", "unequipped item buttons show no background sprite");
    if (!btn_item_equipped)
        r.Unset("btn_item_equipped", "equipped item buttons show no background sprite");
    if (!btn_item_group) r.Unset("btn_item_group", "group buttons show no background sprite");
    if (!btn_item_group_selected)
        r.Unset("btn_item_group_selected", "the selected group button shows no background sprite");
    return lines;
}

}  // namespace Quarn::SlotDecorator
