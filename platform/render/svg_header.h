#pragma once
// An SVG's root element read as SDL_image's rasterizer reads it: its tags and attributes, the
// picture's nominal size, and whether a part of it can be rasterized alone.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform::detail {

// How the root element maps user units onto nominal pixels, the way SDL_image's rasterizer
// works it out: pixel = (user + offset) * scale, per axis.
struct SvgFrame {
    Vec2 size;  // nominal pixels
    Vec2 scale{1, 1};
    Vec2 offset{};
};

struct XmlAttr {
    std::string_view name, value;
    size_t begin = 0, end = 0;  // the whole name="value" in the text
};

struct XmlTag {
    std::string_view name;
    std::vector<XmlAttr> attrs;
    bool closing = false, selfClosing = false;
    size_t end = 0;  // just past the '>'

    const XmlAttr* Find(std::string_view n) const {
        for (const XmlAttr& a : attrs)
            if (a.name == n) return &a;
        return nullptr;
    }
};

// The tag that opens at text[at] == '<'; none when it is cut off or a value is not quoted.
std::optional<XmlTag> ReadTag(std::string_view text, size_t at);
// Where the first <svg element at or after `from` starts; npos if there is none. Comments and
// declarations end at their first '>', as the rasterizer's parser ends them.
size_t FindSvgRoot(std::string_view text, size_t from = 0);
// An SVG's nominal size as SDL_image sees it: every <svg> element's width, height and viewBox
// in turn override the ones before, nested ones too; none when those need more than plain
// lengths to work out.
std::optional<Vec2> SvgNominalSize(std::string_view text);
// The frame of an SVG of which a part can be rasterized alone by giving the root a new
// viewBox; none when that could change more than the visible region: sizes in relative units,
// a preserveAspectRatio that matters, a nested <svg>, or lengths that are percentages of the
// viewport (they would follow the new viewBox).
std::optional<SvgFrame> CroppableSvgFrame(std::string_view text);

}  // namespace platform::detail
