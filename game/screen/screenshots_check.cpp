/*
 * Finds the scene gaps that would stop a screenshot, its status message or the exit button from
 * working. Problems are gathered as text lines in a Result and the scene is left unchanged. Check
 * starts its lines with the prefix its caller passes, while CheckScreenshotTools builds its own
 * from kTag and the object's path.
 */
#include "game/screen/screenshots_check.h"

#include "game/audio/button_exit.h"
#include "game/screen/screenshots.h"
#include "game/screen/screenshots_maker.h"
#include "platform/loop/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

constexpr const char* kTag = kScreenshotsTag;

}  // namespace

// The popup's own active state is not tested, so one that starts switched off still passes. Below
// it, a switched-off child hides its whole subtree from the search.
UiText* FindStatusText(const SceneObject& popup) {
    if (UiText* text = popup.GetComponent<UiText>()) return text;
    for (const SceneObject* child : popup.Children())
        if (child->ActiveSelf())
            if (UiText* text = FindStatusText(*child)) return text;
    return nullptr;
}

Result<> Screenshots::Check(const std::string& where) const {
    Result<> out;
    if (!popupScreenshot)
        out.Add(where + "popupScreenshot is not set; the screenshot status popup cannot open");
    else if (!FindStatusText(*popupScreenshot))
        out.Add(where + "popupScreenshot " + popupScreenshot->Path() +
                " holds no UiText on itself or under switched-on children; the screenshot "
                "status message cannot show");
    if (!canvas_)
        out.Add(where +
                "canvas is not set; the gallery screenshot cannot hide the UI and is not taken");
    return out;
}

Result<> CheckScreenshotTools(const SceneObject& o) {
    Result<> out;
    if (o.GetComponent<Quarn::ButtonExit>() && !o.GetComponent<UiButton>())
        out.Add(kTag + std::string("ButtonExit on ") + o.Path() +
                ": there is no UiButton on its object; the exit button cannot quit");
    // An object may carry several of these, and each is judged by itself: superSize 1 passes, 0 or
    // -2 adds a line.
    for (const Quarn::ScreenshotsMaker* m : o.GetComponents<Quarn::ScreenshotsMaker>())
        if (m->superSize < 1)
            out.Add(kTag + std::string("ScreenshotsMaker on ") + o.Path() + ": superSize is " +
                    std::to_string(m->superSize) + "; it must be 1 or more");
    return out;
}

}  // namespace Quarn::SlotDecorator
