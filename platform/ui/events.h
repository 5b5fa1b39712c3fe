#pragma once
// The UI event system: turns the mouse and touches into presses, releases, clicks, drags and
// wheel steps on UI controls.
//
// A pointer going down hits the frontmost hit-testable visual under it (through every canvas's
// hit tester). The press goes to the nearest object, from the hit visual's object up, with a
// component that takes presses (a button, a slider), and a later drag to the nearest one that
// takes drags (a scroll view, a slider). A drag starts once the pointer has moved the drag
// threshold (whole screen pixels) from where it went down; when the press and the drag go to
// different controls, the pressed one is released without a click, so that dragging a list by
// one of its buttons scrolls the list and presses nothing. A release over the control that
// took the press is a click.
//
// A scene may hold several event systems; the first one enabled (and still enabled) is the
// current one and is the only one that reads input. Its per-frame step runs before every other
// component's, so presses arrive before the rest of the frame.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"

namespace platform {

class Canvas;
class UiEvents;
class UiVisual;

// One pointer's state as the event system sees it, handed to every control it calls. The
// gesture source builds one for a hit test: PointerEventRecord r(UiEvents::Current(e));
// r.position = {x, y}.
struct PointerEventRecord {
    static constexpr int kMouse = -1;  // the pointer id of the mouse; touches use finger ids

    PointerEventRecord() = default;
    explicit PointerEventRecord(UiEvents* system) : eventSystem(system) {}

    UiEvents* eventSystem = nullptr;
    int pointerId = kMouse;
    Vec2 position;       // screen pixels, bottom-left origin, y up
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // since the previous step of this pointer
    Vec2 wheel;          // wheel steps this frame, y positive away from the user
    bool dragging = false;
    Ref<SceneObject> pressedObject;  // the object of the visual hit where it went down
};

// A visual under a point.
struct UiHit {
    UiVisual* visual = nullptr;
    Canvas* canvas = nullptr;
    int depth = 0;  // drawing order within its canvas: higher is drawn later, in front
};

// Implemented by components that take pointer events. Each Takes* says which kinds it wants;
// the event system calls only those.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual bool TakesPress() const { return false; }
    virtual bool TakesDrag() const { return false; }
    virtual bool TakesWheel() const { return false; }
    virtual void OnPointerDown(const PointerEventRecord&) {}
    virtual void OnPointerUp(const PointerEventRecord&) {}
    virtual void OnPointerClick(const PointerEventRecord&) {}
    /// A pointer went down where a drag of this control could begin (a scroll view stops).
    virtual void OnPotentialDrag(const PointerEventRecord&) {}
    virtual void OnBeginDrag(const PointerEventRecord&) {}
    virtual void OnDrag(const PointerEventRecord&) {}
    virtual void OnEndDrag(const PointerEventRecord&) {}
    virtual void OnWheel(const PointerEventRecord&) {}
};

class UiEvents : public Component {
    PLATFORM_COMPONENT(UiEvents, Component)
    static void Describe(FieldTable<UiEvents>& t);

    /// The current event system of `engine`; none when none is enabled.
    static UiEvents* Current(Engine& engine);
    /// Every enabled event system of `engine`, the current one first.
    static std::vector<UiEvents*> AllEnabled(Engine& engine);

    /// Screen pixels a pointer must move from where it went down before a drag starts.
    int32_t DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(int32_t pixels);

    /// Every hit-testable visual under `record.position` through every enabled hit tester,
    /// front first (canvases by sorting order, then the later enabled in front). Clears `out`.
    void HitTestAll(const PointerEventRecord& record, std::vector<UiHit>& out) const;
    bool IsOverUi(Vec2 screenPosition) const;

    /// The component that a pointer event of a kind goes to, for a hit on `object`: the
    /// nearest enabled one from the object up that takes that kind. For tests and tools.
    static Component* FindHandler(SceneObject* object, bool (PointerHandler::*takes)() const);

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

  private:
    struct Pointer {
        PointerEventRecord record;
        Ref<Component> press;
        Ref<Component> drag;
    };
    void Down(int id, Vec2 position);
    void Move(int id, Vec2 position);
    void Up(int id, Vec2 position, bool canceled);
    void Wheel(Vec2 position, Vec2 steps);
    // Releases whatever the pointers hold, with no click (the system was switched off).
    void ReleaseAll();

    int32_t dragThreshold_ = 10;
    std::map<int, Pointer> pointers_;
    uint64_t generation_ = 0;  // bumped when pointers are dropped while a control runs
    mutable std::vector<UiHit> hits_;
};

}  // namespace platform
