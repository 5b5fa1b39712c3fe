/*
 * Moves a content rectangle inside a viewport by writing its anchored position. Measure takes a
 * fresh snapshot of both rectangles and the maps between their units; dragging, the wheel, the
 * normalized setters and the late update each work out a move in viewport units and pass it to
 * MoveBy, all but the normalized setters checking it against Offset first. During a drag the late
 * update only samples the content's speed; afterwards that same velocity feeds the coasting and
 * the spring back. The arrow component asks a view whether more content lies its way and switches
 * its button to match.
 */
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"

namespace platform {

namespace {

// Movement smaller than this (in UI units) counts as settled, so an idle view stops writing.
constexpr float kSettle = 0.01f;
// Speeds below this (units per second) count as stopped.
constexpr float kStopSpeed = 1;

float& At(Vec2& v, int axis) {
    return axis ? v.y : v.x;
}
float At(const Rect& r, int axis, bool size) {
    return axis ? (size ? r.h : r.y) : (size ? r.w : r.x);
}

// Without the translation the map carries movements and speeds instead of points.
Affine2 Linear(Affine2 m) {
    m.tx = m.ty = 0;
    return m;
}

// A critically damped spring from `current` towards `target` over about `smoothTime` seconds;
// `velocity` carries over from step to step.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The smoothing time must be above zero; OnLateUpdate passes at least 0.001.
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x). It stays between 0 and 1 for any positive step, so a long frame cannot
    // make the spring swing ever wider.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        // The speed goes too, or the next step would carry on beyond the target.
        velocity = 0;
    }
    return out;
}

// How far content pulled `over` past an end shows: less and less the further it is pulled.
float Rubber(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // The result nears viewSize without reaching it: in a view of 100, a pull of 100 shows about
    // 35 and a pull of 1000 about 85.
    float k = 1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1);
    return std::copysign(k * viewSize, over);
}

}  // namespace

void UiScrollView::Describe(FieldTable<UiScrollView>& t) {
    t.Field("content", &UiScrollView::content_);
    t.Field("viewport", &UiScrollView::viewport_);
    t.Field("horizontal", &UiScrollView::horizontal_);
    t.Field("vertical", &UiScrollView::vertical_);
    t.Field("movement", &UiScrollView::movement_);
    t.Field("elasticity", &UiScrollView::elasticity_);
    t.Field("inertia", &UiScrollView::inertia_);
    t.Field("decelerationRate", &UiScrollView::decelerationRate_);
    t.Field("wheelStep", &UiScrollView::wheelStep_);
    t.Field("clip", &UiScrollView::clip_);
}

UiRect* UiScrollView::Viewport() const {
    if (UiRect* v = viewport_.Get()) return v;
    return GetComponent<UiRect>();
}

SceneObject* UiScrollView::ViewportObject() const {
    if (UiRect* v = viewport_.Get()) return &v->Object();
    return &Object();
}

void UiScrollView::SetVelocity(Vec2 velocity) {
    // A speed that is not finite would spread into the content's position and stay there, so the
    // old velocity is kept.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) return;
    velocity_ = velocity;
}

// --- geometry ------------------------------------------------------------------------------

bool UiScrollView::Measure(Geometry& g) const {
    UiRect* c = content_.Get();
    SceneObject* vo = ViewportObject();
    if (!c || !vo || !c->Object().ActiveInHierarchy()) return false;
    Canvas* canvas = Canvas::Of(Object());
    if (!canvas) return false;
    const UiNode* vn = canvas->FindNode(*vo);
    const UiNode* cn = canvas->FindNode(c->Object());
    // The content needs a parent node because its anchored position is counted in that parent's
    // units.
    if (!vn || !cn || cn->parent < 0) return false;
    const UiNode& pn = canvas->Nodes()[cn->parent];
    // Canvas space is the common ground: the content's bounds go up by its own map and down by the
    // inverse of the viewport's.
    Affine2 canvasToView = vn->toCanvas.Inverse();
    g.view = vn->local;
    g.content = UiBounds(canvasToView * cn->toCanvas, cn->local);
    g.contentPivot = c->Pivot();
    g.screenToView = vn->toScreen.Inverse();
    // Moves are found in viewport units but written in the units of the content's parent. They are
    // differences, so the translation must not be added to them.
    g.viewToParent = Linear(pn.toCanvas.Inverse() * vn->toCanvas);
    g.parentToView = g.viewToParent.Inverse();
    return g.view.w > 0 && g.view.h > 0;
}

bool UiScrollView::HasMoreTowards(Vec2 towards) const {
    Geometry g;
    if (!Measure(g)) return false;
    constexpr float kSlack = 0.5f;  // UI units: less than that is rounding, not content
    // Only the sign of `towards` counts. With a view from 0 to 300 and content from -20 to 300,
    // there is more to the left and nothing more to the right.
    if (horizontal_ && towards.x < 0 && g.content.x < g.view.x - kSlack) return true;
    if (horizontal_ && towards.x > 0 && g.content.x + g.content.w > g.view.x + g.view.w + kSlack)
        return true;
    if (vertical_ && towards.y > 0 && g.content.y + g.content.h > g.view.y + g.view.h + kSlack)
        return true;
    if (vertical_ && towards.y < 0 && g.content.y < g.view.y - kSlack) return true;
    return false;
}

void UiScrollArrow::Describe(FieldTable<UiScrollArrow>& t) {
    t.Field("scrollView", &UiScrollArrow::scrollView_);
    t.Field("towards", &UiScrollArrow::towards_);
}

void UiScrollArrow::OnLateUpdate() {
    UiButton* button = GetComponent<UiButton>();
    UiScrollView* view = scrollView_.Get();
    // With either one missing, the button keeps the state it has.
    if (!button || !view) return;
    bool more = view->HasMoreTowards(towards_);
    if (button->Interactable() != more) button->SetInteractable(more);
}

Vec2 UiScrollView::Offset(const Geometry& g, Vec2 delta) const {
    Vec2 out{};
    // A zero offset means "within bounds", so neither the spring nor the clamp acts on
    // unrestricted content.
    if (movement_ == ScrollMovement::Unrestricted) return out;
    Rect c = g.content;
    c.x += delta.x;
    c.y += delta.y;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis ? vertical_ : horizontal_)) continue;
        float cmin = At(c, axis, false), csz = At(c, axis, true);
        float vmin = At(g.view, axis, false), vsz = At(g.view, axis, true);
        float o = 0;
        if (csz >= vsz) {
            // Content at least as large as the view has to cover it, so its low edge may lie from
            // here up to vmin. A view from 0 to 100 with content of 300 allows -200 to 0; an edge
            // at 20 gives an offset of -20.
            float lowest = vmin + vsz - csz;
            if (cmin > vmin)
                o = vmin - cmin;
            else if (cmin < lowest)
                o = lowest - cmin;
        } else {
            // Smaller than the view: it rests where its pivot puts it.
            float pivot = axis ? g.contentPivot.y : g.contentPivot.x;
            // Content of 40 in a view from 0 to 100 rests with its low edge at 60 for pivot 1, at
            // 30 for 0.5 and at 0 for pivot 0.
            o = vmin + (vsz - csz) * pivot - cmin;
        }
        At(out, axis) = o;
    }
    return out;
}

void UiScrollView::MoveBy(const Geometry& g, Vec2 viewDelta) {
    if (viewDelta.x == 0 && viewDelta.y == 0) return;
    UiRect* c = content_.Get();
    if (!c) return;
    c->SetAnchoredPosition(c->AnchoredPosition() + g.viewToParent.Apply(viewDelta));
}

// --- normalized position -------------------------------------------------------------------

float UiScrollView::Normalized(int axis) const {
    Geometry g;
    if (!Measure(g)) return 0;
    float cmin = At(g.content, axis, false), vmin = At(g.view, axis, false);
    float hidden = At(g.content, axis, true) - At(g.view, axis, true);
    // With nothing hidden there is no range to divide by, so the answer is one of the two ends.
    if (hidden <= 1e-4f) return vmin > cmin + 1e-4f ? 1.f : 0.f;
    // A view from 0 to 100 over content of 300 starting at -50 hides 200, and 50 / 200 gives 0.25.
    return (vmin - cmin) / hidden;
}

void UiScrollView::SetNormalized(int axis, float value) {
    if (!std::isfinite(value)) return;
    Geometry g;
    if (!Measure(g)) return;
    float hidden = At(g.content, axis, true) - At(g.view, axis, true);
    // Solves Normalized for the low edge: value 0.25 with 200 hidden and the view at 0 puts it at
    // -50. The value is not clamped here; where the movement mode sets bounds, the late update
    // brings an overshoot back along a scrolling axis.
    float delta = At(g.view, axis, false) - value * hidden - At(g.content, axis, false);
    if (std::fabs(delta) < 1e-5f) return;
    Vec2 d{};
    At(d, axis) = delta;
    MoveBy(g, d);
}

float UiScrollView::HorizontalNormalizedPosition() const {
    return Normalized(0);
}
float UiScrollView::VerticalNormalizedPosition() const {
    return Normalized(1);
}
void UiScrollView::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(0, v);
}
void UiScrollView::SetVerticalNormalizedPosition(float v) {
    SetNormalized(1, v);
}
Vec2 UiScrollView::NormalizedPosition() const {
    return {Normalized(0), Normalized(1)};
}
void UiScrollView::SetNormalizedPosition(Vec2 p) {
    SetNormalized(0, p.x);
    SetNormalized(1, p.y);
}

// --- motion --------------------------------------------------------------------------------

void UiScrollView::OnDisable() {
    // The view comes back at rest. A previous position kept over the pause could read as one
    // sudden jump when the next drag's speed is sampled.
    dragging_ = false;
    velocity_ = {};
    havePrevious_ = false;
}

void UiScrollView::OnLateUpdate() {
    Geometry g;
    if (!Measure(g)) {
        havePrevious_ = false;
        return;
    }
    float dt = static_cast<float>(GetEngine().Time().deltaTime);
    // A step of no time would divide by zero in the drag speed below.
    if (dt <= 0) return;
    UiRect* c = content_.Get();
    if (!dragging_) {
        Vec2 offset = Offset(g, {});
        // The velocity is stored in the content's parent units, but bounds and axes belong to the
        // viewport; it is converted here and back after the move.
        Vec2 v = g.parentToView.Apply(velocity_);
        if (offset.x != 0 || offset.y != 0 || v.x != 0 || v.y != 0) {
            Vec2 move{};
            for (int axis = 0; axis < 2; ++axis) {
                float& speed = At(v, axis);
                float off = At(offset, axis);
                if (!(axis ? vertical_ : horizontal_)) {
                    speed = 0;
                } else if (movement_ == ScrollMovement::Elastic && off != 0) {
                    if (std::fabs(off) < kSettle) {
                        At(move, axis) = off;
                        speed = 0;
                    } else {
                        // The spring starts from 0, so its result is the move itself. The speed is
                        // carried in, so a fling that has crossed an end slows down before it
                        // turns back.
                        At(move, axis) =
                            SmoothDamp(0, off, speed, std::max(elasticity_, 1e-3f), dt);
                        if (std::fabs(speed) < kStopSpeed) speed = 0;
                    }
                } else if (inertia_) {
                    // The rate is a share per second, so the power makes coasting independent of
                    // the frame rate: at 0.135, a speed of 100 falls to 13.5 in one second, in 30
                    // steps or in 60.
                    speed *= std::pow(std::clamp(decelerationRate_, 0.f, 1.f), dt);
                    if (std::fabs(speed) < kStopSpeed) speed = 0;
                    At(move, axis) = speed * dt;
                } else {
                    speed = 0;
                }
            }
            if (movement_ == ScrollMovement::Clamped) {
                // The planned move is tested, not the present place, so the content stops flush
                // with the edge: with 10 units left and a move of 25, the fix is -15 and the speed
                // on that axis ends.
                Vec2 fix = Offset(g, move);
                for (int axis = 0; axis < 2; ++axis)
                    if (At(fix, axis) != 0) {
                        At(move, axis) += At(fix, axis);
                        At(v, axis) = 0;
                    }
            }
            MoveBy(g, move);
            velocity_ = g.viewToParent.Apply(v);
        }
    } else if (havePrevious_) {
        // While dragged, the velocity follows the content's own movement, smoothed.
        Vec2 fresh = (c->AnchoredPosition() - previousContent_) * (1 / dt);
        // At a step of 0.02 s a fifth of the gap is closed, so one uneven frame does not decide
        // the fling; from 0.1 s on the fresh speed is taken whole.
        velocity_ = velocity_ + (fresh - velocity_) * std::min(1.f, dt * 10);
    }
    previousContent_ = c->AnchoredPosition();
    havePrevious_ = true;
}

// --- pointer -------------------------------------------------------------------------------

void UiScrollView::OnPotentialDrag(const PointerEventRecord&) {
    // Stops coasting before a drag has begun. Content past an elastic end still springs back,
    // since that follows from its offset.
    velocity_ = {};
}

void UiScrollView::OnBeginDrag(const PointerEventRecord& e) {
    // One pointer owns the drag until it ends; a second one cannot take it over.
    if (dragging_) return;
    Geometry g;
    if (!Measure(g)) return;
    dragging_ = true;
    dragPointer_ = e.pointerId;
    // OnDrag measures from these two starting points and not from the last event, so corrections
    // at the ends do not add up over the drag.
    dragStartPointer_ = g.screenToView.Apply(e.position);
    dragStartContent_ = content_->AnchoredPosition();
}

void UiScrollView::OnDrag(const PointerEventRecord& e) {
    if (!dragging_ || e.pointerId != dragPointer_) return;
    Geometry g;
    if (!Measure(g)) return;
    Vec2 d = g.screenToView.Apply(e.position) - dragStartPointer_;
    if (!horizontal_) d.x = 0;
    if (!vertical_) d.y = 0;
    Vec2 wanted = dragStartContent_ + g.viewToParent.Apply(d);
    // The wanted place ignores the limits; the move to it starts from where the content is now,
    // which may already be a shortened pull.
    Vec2 move = g.parentToView.Apply(wanted - content_->AnchoredPosition());
    // Each offset leads from the wanted place back to the bound. In a view of 100 pulled 100 too
    // far it is -100; Elastic adds only about -65 of it, leaving 35 showing, and Clamped adds all
    // of it.
    Vec2 off = Offset(g, move);
    for (int axis = 0; axis < 2; ++axis) {
        float o = At(off, axis);
        if (o == 0) continue;
        if (movement_ == ScrollMovement::Elastic)
            At(move, axis) += o - Rubber(o, At(g.view, axis, true));
        else if (movement_ == ScrollMovement::Clamped)
            At(move, axis) += o;
    }
    MoveBy(g, move);
}

void UiScrollView::OnEndDrag(const PointerEventRecord& e) {
    // The sampled velocity is left in place, and the late update coasts on from it.
    if (dragging_ && e.pointerId == dragPointer_) dragging_ = false;
}

void UiScrollView::OnWheel(const PointerEventRecord& e) {
    Geometry g;
    if (!Measure(g)) return;
    // In a view that scrolls only sideways, the upright wheel movement is used when there is no
    // sideways one.
    Vec2 s = e.wheel, d;
    // Away from the user shows what lies before: the top of a column, the left of a row.
    if (vertical_ && !horizontal_)
        d = {0, -s.y};
    else if (horizontal_ && !vertical_)
        d = {s.x != 0 ? -s.x : s.y, 0};
    else
        d = {-s.x, -s.y};
    Vec2 move = g.parentToView.Apply(d * wheelStep_);
    // The wheel gets no elastic pull: in Elastic as in Clamped, the move is cut to end at the
    // bound.
    if (movement_ != ScrollMovement::Unrestricted) move = move + Offset(g, move);
    MoveBy(g, move);
}

}  // namespace platform
