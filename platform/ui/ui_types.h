#pragma once
// Small value types of the UI toolkit, and how scene files name them.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/scene_object.h"

namespace platform {

// Where a block sits inside a box: text in its rectangle, children in a layout group.
enum class UiAlign : int32_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
};

// The horizontal and vertical share of the free space that goes before the block:
// x 0 left, 0.5 centre, 1 right; y 0 bottom, 0.5 middle, 1 top.
Vec2 AlignFactors(UiAlign align);

enum class UiAxis : int32_t { Horizontal, Vertical };

// What a scroll view does at the ends of its content.
enum class ScrollMovement : int32_t {
    Unrestricted,  // the content goes as far as it is pushed
    Elastic,       // it can be pulled past an end and springs back
    Clamped,       // it stops at the ends
};

enum class SliderDirection : int32_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

enum class CanvasScaleMode : int32_t {
    Constant,         // scaleFactor screen pixels per UI unit
    ScaleWithScreen,  // follows the screen's size against referenceResolution
    Expand,           // the largest scale at which the whole referenceResolution fits on the
                      // screen: the canvas is at least that size, longer along the spare side
};

// A rectangle's bounds under an affine map.
Rect UiBounds(const Affine2& m, const Rect& local);
// The overlap of two rectangles; zero size when they do not meet.
Rect UiIntersect(const Rect& a, const Rect& b);

template <>
struct EnumNames<UiAlign> {
    static const std::vector<std::pair<std::string_view, UiAlign>>& Entries();
};
template <>
struct EnumNames<UiAxis> {
    static const std::vector<std::pair<std::string_view, UiAxis>>& Entries();
};
template <>
struct EnumNames<ScrollMovement> {
    static const std::vector<std::pair<std::string_view, ScrollMovement>>& Entries();
};
template <>
struct EnumNames<SliderDirection> {
    static const std::vector<std::pair<std::string_view, SliderDirection>>& Entries();
};
template <>
struct EnumNames<CanvasScaleMode> {
    static const std::vector<std::pair<std::string_view, CanvasScaleMode>>& Entries();
};

}  // namespace platform
