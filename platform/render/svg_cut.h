#pragma once
// A part of an SVG rasterized alone: the root's viewBox rewritten over it.
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace platform::detail {

// The document with its root's size set to width x height and its viewBox to the user-space
// rectangle `view` (top-left origin), stretched onto it; empty if the text has no readable
// root element.
std::string WithRootView(std::string_view text, Rect view, int widthPx, int heightPx);

}  // namespace platform::detail
