#include "game/screen/screenshots_check.h"

#include "game/audio/button_exit.h"
#include "game/dressup/slot_decorator.h"
#include "game/screen/screenshots_maker.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

constexpr const char* kTag = "[CheckScreenshotsAndExitButton] ";

// Every live object, switched off or not: a scene under inspection has nothing started.
template <class F>
void VisitAll(const SceneObject& o, F& f) {
    f(o);
    for (const SceneObject* child : o.Children()) VisitAll(*child, f);
}

}  // namespace

UiText* FindStatusText(const SceneObject& popup) {
    if (UiText* text = popup.GetComponent<UiText>()) return text;
    for (const SceneObject* child : popup.Children())
        if (child->ActiveSelf())
            if (UiText* text = FindStatusText(*child)) return text;
    return nullptr;
}

std::vector<std::string> CheckScreenshotsAndExitButton(const Engine& engine) {
    std::vector<std::string> out;
    auto visit = [&](const SceneObject& o) {
        for (const SlotDecorator* d : o.GetComponents<SlotDecorator>()) {
            const std::string where = kTag + std::string("SlotDecorator on ") + o.Path() + ": ";
            if (!d->popupScreenshot)
                out.push_back(where +
                              "popupScreenshot is not set; the screenshot status popup "
                              "cannot open");
            else if (!FindStatusText(*d->popupScreenshot))
                out.push_back(where + "popupScreenshot " + d->popupScreenshot->Path() +
                              " holds no UiText on itself or under switched-on children; the "
                              "screenshot status message cannot show");
            if (!d->canvas)
                out.push_back(where +
                              "canvas is not set; the gallery screenshot cannot hide the UI and "
                              "is not taken");
        }
        if (o.GetComponent<Quarn::ButtonExit>() && !o.GetComponent<UiButton>())
            out.push_back(kTag + std::string("ButtonExit on ") + o.Path() +
                          ": there is no UiButton on its object; the exit button cannot quit");
        for (const Quarn::ScreenshotsMaker* m : o.GetComponents<Quarn::ScreenshotsMaker>())
            if (m->superSize < 1)
                out.push_back(kTag + std::string("ScreenshotsMaker on ") + o.Path() +
                              ": superSize is " + std::to_string(m->superSize) +
                              "; it must be 1 or more");
    };
    for (const SceneObject* root : engine.Roots()) VisitAll(*root, visit);
    return out;
}

}  // namespace Quarn::SlotDecorator
