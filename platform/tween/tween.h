#pragma once
// A tween moves one float of a target from its value at the moment the tween starts to an end
// value over a duration, along an easing curve. A tween does nothing on its own: insert it
// into a TweenSequence (platform/tween/sequence.h), which starts and advances it.
//
// The target is held by Ref: once it is destroyed the tween stops, and its getter and setter
// are never called again.
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/tween/ease.h"

namespace platform {

class Component;
class SceneObject;

class Tween {
  public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;

    // Smooth, and settles without overshooting: right for most UI and object motion.
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    /// A tween of the value behind `get` and `set`, which are called only while `target`
    /// lives. `what` names the value in log lines ("local x of /Popup").
    Tween(Ref<Lifetime> target, Getter get, Setter set, float to, double duration,
          std::string what);

    /// Chooses the easing curve (kDefaultEase otherwise).
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    Ease GetEase() const { return ease_; }
    double Duration() const { return duration_; }
    float EndValue() const { return to_; }
    const std::string& What() const { return what_; }
    /// False when it can never run: a getter or setter missing, or an end value that is no
    /// number. The reason was logged when it was made.
    bool IsValid() const { return valid_; }
    /// Makes the end value an amount added to the start value (a turn by 360 degrees from
    /// wherever the angle is), read when the tween starts.
    Tween& SetRelative() {
        if (!relative_) by_ = to_;
        relative_ = true;
        return *this;
    }
    bool IsRelative() const { return relative_; }

  private:
    friend class TweenSequence;
    // Reads the start value the first time the tween starts; false, with no call made, once
    // the target is gone.
    bool Begin();
    // Writes the value at `progress` (0..1; exactly the end value at 1); false once the target
    // is gone.
    bool WriteAt(double progress);
    // Puts back the start value, if the tween ever started and its target lives.
    void Rewind();

    Ref<Lifetime> target_;
    Getter get_;
    Setter set_;
    float from_ = 0;
    float to_;
    double duration_;
    Ease ease_ = kDefaultEase;
    float by_ = 0;  // relative: the amount; to_ is set from it when the tween starts
    bool hasFrom_ = false;
    bool relative_ = false;
    bool valid_ = true;
    std::string what_;
};

/// Local x position of an object.
Tween TweenLocalX(Ref<SceneObject> object, float to, double duration);
/// Local rotation about z in degrees, numerically from the current angle with no wrapping:
/// from 0 to 360 is one whole turn, from 350 to 10 turns back 340 degrees.
Tween TweenLocalRotation(Ref<SceneObject> object, float degrees, double duration);
/// A turn by `degrees` from whatever angle the object has when the tween starts: 360 is one
/// whole turn every time, also when an earlier turn left the angle at 360.
Tween TweenLocalTurn(Ref<SceneObject> object, float degrees, double duration);
/// x and y scale together to `to`, from the current x scale (y takes x's value from the
/// first step on); z stays as it is.
Tween TweenUniformScale(Ref<SceneObject> object, float to, double duration);
/// Any float of a component (an image's alpha, a slider's value) through its getter and
/// setter, which are called only while the component lives.
Tween TweenFloat(Ref<Component> target, Tween::Getter get, Tween::Setter set, float to,
                 double duration);

}  // namespace platform
