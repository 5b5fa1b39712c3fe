#pragma once
// TouchScreen: the gesture source. Once a frame it reads the first touch (or, with no touch
// down, the primary mouse button) and raises press, drag, release, tap and cancelled-tap
// events, in screen pixels (origin bottom left, y up, z 0). Presses, releases and taps over
// the root canvas's UI (the mouse: over any UI) are not raised, so the world only hears
// touches outside the panels and popups; drags are never filtered.
//
// It takes over the creation step of its checked base: there it scales the tap tolerance by
// the root canvas's scale factor and sets every enabled event system's drag threshold from it.
// It is linked and validated only when the component that uses it initialises it.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "game/framework/checked_behaviour.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace platform {
class Canvas;
class Input;
struct Touch;
}  // namespace platform

namespace Quarn {

class TouchScreen;

// Listeners called in the order they subscribed; only the gesture source raises it.
template <class... Args>
class TouchEvent {
  public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener at the end; the id removes it again.
    int Subscribe(Listener listener) {
        const int id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void Unsubscribe(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    size_t ListenerCount() const { return listeners_.size(); }

  private:
    friend class TouchScreen;
    void Raise(Args... args) {
        // A listener may subscribe or unsubscribe others (or itself) while this runs: the ones
        // present when it began are called, unless they have been removed meanwhile.
        std::vector<int> ids;
        ids.reserve(listeners_.size());
        for (const auto& l : listeners_) ids.push_back(l.first);
        for (int id : ids) {
            Listener call;
            for (const auto& l : listeners_)
                if (l.first == id) call = l.second;
            if (call) call(args...);
        }
    }

    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

class TouchScreen : public CheckedBehaviour {
    PLATFORM_COMPONENT(TouchScreen, CheckedBehaviour)
    static void Describe(platform::FieldTable<TouchScreen>& t);

    // Screen pixels a press may travel before it is a drag (UI units until creation, which
    // scales it by the root canvas's factor).
    float tapTolerancePixels = 10;
    bool bIsDragging = false;

    /// A press began outside UI: its position.
    TouchEvent<platform::Vec3> OnTouchDownEvent;
    /// While dragging, and once more when the drag ends: the delta since the last drag
    /// position, and the position.
    TouchEvent<platform::Vec3, platform::Vec3> OnDragEvent;
    /// A press ended outside UI (before the tap or final drag): its position.
    TouchEvent<platform::Vec3> OnTouchUpEvent;
    /// A press that never became a drag ended outside UI: its position.
    TouchEvent<platform::Vec3> OnTapEvent;
    /// The platform cancelled the first touch outside UI. Never for the mouse.
    TouchEvent<> OnCanceledTapEvent;

    /// The touch UI test: whether the root canvas's hit tester finds any UI at (x, y).
    bool IsPointOverUIObject(platform::Vec3 screenPosition);
    /// The mouse UI test: whether the current event system finds any UI under the mouse.
    bool IsPointerOverUIObject();

    platform::Canvas* RootUICanvas() const;

  protected:
    // The creation step, taken over: no linking, validation or OnAwake here.
    void OnCreate() override;
    void OnUpdate() override;

  private:
    void UpdateTouch(const platform::Touch& touch);
    void UpdateMouse(const platform::Input& input);
    // Whether a press at `position` has left the tolerance circle around vTouchStart.
    bool BeyondTolerance(platform::Vec3 position) const;

    platform::Ref<platform::Canvas> rootUICanvas;
    platform::Vec3 vTouchStart{};
    platform::Vec3 vTouchLastPos{};
    // A missing canvas, hit tester or event system is reported once, not every frame.
    bool reportedTouchUiTest_ = false;
    bool reportedMouseUiTest_ = false;
};

}  // namespace Quarn
