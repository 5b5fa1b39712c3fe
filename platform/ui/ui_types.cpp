/*
 * Geometry and name tables shared by the UI code. Rectangles here have their origin at the corner
 * with the smallest x and y, plus a size. The name tables pair each enum value with the spelling
 * scene files use, so renaming an entry breaks scenes that hold the old name.
 */
#include "platform/ui/ui_types.h"

#include <algorithm>

namespace platform {

Vec2 AlignFactors(UiAlign align) {
    switch (align) {
        case UiAlign::TopLeft:
            return {0, 1};
        case UiAlign::Top:
            return {0.5f, 1};
        case UiAlign::TopRight:
            return {1, 1};
        case UiAlign::Left:
            return {0, 0.5f};
        case UiAlign::Center:
            return {0.5f, 0.5f};
        case UiAlign::Right:
            return {1, 0.5f};
        case UiAlign::BottomLeft:
            return {0, 0};
        case UiAlign::Bottom:
            return {0.5f, 0};
        case UiAlign::BottomRight:
            return {1, 0};
    }
    // Reached only by a value outside the enum, for example a bad cast; it is treated as TopLeft.
    return {0, 1};
}

// Maps all four corners and takes their extremes, because a rotation can make any corner the
// outermost. Under (x, y) -> (-y, x), the rectangle {0, 0, 4, 2} gets corners from (-2, 0) to (0,
// 4), so the result is {-2, 0, 2, 4}. For a rotation that is no right angle the bounds are larger
// than the shape itself.
Rect UiBounds(const Affine2& m, const Rect& r) {
    Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x + r.w, r.y + r.h}),
                 m.Apply({r.x, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// {0, 0, 10, 10} and {6, 4, 10, 10} give {6, 4, 4, 6}. Rectangles that only touch along an edge
// count as not meeting.
Rect UiIntersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Without this test, rectangles lying apart would give a negative width or height.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::pair<std::string_view, UiAlign>>& EnumNames<UiAlign>::Entries() {
    static const std::vector<std::pair<std::string_view, UiAlign>> e = {
        {"TopLeft", UiAlign::TopLeft},        {"Top", UiAlign::Top},
        {"TopRight", UiAlign::TopRight},      {"Left", UiAlign::Left},
        {"Center", UiAlign::Center},          {"Right", UiAlign::Right},
        {"BottomLeft", UiAlign::BottomLeft},  {"Bottom", UiAlign::Bottom},
        {"BottomRight", UiAlign::BottomRight}};
    return e;
}

const std::vector<std::pair<std::string_view, UiAxis>>& EnumNames<UiAxis>::Entries() {
    static const std::vector<std::pair<std::string_view, UiAxis>> e = {
        {"Horizontal", UiAxis::Horizontal}, {"Vertical", UiAxis::Vertical}};
    return e;
}

const std::vector<std::pair<std::string_view, ScrollMovement>>&
EnumNames<ScrollMovement>::Entries() {
    static const std::vector<std::pair<std::string_view, ScrollMovement>> e = {
        {"Unrestricted", ScrollMovement::Unrestricted},
        {"Elastic", ScrollMovement::Elastic},
        {"Clamped", ScrollMovement::Clamped}};
    return e;
}

const std::vector<std::pair<std::string_view, SliderDirection>>&
EnumNames<SliderDirection>::Entries() {
    static const std::vector<std::pair<std::string_view, SliderDirection>> e = {
        {"LeftToRight", SliderDirection::LeftToRight},
        {"RightToLeft", SliderDirection::RightToLeft},
        {"BottomToTop", SliderDirection::BottomToTop},
        {"TopToBottom", SliderDirection::TopToBottom}};
    return e;
}

const std::vector<std::pair<std::string_view, CanvasScaleMode>>&
EnumNames<CanvasScaleMode>::Entries() {
    static const std::vector<std::pair<std::string_view, CanvasScaleMode>> e = {
        {"Constant", CanvasScaleMode::Constant},
        {"ScaleWithScreen", CanvasScaleMode::ScaleWithScreen},
        {"Expand", CanvasScaleMode::Expand}};
    return e;
}

}  // namespace platform
