#pragma once
// Easing curves: map a tween's progress in [0, 1] to how far its value has come.
namespace platform {

enum class Ease {
    Linear,
    InQuad,     // starts slow
    OutQuad,    // ends slow; the default of every tween
    InOutQuad,  // slow at both ends
    OutBack,    // overshoots a little past the end, then settles on it
};

/// The eased progress: 0 at (and before) 0, exactly 1 at (and after) 1.
float EaseValue(Ease ease, float t);

}  // namespace platform
