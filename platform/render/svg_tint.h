#pragma once
// Recolouring an SVG's marked regions: every element whose class list holds "tint" (and all
// inside a marked group) gets its fill replaced, so outlines and shading drawn outside the
// marks keep their colours.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::detail {

// Whether some element of the SVG is marked class "tint".
bool HasTintMarks(std::string_view text);
// The SVG with the fill of every marked element and of everything inside a marked group set to
// `rgb` (0xRRGGBB); a fill of "none" stays none. None when nothing is marked.
std::optional<std::string> TintedSvg(std::string_view text, uint32_t rgb);

}  // namespace platform::detail
