/*
 * Reads touches and the mouse once a frame and turns them into PointerHandler calls on the
 * controls under each pointer. Down resolves the press and drag targets once and keeps them in
 * pointers_ under the pointer's id; Move and Up then work from that entry, without looking for a
 * new target. A callback may disable this system, which runs ReleaseAll, empties pointers_ and
 * bumps generation_, so steps with more to deliver compare generation_ before going on. hits_ is
 * scratch space shared by the hit tests, so its result is read before a handler is called.
 */
#include "platform/ui/events.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_module.h"

namespace platform {

namespace {
// Rechecked before each callback, because a control can be destroyed or disabled between two steps
// of a gesture; such a control gets no further calls, not even a release.
PointerHandler* AsHandler(const Ref<Component>& c) {
    Component* p = c.Get();
    return p && p->IsActiveAndEnabled() ? dynamic_cast<PointerHandler*>(p) : nullptr;
}
}  // namespace

void UiEvents::Describe(FieldTable<UiEvents>& t) {
    t.Field("dragThreshold", &UiEvents::dragThreshold_);
    t.UpdateOrder(-100);
}

UiEvents* UiEvents::Current(Engine& engine) {
    auto* m = engine.GetModule<UiModule>();
    if (!m) return nullptr;
    auto all = m->EventSystems();
    return all.empty() ? nullptr : all.front();
}

std::vector<UiEvents*> UiEvents::AllEnabled(Engine& engine) {
    auto* m = engine.GetModule<UiModule>();
    return m ? m->EventSystems() : std::vector<UiEvents*>{};
}

void UiEvents::SetDragThreshold(int32_t pixels) {
    dragThreshold_ = std::max<int32_t>(0, pixels);
}

void UiEvents::OnEnable() {
    UiModule::Of(GetEngine()).AddEvents(this);
}

void UiEvents::OnDisable() {
    // The held controls get their releases while this system is still registered with the module.
    ReleaseAll();
    UiModule::Of(GetEngine()).RemoveEvents(this);
}

void UiEvents::HitTestAll(const PointerEventRecord& record, std::vector<UiHit>& out) const {
    out.clear();
    auto* m = GetEngine().GetModule<UiModule>();
    if (!m) return;
    std::vector<UiHitTester*> testers = m->HitTesters();
    // Front first: a higher sorting order, then the canvas enabled later, draws on top.
    std::stable_sort(testers.begin(), testers.end(), [](UiHitTester* a, UiHitTester* b) {
        Canvas* ca = a->GetCanvas();
        Canvas* cb = b->GetCanvas();
        // Testers without a canvas sort behind those with one, and two without compare as equal,
        // which keeps the ordering valid for the sort.
        if (!ca || !cb) return ca != nullptr;
        if (ca->SortingOrder() != cb->SortingOrder())
            return ca->SortingOrder() > cb->SortingOrder();
        return ca->EnableSequence() > cb->EnableSequence();
    });
    // Each tester appends its hits front first, so going through the sorted testers leaves the
    // frontmost hit of all at out.front().
    for (UiHitTester* t : testers) t->HitTest(record, out);
}

bool UiEvents::IsOverUi(Vec2 screenPosition) const {
    PointerEventRecord r(const_cast<UiEvents*>(this));
    r.position = screenPosition;
    HitTestAll(r, hits_);
    return !hits_.empty();
}

// A null object gives null, so callers can pass the result of an empty hit test. When several
// components of one object qualify, the first in Components() wins.
Component* UiEvents::FindHandler(SceneObject* object, bool (PointerHandler::*takes)() const) {
    for (SceneObject* o = object; o; o = o->Parent())
        for (Component* c : o->Components()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<PointerHandler*>(c); h && (h->*takes)()) return c;
        }
    return nullptr;
}

// --- the frame -----------------------------------------------------------------------------

void UiEvents::OnUpdate() {
    if (Current(GetEngine()) != this) return;
    Input& input = Input::Of(GetEngine());
    for (const Touch& t : input.Touches()) {
        Vec2 p = t.position.XY();
        switch (t.phase) {
            case TouchPhase::Began:
                Down(t.fingerId, p);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                Move(t.fingerId, p);
                break;
            case TouchPhase::Ended:
                Up(t.fingerId, p, false);
                break;
            case TouchPhase::Canceled:
                Up(t.fingerId, p, true);
                break;
        }
        // A handler may have disabled this system; the remaining touches must not start presses on
        // it.
        if (!IsActiveAndEnabled()) return;
    }
    constexpr int kMouse = PointerEventRecord::kMouse;
    Vec2 m = input.MousePosition().XY();
    if (input.MouseWentDown())
        Down(kMouse, m);
    else if (input.MouseHeld())
        Move(kMouse, m);
    // Tested apart from the press above, so a button pressed and released within one frame gets
    // both Down and Up.
    if (input.MouseWentUp() && IsActiveAndEnabled()) Up(kMouse, m, false);
    Vec2 wheel = input.WheelDelta();
    if ((wheel.x != 0 || wheel.y != 0) && IsActiveAndEnabled()) Wheel(m, wheel);
}

void UiEvents::Down(int id, Vec2 position) {
    if (pointers_.count(id)) Up(id, position, true);  // a press we never saw end
    Pointer p;
    p.record = PointerEventRecord(this);
    p.record.pointerId = id;
    p.record.position = p.record.pressPosition = position;
    HitTestAll(p.record, hits_);
    SceneObject* hit = hits_.empty() ? nullptr : &hits_.front().visual->Object();
    p.record.pressedObject = hit;
    p.press = FindHandler(hit, &PointerHandler::TakesPress);
    p.drag = FindHandler(hit, &PointerHandler::TakesDrag);
    // Stored before any callback, so that if a handler disables the system, ReleaseAll finds this
    // pointer and can release its controls.
    pointers_[id] = p;
    uint64_t generation = generation_;
    if (PointerHandler* h = AsHandler(p.drag)) h->OnPotentialDrag(p.record);
    // ReleaseAll has already sent the pressed control its OnPointerUp; an OnPointerDown now would
    // leave it pressed with no release to follow.
    if (generation != generation_) return;
    if (PointerHandler* h = AsHandler(p.press)) h->OnPointerDown(p.record);
}

void UiEvents::Move(int id, Vec2 position) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Work on a copy: a control may switch this system off, which drops every pointer.
    Pointer p = it->second;
    p.record.delta = position - p.record.position;
    p.record.position = position;
    bool moved = p.record.delta.x != 0 || p.record.delta.y != 0;
    uint64_t generation = generation_;
    if (!p.record.dragging && p.drag) {
        float travelled = (position - p.record.pressPosition).Length();
        // The first test matters when the threshold is 0: a resting pointer must not begin a drag.
        // With a threshold of 10, moving from (100, 100) to (106, 108) is a distance of 10 and
        // begins one.
        if (travelled > 0 && travelled >= static_cast<float>(dragThreshold_)) {
            p.record.dragging = true;
            // Saved with dragging set before OnBeginDrag runs, so a ReleaseAll from inside that
            // call also sends OnEndDrag.
            pointers_[id] = p;
            if (PointerHandler* h = AsHandler(p.drag)) h->OnBeginDrag(p.record);
            if (generation != generation_) return;
            // The drag belongs to another control: the pressed one lets go, with no click.
            if (p.press && p.press.Get() != p.drag.Get()) {
                if (PointerHandler* h = AsHandler(p.press)) h->OnPointerUp(p.record);
                if (generation != generation_) return;
                // Forgetting the press keeps Up from sending a second OnPointerUp or a click.
                p.press = nullptr;
            }
            // OnBeginDrag is followed by an OnDrag in the same step, even if the pointer did not
            // move in it, as when the threshold was lowered under a held pointer.
            moved = true;
        }
    }
    pointers_[id] = p;
    if (p.record.dragging && moved)
        if (PointerHandler* h = AsHandler(p.drag)) h->OnDrag(p.record);
}

void UiEvents::Up(int id, Vec2 position, bool canceled) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // The last stretch of motion goes through Move first, so it can still begin a drag and cost
    // the pressed control its click. A canceled pointer skips this and keeps its last known
    // position.
    if (!canceled && position != it->second.record.position) {
        Move(id, position);
        // Handlers called by Move may have emptied the map, so the old iterator cannot be reused.
        it = pointers_.find(id);
        if (it == pointers_.end()) return;
    }
    Pointer p = it->second;
    // Erased before the callbacks, so a handler that disables the system does not make ReleaseAll
    // release this pointer again.
    pointers_.erase(it);
    p.record.delta = {};
    uint64_t generation = generation_;
    if (PointerHandler* h = AsHandler(p.press)) {
        h->OnPointerUp(p.record);
        if (generation != generation_) return;
        if (!canceled) {
            // Tested afresh after OnPointerUp, since that handler may have moved or hidden UI. The
            // click needs the same press handler as at the start, though the visual hit may be a
            // different one below it.
            HitTestAll(p.record, hits_);
            SceneObject* hit = hits_.empty() ? nullptr : &hits_.front().visual->Object();
            if (FindHandler(hit, &PointerHandler::TakesPress) == p.press.Get())
                if (PointerHandler* again = AsHandler(p.press)) again->OnPointerClick(p.record);
            if (generation != generation_) return;
        }
    }
    if (p.record.dragging) {
        // OnEndDrag sees dragging as false here, while the OnPointerUp above still saw it as true.
        p.record.dragging = false;
        if (PointerHandler* h = AsHandler(p.drag)) h->OnEndDrag(p.record);
    }
}

// Wheel steps have no lasting state: the target is looked up anew for each call and pointers_ is
// not touched.
void UiEvents::Wheel(Vec2 position, Vec2 steps) {
    PointerEventRecord r(this);
    r.position = r.pressPosition = position;
    r.wheel = steps;
    HitTestAll(r, hits_);
    SceneObject* hit = hits_.empty() ? nullptr : &hits_.front().visual->Object();
    Ref<Component> target(FindHandler(hit, &PointerHandler::TakesWheel));
    if (PointerHandler* h = AsHandler(target)) h->OnWheel(r);
}

void UiEvents::ReleaseAll() {
    // Handlers can re-enter this class, so the loop runs over a local map they cannot reach, and
    // the counter is bumped before the first callback.
    auto pointers = std::move(pointers_);
    pointers_.clear();
    ++generation_;
    for (auto& [id, p] : pointers) {
        if (PointerHandler* h = AsHandler(p.press)) h->OnPointerUp(p.record);
        if (p.record.dragging)
            if (PointerHandler* h = AsHandler(p.drag)) h->OnEndDrag(p.record);
    }
}

}  // namespace platform
