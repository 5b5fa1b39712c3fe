#include "platform/render/svg_header.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "platform/core/from_chars.h"
#include "platform/core/text.h"

namespace platform {

namespace detail {

std::optional<XmlTag> ReadTag(std::string_view text, size_t at) {
    XmlTag tag;
    size_t i = at + 1;
    if (i < text.size() && text[i] == '/') tag.closing = true, ++i;
    size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    tag.name = text.substr(nameStart, i - nameStart);
    while (i < text.size() && text[i] != '>') {
        if (IsSpace(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '/') {
            tag.selfClosing = true;
            ++i;
            continue;
        }
        tag.selfClosing = false;
        XmlAttr a;
        a.begin = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' && text[i] != '/' &&
               !IsSpace(text[i]))
            ++i;
        a.name = text.substr(a.begin, i - a.begin);
        size_t j = i;
        while (j < text.size() && IsSpace(text[j])) ++j;
        if (j >= text.size() || text[j] != '=') continue;  // a bare name carries no value
        ++j;
        while (j < text.size() && IsSpace(text[j])) ++j;
        if (j >= text.size() || (text[j] != '"' && text[j] != '\'')) return std::nullopt;
        char quote = text[j++];
        size_t valueEnd = text.find(quote, j);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        a.value = text.substr(j, valueEnd - j);
        a.end = i = valueEnd + 1;
        tag.attrs.push_back(a);
    }
    if (i >= text.size()) return std::nullopt;
    tag.end = i + 1;
    return tag;
}

}  // namespace detail

namespace {

using detail::ReadTag;
using detail::XmlAttr;
using detail::XmlTag;

std::optional<float> ParseLength(std::string_view v) {
    v = Trimmed(v);
    float number = 0;
    auto [end, ec] = FloatFromChars(v.data(), v.data() + v.size(), number);
    if (ec != std::errc()) return std::nullopt;
    std::string_view unit(end, v.data() + v.size() - end);
    // The units SDL_image's rasterizer converts at 96 dots an inch; the rest (%, em) depend on
    // context, and the caller falls back to a real rasterization.
    constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f},    {"px", 1.f},          {"pt", 96.f / 72.f},
        {"pc", 16.f}, {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
        {"in", 96.f}};
    for (auto& [name, factor] : kUnits)
        if (unit == name) return number * factor;
    return std::nullopt;
}

// The root element with the attributes that size it, read as SDL_image's rasterizer reads them.
struct SvgRoot {
    XmlTag tag;
    std::optional<float> width, height;  // none when absent or not a plain length
    bool widthGiven = false, heightGiven = false;
    int viewNumbers = 0;  // how many numbers the viewBox held; 4 when it is usable
    float view[4] = {};
};

std::optional<SvgRoot> ReadSvgRoot(std::string_view text) {
    size_t at = detail::FindSvgRoot(text);
    if (at == std::string_view::npos) return std::nullopt;
    auto tag = ReadTag(text, at);
    if (!tag) return std::nullopt;
    SvgRoot root;
    for (const XmlAttr& a : tag->attrs) {
        if (a.name == "width") {
            root.widthGiven = true;
            root.width = ParseLength(a.value);
        } else if (a.name == "height") {
            root.heightGiven = true;
            root.height = ParseLength(a.value);
        } else if (a.name == "viewBox") {
            root.viewNumbers = 0;
            const char* p = a.value.data();
            const char* end = p + a.value.size();
            while (root.viewNumbers < 4 && p < end) {
                while (p < end && (IsSpace(*p) || *p == ',')) ++p;
                auto [q, ec] = FloatFromChars(p, end, root.view[root.viewNumbers]);
                if (ec != std::errc()) break;
                p = q;
                ++root.viewNumbers;
            }
        }
    }
    root.tag = std::move(*tag);
    return root;
}

std::optional<Vec2> NominalSizeOf(const SvgRoot& root) {
    // A length it cannot read: let the rasterizer decide.
    if ((root.widthGiven && !root.width) || (root.heightGiven && !root.height)) return std::nullopt;
    // A zero or missing length falls back to the view box, as the rasterizer does.
    bool view = root.viewNumbers == 4;
    float w = root.width && *root.width > 0 ? *root.width : view ? root.view[2] : 0;
    float h = root.height && *root.height > 0 ? *root.height : view ? root.view[3] : 0;
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    return Vec2{w, h};
}

// Properties whose percentages are of something other than the viewport.
bool PercentIsLocal(std::string_view property) {
    for (std::string_view p :
         {"offset", "opacity", "fill-opacity", "stroke-opacity", "stop-opacity"})
        if (property == p) return true;
    return false;
}

// Whether an attribute holds a percentage the rasterizer takes of the viewBox (lengths,
// positions, user-space gradient ends). `boxRelative`: a gradient in object-bounding-box units,
// whose percentages are of the shape it fills.
bool PercentOfViewport(const XmlAttr& a, bool boxRelative) {
    if (a.value.find('%') == std::string_view::npos) return false;
    if (boxRelative || PercentIsLocal(a.name)) return false;
    if (a.name != "style") return true;
    std::string_view rest = a.value;
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view decl = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
        size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        if (decl.substr(colon + 1).find('%') != std::string_view::npos &&
            !PercentIsLocal(Trimmed(decl.substr(0, colon))))
            return true;
    }
    return false;
}

// Whether the document after its root tag would draw differently under a new root viewBox in
// more than the visible region. Comments and declarations end at the first '>', as the
// rasterizer's parser ends them.
bool ViewSensitive(std::string_view text, size_t from) {
    bool inStyle = false;
    size_t at = from;
    while (true) {
        size_t open = text.find('<', at);
        std::string_view content =
            text.substr(at, open == std::string_view::npos ? open : open - at);
        if (inStyle && content.find('%') != std::string_view::npos) return true;
        if (open == std::string_view::npos) return false;
        if (open + 1 < text.size() && (text[open + 1] == '!' || text[open + 1] == '?')) {
            size_t close = text.find('>', open);
            if (close == std::string_view::npos) return false;
            if (inStyle && text.substr(open, close - open).find('%') != std::string_view::npos)
                return true;
            at = close + 1;
            continue;
        }
        auto tag = ReadTag(text, open);
        if (!tag) return true;  // unreadable here: rasterize the whole document as it is
        at = tag->end;
        if (tag->closing) {
            if (tag->name == "style") inStyle = false;
            continue;
        }
        // A nested <svg> sets the viewBox again, over the one the crop writes.
        if (tag->name == "svg") return true;
        if (tag->name == "style" && !tag->selfClosing) inStyle = true;
        bool linear = tag->name == "linearGradient", radial = tag->name == "radialGradient";
        const XmlAttr* units = tag->Find("gradientUnits");
        bool userSpace = (linear || radial) && units && units->value != "objectBoundingBox";
        if (userSpace) {
            // A missing end defaults to a percentage of the viewport.
            static constexpr std::string_view kLinear[] = {"x1", "y1", "x2", "y2"};
            static constexpr std::string_view kRadial[] = {"cx", "cy", "r"};
            for (std::string_view n : linear ? std::span<const std::string_view>(kLinear)
                                             : std::span<const std::string_view>(kRadial))
                if (!tag->Find(n)) return true;
        }
        for (const XmlAttr& a : tag->attrs)
            if (PercentOfViewport(a, (linear || radial) && !userSpace)) return true;
    }
}

}  // namespace

namespace detail {

size_t FindSvgRoot(std::string_view text, size_t from) {
    size_t at = from;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return at;
        // Comments and declarations end at their first '>' for the rasterizer, "-->" or not:
        // an <svg> after such a '>' is an element to it, so it is one here too.
        if (at + 1 < text.size() && (text[at + 1] == '!' || text[at + 1] == '?')) {
            at = text.find('>', at);
            if (at == std::string_view::npos) return at;
            continue;
        }
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (text.substr(at, 4) == "<svg" && (IsSpace(next) || next == '>' || next == '/'))
            return at;
        ++at;
    }
}

std::optional<Vec2> SvgNominalSize(std::string_view text) {
    auto root = ReadSvgRoot(text);
    if (!root) return std::nullopt;
    // Every later <svg> element sets the picture's size again for the rasterizer.
    for (size_t at = FindSvgRoot(text, root->tag.end); at != std::string_view::npos;
         at = FindSvgRoot(text, at + 4)) {
        auto nested = ReadSvgRoot(text.substr(at));
        if (!nested) return std::nullopt;
        if (nested->widthGiven) root->widthGiven = true, root->width = nested->width;
        if (nested->heightGiven) root->heightGiven = true, root->height = nested->height;
        if (nested->viewNumbers) {
            root->viewNumbers = nested->viewNumbers;
            std::copy(std::begin(nested->view), std::end(nested->view), root->view);
        }
    }
    return NominalSizeOf(*root);
}

std::optional<SvgFrame> CroppableSvgFrame(std::string_view text) {
    auto root = ReadSvgRoot(text);
    if (!root) return std::nullopt;
    auto size = NominalSizeOf(*root);
    if (!size) return std::nullopt;
    // A negative length or a partial viewBox: the rasterizer's reading is not worth guessing.
    if ((root->width && *root->width < 0) || (root->height && *root->height < 0))
        return std::nullopt;
    SvgFrame frame;
    frame.size = *size;
    if (root->viewNumbers == 4) {
        if (!(root->view[2] > 0) || !(root->view[3] > 0)) return std::nullopt;
        frame.scale = {size->x / root->view[2], size->y / root->view[3]};
        frame.offset = {-root->view[0], -root->view[1]};
    } else if (root->viewNumbers != 0) {
        return std::nullopt;
    }
    // The rasterizer stretches by default; where preserveAspectRatio is set and the aspects
    // differ, its alignment rules stray from browsers' in ways not worth copying.
    if (root->tag.Find("preserveAspectRatio") &&
        std::fabs(frame.scale.x - frame.scale.y) > 1e-5f * std::max(frame.scale.x, frame.scale.y))
        return std::nullopt;
    for (const XmlAttr& a : root->tag.attrs) {
        bool sizing = a.name == "width" || a.name == "height" || a.name == "viewBox" ||
                      a.name == "preserveAspectRatio";
        if (!sizing && PercentOfViewport(a, false)) return std::nullopt;
    }
    if (ViewSensitive(text, root->tag.end)) return std::nullopt;
    return frame;
}

}  // namespace detail

}  // namespace platform
