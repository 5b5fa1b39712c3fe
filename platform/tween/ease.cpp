#include "platform/tween/ease.h"

namespace platform {

float EaseValue(Ease ease, float t) {
    // The ends are exact so that a tween starts and lands on its values, whatever the curve.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            // The usual overshoot constant: about 10% past the end at its peak.
            constexpr float kOvershoot = 1.70158f;
            float u = t - 1;
            return 1 + (kOvershoot + 1) * u * u * u + kOvershoot * u * u;
        }
    }
    return t;
}

}  // namespace platform
