/*
 * Moves one float from a start value to an end value: Begin captures the start, WriteAt eases
 * between the two and Rewind puts the start back. A missing getter or setter, or an end value that
 * is not finite, is logged at construction and clears valid_, which those three methods test
 * before they call anything. Begin has to come before WriteAt: until then from_ is 0, and to_ of a
 * relative tween still holds the amount to add. The functions at the end pair a target with the
 * getter and setter of one property.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <sstream>

#include "platform/core/log.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace platform {

namespace {
std::string Number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}
}  // namespace

Tween::Tween(Ref<Lifetime> target, Getter get, Setter set, float to, double duration,
             std::string what)
    : target_(std::move(target)),
      get_(std::move(get)),
      set_(std::move(set)),
      to_(to),
      duration_(duration),
      what_(std::move(what)) {
    if (!get_ || !set_) {
        Log::Error("[tween] " + what_ + ": no " + (get_ ? "setter" : "getter") +
                   " given; the tween will not run");
        valid_ = false;
    }
    if (!std::isfinite(to_)) {
        Log::Error("[tween] " + what_ + ": end value " + Number(to_) +
                   " is not a number; the tween will not run");
        valid_ = false;
    }
    // Unlike the two cases above, this one is repaired: -2 or NaN becomes 0 and valid_ stays true,
    // so the tween still runs.
    if (!std::isfinite(duration_) || duration_ < 0) {
        Log::Error("[tween] " + what_ + ": duration " + Number(duration_) +
                   " is not a length of time; using 0");
        duration_ = 0;
    }
    if (!target_) Log::Warning("[tween] " + what_ + ": the target is missing or destroyed");
}

bool Tween::Begin() {
    if (!valid_ || !target_) return false;
    // The start is kept over later calls, so a replay runs over the same range: from 90 with by_
    // 360, to_ is 450 every time.
    if (!hasFrom_) {
        from_ = get_();
        if (relative_) to_ = from_ + by_;
        hasFrom_ = true;
    }
    return true;
}

bool Tween::WriteAt(double progress) {
    if (!valid_ || !target_) return false;
    // From 1 on the end value is written as it is, so float rounding cannot leave it slightly off.
    // From 2 to 6 with an eased value of 0.5 it writes 4.
    float value = progress >= 1
                      ? to_
                      : from_ + (to_ - from_) * EaseValue(ease_, static_cast<float>(progress));
    set_(value);
    return true;
}

void Tween::Rewind() {
    if (valid_ && hasFrom_ && target_) set_(from_);
}

namespace {
std::string Describe(const char* value, const Ref<SceneObject>& object) {
    return std::string(value) + " of " + (object ? object->Path() : std::string("(no object)"));
}
}  // namespace

// The lambdas hold raw pointers: the tween checks its Ref before every call.
Tween TweenLocalX(Ref<SceneObject> object, float to, double duration) {
    SceneObject* o = object.Get();
    return Tween(
        object, [o] { return o->LocalPosition().x; },
        [o](float x) {
            Vec3 p = o->LocalPosition();
            o->SetLocalPosition({x, p.y, p.z});
        },
        to, duration, Describe("local x", object));
}

Tween TweenLocalRotation(Ref<SceneObject> object, float degrees, double duration) {
    SceneObject* o = object.Get();
    return Tween(
        object, [o] { return o->LocalRotation(); }, [o](float r) { o->SetLocalRotation(r); },
        degrees, duration, Describe("local rotation", object));
}

Tween TweenLocalTurn(Ref<SceneObject> object, float degrees, double duration) {
    Tween t = TweenLocalRotation(std::move(object), degrees, duration);
    // SetRelative copies the end value, here the degrees, into by_; Begin later replaces to_ with
    // start plus by_.
    t.SetRelative();
    return t;
}

Tween TweenUniformScale(Ref<SceneObject> object, float to, double duration) {
    SceneObject* o = object.Get();
    return Tween(
        object, [o] { return o->LocalScale().x; },
        [o](float s) {
            o->SetLocalScale({s, s, o->LocalScale().z});
        },
        to, duration, Describe("uniform scale", object));
}

Tween TweenFloat(Ref<Component> target, Tween::Getter get, Tween::Setter set, float to,
                 double duration) {
    std::string what = "a value of ";
    if (Component* c = target.Get())
        what += c->Type().name + " on " + c->Object().Path();
    else
        what += "a missing component";
    return Tween(target, std::move(get), std::move(set), to, duration, std::move(what));
}

}  // namespace platform
