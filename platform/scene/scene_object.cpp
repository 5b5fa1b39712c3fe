/*
 * Builds a tree of owned objects whose active state and placement come from walking parent links
 * on demand, with no cached world values to refresh. Setters store the new value, bump the host's
 * change count and, for live objects only, tell the host when the effective active state flips.
 * Ownership sits in lists the host hands out by parent, so moving an object means taking it from
 * one list and appending it to another. A child marked destroyed can still sit in its list, which
 * is why lookups and counts test the flag.
 */
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/log.h"
#include "platform/scene/scene_host.h"

namespace platform {

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
    float det = a * d - b * c;
    // A scale of zero on x or y leaves nothing to invert. The all-zero result avoids a division by
    // zero and makes Apply() return (0, 0) for every point.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Scale applies first, then rotation, then the move. With 90 degrees and scale (2, 1), the point
// (1, 0) becomes about (0, 2) before the position is added. The z parts of position and scale are
// not used.
Affine2 Affine2::FromTRS(Vec3 p, float deg, Vec3 s) {
    float r = deg * std::numbers::pi_v<float> / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

SceneObject::SceneObject(SceneHost& host, std::string name, SceneRole role)
    : host_(&host), engine_(&host.HostEngine()), name_(std::move(name)), role_(role) {}

SceneObject::~SceneObject() {
    // Children and components go first, while their parent still exists.
    children_.clear();
    components_.clear();
}

std::string SceneObject::Path() const {
    std::string p;
    for (const SceneObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
    return IsTemplate() ? "template:" + p : p;
}

bool SceneObject::ActiveInHierarchy() const {
    // One inactive or destroyed ancestor is enough to make the whole branch below it inactive,
    // whatever the flags there say.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->destroyed_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    // The effective state is taken on both sides of the write because an inactive ancestor masks
    // the flag: switching a child on under an inactive parent changes activeSelf_ but must not
    // activate it in the host.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    bool now = ActiveInHierarchy();
    host_->MarkChanged();
    if (role_ != SceneRole::Live || was == now) return;
    if (now)
        host_->Activate(this);
    else
        host_->Deactivate(this);
}

// Returns a separate list, so a caller may add or move children while looping over it.
std::vector<SceneObject*> SceneObject::Children() const {
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_)
        if (!c->destroyed_) out.push_back(c.get());
    return out;
}

size_t SceneObject::ChildCount() const {
    return std::count_if(children_.begin(), children_.end(),
                         [](auto& c) { return !c->destroyed_; });
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name_ == name) return c.get();
    return nullptr;
}

void SceneObject::SetParent(SceneObject* parent) {
    if (destroyed_ || parent == this) return;
    if (parent && (parent->destroyed_ || parent->role_ != role_)) {
        Log::Error("[scene] cannot move " + Path() + " under " + parent->Path());
        return;
    }
    // Without this walk an object could end up below itself, cutting the branch off from the roots
    // and making every loop over parent_ endless.
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::Error("[scene] cannot move " + Path() + " under its own child " + parent->Path());
            return;
        }
    bool was = ActiveInHierarchy();
    // The owner list depends on parent_, so the old list is fetched before parent_ changes and the
    // new one after. In between, `self` holds the only ownership; dropping it would delete the
    // object.
    auto& from = host_->OwnerList(this);
    auto it = std::find_if(from.begin(), from.end(), [&](auto& u) { return u.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    parent_ = parent;
    host_->OwnerList(this).push_back(std::move(self));
    host_->MarkChanged();
    // Host calls come last, once the object already sits in its new list with its new parent.
    bool now = ActiveInHierarchy();
    if (role_ == SceneRole::Live && was != now) {
        if (now)
            host_->Activate(this);
        else
            host_->Deactivate(this);
    }
}

void SceneObject::SetAsLastSibling() {
    if (destroyed_) return;
    auto& list = host_->OwnerList(this);
    auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == this; });
    // Rotating by one from the object's slot keeps the order of the rest: moving B in A, B, C, D
    // gives A, C, D, B.
    std::rotate(it, it + 1, list.end());
    host_->MarkChanged();
}

int SceneObject::SiblingIndex() const {
    int i = 0;
    // Destroyed entries don't count, so the result matches the position in Children(): in A, a
    // destroyed X, then B, the index of B is 1.
    for (auto& u : host_->OwnerList(const_cast<SceneObject*>(this))) {
        if (u.get() == this) return i;
        if (!u->destroyed_) ++i;
    }
    return -1;
}

void SceneObject::SetLocalPosition(Vec3 p) {
    // An equal value leaves the change count alone, so setting the same position every frame does
    // not force a redraw.
    if (p == position_) return;
    position_ = p;
    host_->MarkChanged();
}

void SceneObject::SetLocalRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    host_->MarkChanged();
}

void SceneObject::SetLocalScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    host_->MarkChanged();
}

Affine2 SceneObject::WorldMatrix() const {
    Affine2 m = LocalMatrix();
    for (const SceneObject* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

// Positions are local to the parent in all three coordinates: z adds up along the chain (the
// transform is 2D, so neither rotation nor scale touches it).
Vec3 SceneObject::WorldPosition() const {
    Vec2 p = parent_ ? parent_->WorldMatrix().Apply(position_.XY()) : position_.XY();
    return {p.x, p.y, position_.z + (parent_ ? parent_->WorldPosition().z : 0.f)};
}

// Undoes the parent's transform for x and y and its summed z. Under a root parent at (10, 0, 1)
// with scale 2, world (14, 0, 5) is stored as local (2, 0, 4).
void SceneObject::SetWorldPosition(Vec3 p) {
    Vec2 local = parent_ ? parent_->WorldMatrix().Inverse().Apply(p.XY()) : p.XY();
    SetLocalPosition({local.x, local.y, p.z - (parent_ ? parent_->WorldPosition().z : 0.f)});
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    if (destroyed_) return nullptr;
    if (!type.factory) {
        Log::Error("[scene] component kind " + type.name + " cannot be created (it is abstract)");
        return nullptr;
    }
    components_.push_back(type.factory());
    Component* c = components_.back().get();
    // The back link must be set before CreateComponent(), whose steps may reach the object through
    // it. On a template or inactive object the component is only stored.
    c->object_ = this;
    host_->MarkChanged();
    if (role_ == SceneRole::Live && ActiveInHierarchy()) host_->CreateComponent(c);
    return c;
}

std::vector<Component*> SceneObject::Components() const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (c->IsAlive()) out.push_back(c.get());
    return out;
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (c->IsAlive() && c->Type().IsA(type)) return c.get();
    return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (c->IsAlive() && c->Type().IsA(type)) out.push_back(c.get());
    return out;
}

}  // namespace platform
