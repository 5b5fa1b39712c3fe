#include "game/input/touch_screen.h"

#include "game/input/event_system_drag_fix.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"

namespace Quarn {

using namespace platform;

namespace {

float Distance2(Vec3 a, Vec3 b) {
    const Vec3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

void TouchScreen::Describe(FieldTable<TouchScreen>& t) {
    t.PrivateField("rootUICanvas", &TouchScreen::rootUICanvas);
    t.PrivateField("vTouchStart", &TouchScreen::vTouchStart).NotSerialized();
    t.PrivateField("vTouchLastPos", &TouchScreen::vTouchLastPos).NotSerialized();
    t.Field("tapTolerancePixels", &TouchScreen::tapTolerancePixels);
    t.Field("bIsDragging", &TouchScreen::bIsDragging).NotSerialized();
    // Before the event system: a press is tested against the UI as it stood when the press
    // came, not after a click in the same frame has closed a popup under the pointer.
    t.UpdateOrder(-200);
}

Canvas* TouchScreen::RootUICanvas() const {
    return rootUICanvas.Get();
}

// --- creation ---------------------------------------------------------------------------------

void TouchScreen::OnCreate() {
    Canvas* canvas = rootUICanvas.Get();
    if (!canvas) {
        Log::Error("[TouchScreen] rootUICanvas is not set on " + Object().Path() +
                   "; the tap tolerance is not scaled and no drag threshold is set");
        return;
    }
    tapTolerancePixels *= canvas->ScaleFactor();
    // Every enabled event system of the scene, also those whose objects come later in the file
    // and have not been created yet.
    const int32_t threshold = EventSystemDragFix::RoundHalfToEven(tapTolerancePixels);
    for (UiEvents* events : GetEngine().FindComponents<UiEvents>())
        events->SetDragThreshold(threshold);
}

// --- UI tests ---------------------------------------------------------------------------------

bool TouchScreen::IsPointOverUIObject(Vec3 screenPosition) {
    Canvas* canvas = rootUICanvas.Get();
    UiHitTester* tester = canvas ? canvas->Object().GetComponent<UiHitTester>() : nullptr;
    if (!tester) {
        // Without the canvas's hit tester there is no UI to hit: the touch goes to the world.
        if (!reportedTouchUiTest_)
            Log::Error("[TouchScreen] " +
                       (canvas ? "rootUICanvas " + canvas->Object().Path() + " has no UiHitTester"
                               : "rootUICanvas is not set on " + Object().Path()) +
                       "; touches are not tested against the UI");
        reportedTouchUiTest_ = true;
        return false;
    }
    PointerEventRecord record(UiEvents::Current(GetEngine()));
    record.position = screenPosition.XY();
    std::vector<UiHit> hits;
    tester->HitTest(record, hits);
    return !hits.empty();
}

bool TouchScreen::IsPointerOverUIObject() {
    UiEvents* events = UiEvents::Current(GetEngine());
    if (!events) {
        if (!reportedMouseUiTest_)
            Log::Error("[TouchScreen] no UI event system is enabled; the mouse on " +
                       Object().Path() + " is not tested against the UI");
        reportedMouseUiTest_ = true;
        return false;
    }
    const Input* input = GetEngine().GetModule<Input>();
    PointerEventRecord record(events);
    record.position = input ? input->MousePosition().XY() : Vec2{};
    std::vector<UiHit> hits;
    events->HitTestAll(record, hits);
    return !hits.empty();
}

// --- the gesture state machine ----------------------------------------------------------------

bool TouchScreen::BeyondTolerance(Vec3 position) const {
    // Strictly beyond: a press exactly at the tolerance is still a press.
    return Distance2(position, vTouchStart) > tapTolerancePixels * tapTolerancePixels;
}

void TouchScreen::OnUpdate() {
    const Input* input = GetEngine().GetModule<Input>();
    if (!input) return;
    // While a finger is on the screen only the first touch counts and the mouse is ignored.
    if (!input->Touches().empty()) {
        UpdateTouch(input->Touches().front());
        return;
    }
    UpdateMouse(*input);
}

void TouchScreen::UpdateTouch(const Touch& touch) {
    const Vec3 p{touch.position.x, touch.position.y, 0};
    switch (touch.phase) {
        case TouchPhase::Began:
            vTouchStart = vTouchLastPos = p;
            bIsDragging = false;
            if (!IsPointOverUIObject(p)) OnTouchDownEvent.Raise(p);
            break;
        case TouchPhase::Moved:
            if (!bIsDragging) {
                // Within the tolerance the reference point follows the finger, so the first
                // drag carries only this frame's movement.
                if (!BeyondTolerance(p)) {
                    vTouchLastPos = p;
                    break;
                }
                bIsDragging = true;
            }
            OnDragEvent.Raise(p - vTouchLastPos, p);
            vTouchLastPos = p;
            break;
        case TouchPhase::Stationary:
            break;
        case TouchPhase::Ended:
            if (!IsPointOverUIObject(p)) OnTouchUpEvent.Raise(p);
            if (bIsDragging) {
                bIsDragging = false;
                // The end of a touch drag is reported even over UI.
                OnDragEvent.Raise(p - vTouchLastPos, p);
            } else if (!IsPointOverUIObject(p)) {
                OnTapEvent.Raise(p);
            }
            break;
        case TouchPhase::Canceled:
            bIsDragging = false;
            if (!IsPointOverUIObject(p)) OnCanceledTapEvent.Raise();
            break;
    }
}

void TouchScreen::UpdateMouse(const Input& input) {
    const Vec3 m = input.MousePosition();
    if (input.MouseWentDown()) {
        vTouchStart = vTouchLastPos = m;
        bIsDragging = false;
        if (!IsPointerOverUIObject()) OnTouchDownEvent.Raise(m);
    } else if (input.MouseHeld()) {
        if (!bIsDragging) {
            // Within the tolerance the reference point stays where the press began, so the
            // first drag carries the whole movement since then.
            if (!BeyondTolerance(m)) return;
            bIsDragging = true;
        }
        // Every held frame of a drag, also when the mouse did not move.
        OnDragEvent.Raise(m - vTouchLastPos, m);
        vTouchLastPos = m;
    } else if (input.MouseWentUp()) {
        if (!IsPointerOverUIObject()) OnTouchUpEvent.Raise(m);
        const bool overUi = IsPointerOverUIObject();
        if (bIsDragging) {
            if (!overUi) OnDragEvent.Raise(m - vTouchLastPos, m);
        } else if (!overUi) {
            OnTapEvent.Raise(m);
        }
        bIsDragging = false;
    }
}

}  // namespace Quarn
