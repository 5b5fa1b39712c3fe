#pragma once
// The game's screen: its size in pixels and how window pixels map onto it. Screen pixels have
// their origin at the bottom left with y up, as the game's positions do; window pixels (and
// screenshots, and replay files) have theirs at the top left with y down.
#include "platform/core/math.h"

namespace platform {

struct ScreenMapping {
    int width = 720, height = 1280;  // the game's screen in pixels
    // Where the screen sits in the window (letterboxing): window = offset + screen * scale.
    float scale = 1, offsetX = 0, offsetY = 0;
    // Screen pixels along the bottom and top edges that views drawn over the game cover (an
    // ad banner): the UI that anchors to the safe area keeps clear of them.
    float coveredBottom = 0, coveredTop = 0;

    Vec3 WindowToScreen(float wx, float wy) const {
        float sx = (wx - offsetX) / scale, sy = (wy - offsetY) / scale;
        return {sx, static_cast<float>(height) - sy, 0};
    }
    // A point measured on a screenshot (top-left origin) in screen pixels.
    Vec3 PictureToScreen(float px, float py) const {
        return {px, static_cast<float>(height) - py, 0};
    }
    Vec2 ScreenToPicture(Vec3 s) const { return {s.x, static_cast<float>(height) - s.y}; }
};

}  // namespace platform
