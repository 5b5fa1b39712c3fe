/*
 * Inspects a loaded scene without starting it and returns the problems found as lines of text.
 * Each check finds the SlotDecorator components, lets their parts examine themselves, and gathers
 * the answers under a prefix naming the object. The last two checks walk the whole object tree,
 * because they also examine objects that carry no decorator.
 */
#include "game/decorator/decorator_checks.h"

#include <string>

#include "game/decorator/slot_decorator.h"
#include "game/screen/screenshots_check.h"
#include "game/screen/tap_unlock_check.h"
#include "platform/loop/engine.h"
#include "platform/ui/events.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

// Every live object, switched off or not: a scene under inspection has nothing started.
template <class F>
void VisitAll(const SceneObject& o, F& f) {
    f(o);
    for (const SceneObject* child : o.Children()) VisitAll(*child, f);
}

// The visitor is copied once here and then passed by reference, so one instance sees every root's
// tree, parents before children.
template <class F>
void VisitScene(const Engine& engine, F f) {
    for (const SceneObject* root : engine.Roots()) VisitAll(*root, f);
}

}  // namespace

Result<> CheckPanels(const Engine& engine) {
    Result<> lines;
    const std::vector<SlotDecorator*> decorators = engine.FindComponents<SlotDecorator>();
    for (const SlotDecorator* d : decorators) {
        const std::string where = "SlotDecorator on object " + d->Object().Name();
        lines.Take(d->GetCameraFraming().Check(where));
        lines.Take(d->GetPanels().Check(where));
        lines.Take(d->GetLooksPanel().Check(where));
    }
    // A scene without decorators has no panels to press, so it passes with no event system.
    if (!decorators.empty() && !engine.FindComponent<UiEvents>())
        lines.Add("the scene has no event system (UiEvents): no panel button can be pressed");
    return lines;
}

Result<> CheckTapAndUnlock(const Engine& engine) {
    Result<> out;
    // Asked once before the walk, since the answer belongs to the scene and is the same for each
    // object.
    const bool anyEventSystem = engine.FindComponent<UiEvents>() != nullptr;
    VisitScene(engine, [&](const SceneObject& o) {
        for (const SlotDecorator* d : o.GetComponents<SlotDecorator>()) {
            const std::string where =
                kTapAndUnlockTag + std::string("SlotDecorator on ") + o.Path() + ": ";
            out.Take(d->GetTapToUnequip().Check(where));
            out.Take(d->GetItemUnlocking().Check(where));
        }
        // Outside the decorator loop, so it runs once per object, even one with no decorator or
        // with several.
        out.Take(CheckTouchInput(o, anyEventSystem));
    });
    return out;
}

Result<> CheckScreenshotsAndExitButton(const Engine& engine) {
    Result<> out;
    VisitScene(engine, [&](const SceneObject& o) {
        for (const SlotDecorator* d : o.GetComponents<SlotDecorator>())
            out.Take(d->GetScreenshots().Check(kScreenshotsTag + std::string("SlotDecorator on ") +
                                               o.Path() + ": "));
        out.Take(CheckScreenshotTools(o));
    });
    return out;
}

}  // namespace Quarn::SlotDecorator
