/*
 * Lays out a tree of objects in canvas units, then draws it and tests points against it from the
 * same cached result. Layout chooses the scale, and Visit walks down from the canvas's own object,
 * adding a node per object and a draw item per enabled visual, parents before children. Queries
 * and drawing go through EnsureLayout, which keeps the lists until the engine's change count or
 * the screen size differs. Drawing follows list order, so HitTest walks the list backwards and
 * reports the topmost visual first. Only a root canvas registers with the renderer; UiHitTester
 * feeds pointer records to the canvas beside it.
 */
#include "platform/ui/canvas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/layout.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_module.h"

namespace platform {

namespace {

// Components found by their registered kind rather than by dynamic_cast: a layout asks each
// object of a few thousand buttons several such questions, and the casts spent most of it
// comparing type names.
template <class T>
T* Find(const SceneObject& o) {
    // The cast needs no check of its own, because the lookup asks for T's registered type.
    return static_cast<T*>(o.GetComponent(TypeOf<T>()));
}
template <class T, class Fn>
void ForEach(const SceneObject& o, Fn&& fn) {
    for (Component* c : o.GetComponents(TypeOf<T>())) fn(static_cast<T*>(c));
}

UiLayoutGroup* EnabledGroup(const SceneObject& o) {
    UiLayoutGroup* found = nullptr;
    ForEach<UiLayoutGroup>(o, [&](UiLayoutGroup* g) {
        if (!found && g->Enabled()) found = g;
    });
    return found;
}

// The anchors take a share of the parent and Size() is added to it: a span of 0.5 in a parent 400
// wide with a size of -20 gives 180. With equal anchors the span is 0 and the size stands alone. A
// negative result becomes 0.
Vec2 FieldSize(const UiRect& r, Vec2 parentSize) {
    Vec2 span = r.AnchorMax() - r.AnchorMin();
    Vec2 s = r.Size();
    return {std::max(0.f, span.x * parentSize.x + s.x), std::max(0.f, span.y * parentSize.y + s.y)};
}

}  // namespace

void Canvas::Describe(FieldTable<Canvas>& t) {
    t.Field("scaleMode", &Canvas::scaleMode_);
    t.Field("scaleFactor", &Canvas::scaleFactor_);
    t.Field("referenceResolution", &Canvas::referenceResolution_);
    t.Field("match", &Canvas::match_);
    t.Field("sortingOrder", &Canvas::sortingOrder_);
}

Canvas* Canvas::Of(const SceneObject& object) {
    Canvas* found = nullptr;
    // The walk does not stop at the first canvas, so the outermost one wins, which is the one that
    // does the drawing.
    for (const SceneObject* o = &object; o; o = o->Parent())
        if (Canvas* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

bool Canvas::IsRoot() const {
    for (const SceneObject* o = Object().Parent(); o; o = o->Parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

float Canvas::ScaleFactor() const {
    EnsureLayout();
    return scale_;
}

Vec2 Canvas::Size() const {
    EnsureLayout();
    return size_;
}

void Canvas::SetSortingOrder(int32_t order) {
    if (order == sortingOrder_) return;
    sortingOrder_ = order;
    GetEngine().MarkChanged();
}

// --- lifecycle -----------------------------------------------------------------------------

void Canvas::OnCreate() {
    UiModule::Of(GetEngine());
}

void Canvas::OnEnable() {
    enableSequence_ = UiModule::Of(GetEngine()).NextSequence();
    Register();
    GetEngine().MarkChanged();
}

void Canvas::OnDisable() {
    // overlayOn_ doubles as the "registered" flag. Clearing it lets Register add the canvas again
    // on the next enable.
    if (overlayOn_) overlayOn_->RemoveOverlay(this);
    overlayOn_ = nullptr;
    GetEngine().MarkChanged();
}

void Canvas::OnLateUpdate() {
    // A renderer added after the canvas was enabled still gets it.
    if (!IsRoot()) return;  // laid out and drawn by the outer canvas
    if (!overlayOn_) Register();
    EnsureLayout();
}

void Canvas::Register() {
    if (overlayOn_ || !IsRoot()) return;
    if (auto* r = GetEngine().GetModule<Renderer>()) {
        r->AddOverlay(this);
        overlayOn_ = r;
    }
}

// --- layout --------------------------------------------------------------------------------

void Canvas::EnsureLayout() const {
    const Engine& e = GetEngine();
    const ScreenMapping& s = e.Screen();
    if (laidOut_ && laidOutChange_ == e.ChangeCount() && s.width == laidOutWidth_ &&
        s.height == laidOutHeight_)
        return;
    Layout();
}

const UiNode* Canvas::FindNode(const SceneObject& object) const {
    EnsureLayout();
    auto it = index_.find(&object);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const std::vector<UiNode>& Canvas::Nodes() const {
    EnsureLayout();
    return nodes_;
}

void Canvas::Layout() const {
    Engine& e = GetEngine();
    const ScreenMapping& s = e.Screen();
    float scale = 1;
    if (scaleMode_ == CanvasScaleMode::Constant) {
        scale = scaleFactor_;
    } else if (scaleMode_ == CanvasScaleMode::Expand && referenceResolution_.x > 0 &&
               referenceResolution_.y > 0) {
        // The smaller ratio wins, so the canvas is at least the reference size on both axes: a
        // 1600x900 screen with an 800x600 reference has ratios 2 and 1.5, giving scale 1.5 and a
        // canvas about 1067x600.
        scale = std::min(s.width / referenceResolution_.x, s.height / referenceResolution_.y);
    } else if (referenceResolution_.x > 0 && referenceResolution_.y > 0) {
        // Blending the logarithms treats doubling and halving evenly: ratios 2 and 0.5 with a
        // match of 0.5 give logs 1 and -1, hence scale 1, where a plain average would give 1.25.
        float lw = std::log2(s.width / referenceResolution_.x);
        float lh = std::log2(s.height / referenceResolution_.y);
        scale = std::exp2(Lerp(lw, lh, std::clamp(match_, 0.f, 1.f)));
    }
    // The negated test also catches NaN. Falling back to 1 keeps the divisions by the scale below
    // defined, for example when the screen has no width yet.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    scale_ = scale;
    size_ = {s.width / scale, s.height / scale};

    nodes_.clear();
    draws_.clear();
    index_.clear();
    clipObjects_.clear();
    Visit(&Object(), -1, nullptr, false, {});
    laidOut_ = true;
    // Read after the pass: fitting a layout group to its children is itself a change.
    laidOutChange_ = e.ChangeCount();
    laidOutWidth_ = s.width;
    laidOutHeight_ = s.height;
    ++layoutCount_;
}

Vec2 Canvas::SizeIn(SceneObject& object, Vec2 parentSize) const {
    // Fitting comes first because it may rewrite the size that FieldSize reads. An object without
    // a UiRect measures as zero.
    UpdateFit(object, parentSize);
    UiRect* r = Find<UiRect>(object);
    return r ? FieldSize(*r, parentSize) : Vec2{};
}

// Calls SizeIn for the children, which calls back here, so nested fitted groups are sized from the
// innermost outwards. The children are measured against the group's size as it was before this
// fit.
void Canvas::UpdateFit(SceneObject& object, Vec2 parentSize) const {
    UiRect* r = Find<UiRect>(object);
    UiLayoutGroup* g = r ? EnabledGroup(object) : nullptr;
    if (!g || !(g->FitWidth() || g->FitHeight())) return;
    Vec2 own = FieldSize(*r, parentSize);
    std::vector<Vec2> sizes;
    for (SceneObject* kid : object.Children())
        if (kid->ActiveSelf() && Find<UiRect>(*kid)) sizes.push_back(SizeIn(*kid, own));
    Vec2 want = g->PreferredSize(sizes, own);
    Vec2 span = r->AnchorMax() - r->AnchorMin();
    Vec2 size = r->Size();
    // The inverse of FieldSize: to end up 300 wide with a span of 0.5 in a parent of 400, the
    // stored size must be 100, as the anchors add the other 200.
    if (g->FitWidth()) size.x = want.x - span.x * parentSize.x;
    if (g->FitHeight()) size.y = want.y - span.y * parentSize.y;
    r->SetSize(size);
}

bool Canvas::Clips(const SceneObject& object) const {
    bool clips = false;
    ForEach<UiClip>(object, [&](UiClip* c) { clips = clips || c->Enabled(); });
    // Visit enters a scroll view's viewport in this set before it goes down to the children, so a
    // viewport below its scroll view is already marked when its turn comes.
    return clips || clipObjects_.count(&object) > 0;
}

// `placed` is the cell given by the parent's layout group, in the parent's local coordinates, or
// null when the anchors decide. `clip` is in screen coordinates and counts only when `clipped` is
// set.
void Canvas::Visit(SceneObject* object, int parent, const Rect* placed, bool clipped,
                   Rect clip) const {
    UiNode n;
    n.object = object;
    n.rect = Find<UiRect>(*object);
    n.parent = parent;
    if (parent < 0) {
        // The canvas's own object fills the whole canvas from the origin; its UiRect, if it has
        // one, is not used for this.
        n.local = {0, 0, size_.x, size_.y};
    } else {
        Rect pl = nodes_[parent].local;
        Affine2 pm = nodes_[parent].toCanvas;
        Vec2 pivot{}, size{}, at{};
        if (n.rect) {
            const UiRect& r = *n.rect;
            pivot = r.Pivot();
            if (placed) {
                size = {placed->w, placed->h};
                // The cell gives a corner, while `at` is where the pivot goes: a cell at x 10, 100
                // wide, with pivot 0.5 gives 60.
                at = {placed->x + pivot.x * size.x, placed->y + pivot.y * size.y};
            } else {
                Vec2 psize{pl.w, pl.h};
                Vec2 base{pl.x, pl.y};
                if (UiSafeArea* safe = Find<UiSafeArea>(*object); safe && safe->Enabled()) {
                    const ScreenMapping& s = GetEngine().Screen();
                    // The covered strips are in screen units, hence the division. The second clamp
                    // uses what the first left over: for a height of 100 with 70 covered below and
                    // 50 above, `above` becomes 30 and the remaining height 0, not negative.
                    float below = std::clamp(s.coveredBottom / scale_, 0.f, psize.y);
                    float above = std::clamp(s.coveredTop / scale_, 0.f, psize.y - below);
                    base.y += below;
                    psize.y -= below + above;
                }
                // Has to run before FieldSize below, since it may change the rect's size. A placed
                // child was already fitted when its parent measured it through SizeIn.
                UpdateFit(*object, psize);
                Vec2 lo{base.x + r.AnchorMin().x * psize.x, base.y + r.AnchorMin().y * psize.y};
                Vec2 hi{base.x + r.AnchorMax().x * psize.x, base.y + r.AnchorMax().y * psize.y};
                size = FieldSize(r, psize);
                // The pivot goes to its share of the way between the anchors, then is offset: with
                // the parent from 0 to 400, anchors 0.25 and 0.75, pivot 0.5 and an offset of 10,
                // x is 100 + 200 * 0.5 + 10 = 210.
                at = {lo.x + (hi.x - lo.x) * pivot.x + r.AnchoredPosition().x,
                      lo.y + (hi.y - lo.y) * pivot.y + r.AnchoredPosition().y};
            }
        }
        // Added for placed and anchored objects alike. Without a UiRect it is the whole position,
        // and the size stays zero.
        at = at + object->LocalPosition().XY();
        // The rect is kept relative to the pivot, so that rotation and scale act around the pivot.
        n.local = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
        n.toCanvas =
            pm * Affine2::FromTRS({at.x, at.y, 0}, object->LocalRotation(), object->LocalScale());
        n.clipped = clipped;
        n.clip = clip;
    }
    n.toScreen = Affine2{scale_, 0, 0, scale_, 0, 0} * n.toCanvas;
    int index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    index_[object] = index;

    ForEach<UiVisual>(*object, [&](UiVisual* v) {
        if (v->Enabled()) draws_.push_back({v, index});
    });
    ForEach<UiScrollView>(*object, [&](UiScrollView* sv) {
        if (sv->Enabled() && sv->ClipsViewport())
            if (SceneObject* vo = sv->ViewportObject()) clipObjects_.insert(vo);
    });

    // An object's own clipping starts with its children: its node above keeps the clip it
    // inherited. Nested clips intersect, so a child never shows outside an outer one.
    bool childClipped = clipped;
    Rect childClip = clip;
    if (parent >= 0 && Clips(*object)) {
        Rect b = UiBounds(n.toScreen, n.local);
        childClip = clipped ? UiIntersect(clip, b) : b;
        childClipped = true;
    }

    std::vector<SceneObject*> kids = object->Children();
    std::vector<Rect> places;
    std::vector<SceneObject*> members;
    // Every member is measured before any is placed, as Arrange needs all the sizes. Inactive
    // children and those without a UiRect take no cell.
    if (UiLayoutGroup* g = EnabledGroup(*object)) {
        Vec2 own{n.local.w, n.local.h};
        std::vector<Vec2> sizes;
        for (SceneObject* kid : kids)
            if (kid->ActiveSelf() && Find<UiRect>(*kid)) {
                members.push_back(kid);
                sizes.push_back(SizeIn(*kid, own));
            }
        places = g->Arrange(n.local, sizes);
    }
    size_t member = 0;
    for (SceneObject* kid : kids) {
        if (!kid->ActiveSelf()) continue;
        const Rect* place = nullptr;
        // `members` is in child order, so one counter pairs each child with its cell. A child that
        // is no member, or for which Arrange returned no cell, is laid out by its anchors.
        if (member < members.size() && members[member] == kid) {
            if (member < places.size()) place = &places[member];
            ++member;
        }
        // Copied: the node list grows while the child is visited.
        Rect where = place ? *place : Rect{};
        Visit(kid, index, place ? &where : nullptr, childClipped, childClip);
    }
}

// --- hit testing and drawing ---------------------------------------------------------------

void Canvas::HitTest(Vec2 screen, std::vector<UiHit>& out) const {
    EnsureLayout();
    for (int i = static_cast<int>(draws_.size()) - 1; i >= 0; --i) {
        const DrawItem& d = draws_[i];
        if (!d.visual->HitTestable() || !d.visual->Enabled()) continue;
        const UiNode& n = nodes_[d.node];
        if (n.clipped && !n.clip.Contains(screen)) continue;
        // An empty rect is never hit, even when the visual has a minimum hit size.
        if (n.local.w <= 0 || n.local.h <= 0) continue;
        const Affine2& m = n.toScreen;
        // A scale of 0 makes the determinant 0, and such a matrix has no inverse; the test on the
        // left keeps Inverse from being called then.
        bool inside = m.a * m.d - m.b * m.c != 0 && n.local.Contains(m.Inverse().Apply(screen));
        if (!inside && (d.visual->MinHitSize().x > 0 || d.visual->MinHitSize().y > 0)) {
            // The box is measured in canvas units around the drawn centre, whatever the
            // object's own scale or turn.
            Vec2 size = d.visual->MinHitSize();
            Vec2 centre = n.toCanvas.Apply({n.local.x + n.local.w / 2, n.local.y + n.local.h / 2});
            Vec2 at{screen.x / scale_, screen.y / scale_};
            // Half the box on each side of the centre: a minimum of 44 accepts points up to 22
            // canvas units away, even if the icon is drawn only 20 wide.
            inside =
                std::abs(at.x - centre.x) <= size.x / 2 && std::abs(at.y - centre.y) <= size.y / 2;
        }
        if (inside) out.push_back({d.visual, const_cast<Canvas*>(this), i});
    }
}

std::optional<Rect> Canvas::VisibleScreenRect(const SceneObject& object) const {
    const UiNode* n = FindNode(object);
    if (!n) return std::nullopt;
    Rect b = UiBounds(n->toScreen, n->local);
    // Only clips are taken into account, not the screen's edges: an unclipped object that lies off
    // the screen still returns its rect.
    if (n->clipped) b = UiIntersect(b, n->clip);
    if (b.w <= 0 || b.h <= 0) return std::nullopt;
    return b;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screen) const {
    EnsureLayout();
    return {screen.x / scale_, screen.y / scale_};
}

void Canvas::DrawOverlay(DrawContext& ctx) {
    if (!IsRoot() || !ctx.sdl) return;
    EnsureLayout();
    float k = ctx.factor;
    // Turns y over, as it runs up on the screen side and down in the target: with k 2 and height
    // 1000, screen y 100 lands at 800.
    Affine2 screenToTarget{k, 0, 0, -k, 0, static_cast<float>(ctx.height)};
    Rect whole{0, 0, static_cast<float>(ctx.width), static_cast<float>(ctx.height)};
    // Every icon's raster that is missing is started first, so the pool makes them together;
    // drawing then waits only for what is still being made.
    for (const DrawItem& d : draws_) {
        const UiNode& n = nodes_[d.node];
        Affine2 toTarget = screenToTarget * n.toScreen;
        Rect area = n.clipped ? UiIntersect(whole, ctx.ToTarget(n.clip)) : whole;
        if (area.w <= 0 || area.h <= 0) continue;
        Rect seen = UiIntersect(UiBounds(toTarget, n.local), area);
        if (seen.w <= 0 || seen.h <= 0) continue;
        d.visual->PrepareUi(n, UiPaint{&ctx, toTarget, scale_ * k});
    }
    bool clipOn = false;
    Rect clipNow{};
    for (const DrawItem& d : draws_) {
        const UiNode& n = nodes_[d.node];
        Affine2 toTarget = screenToTarget * n.toScreen;
        Rect area = n.clipped ? UiIntersect(whole, ctx.ToTarget(n.clip)) : whole;
        if (area.w <= 0 || area.h <= 0) continue;
        // A visual that draws beyond its rect cannot be ruled out by that rect, so it is skipped
        // only when its clip area is empty.
        if (!d.visual->DrawsOutsideRect()) {
            Rect seen = UiIntersect(UiBounds(toTarget, n.local), area);
            if (seen.w <= 0 || seen.h <= 0) continue;
        }
        if (n.clipped) {
            // Neighbouring items under the same clip share one SetClip call.
            if (!clipOn || !(clipNow == area)) {
                // Both edges are rounded, not the width: an area from 10.4 with width 5.2 ends at
                // 15.6, so it covers 10 to 16, where a rounded width would stop at 15.
                int x0 = static_cast<int>(std::lround(area.x)),
                    y0 = static_cast<int>(std::lround(area.y));
                int x1 = static_cast<int>(std::lround(area.x + area.w));
                int y1 = static_cast<int>(std::lround(area.y + area.h));
                PixelRect r{x0, y0, x1 - x0, y1 - y0};
                // Skipped before clipNow changes, so clipNow still describes the clip that is
                // really set.
                if (r.Empty()) continue;
                ctx.SetClip(r);
                clipOn = true;
                clipNow = area;
            }
        } else if (clipOn) {
            ctx.ClearClip();
            clipOn = false;
        }
        UiPaint paint{&ctx, toTarget, scale_ * k};
        d.visual->DrawUi(n, paint);
    }
    // Leaves no clip behind for whatever is drawn after this canvas.
    if (clipOn) ctx.ClearClip();
}

// --- hit tester ----------------------------------------------------------------------------

void UiHitTester::Describe(FieldTable<UiHitTester>& t) {
    t.Requires<Canvas>();
}

Canvas* UiHitTester::GetCanvas() const {
    return GetComponent<Canvas>();
}

void UiHitTester::HitTest(const PointerEventRecord& record, std::vector<UiHit>& out) const {
    Canvas* c = GetCanvas();
    if (!c || !c->IsActiveAndEnabled()) return;
    // Hits are appended to `out`, so what it already holds stays in front of them.
    c->HitTest(record.position, out);
}

void UiHitTester::OnEnable() {
    UiModule::Of(GetEngine()).AddHitTester(this);
}

void UiHitTester::OnDisable() {
    UiModule::Of(GetEngine()).RemoveHitTester(this);
}

}  // namespace platform
