/*
 * Recolours the marked parts of an SVG by editing its text, without building a document tree.
 * WalkTags makes one pass, passing marks down to descendants through a stack, and hands opening
 * tags to a visitor. HasTintMarks needs only the count it returns, while TintedSvg's visitor
 * rewrites tinted tags and copies the text between them unchanged. Tag names and attribute values
 * are views into the source text, so that text must outlive the walk.
 */
#include "platform/render/svg_tint.h"

#include <cstdio>
#include <vector>

#include "platform/core/text.h"
#include "platform/render/svg_header.h"

namespace platform::detail {

namespace {

// Compares whole space-separated words: "icon tint" matches, "tinted" does not. Trailing spaces
// yield one empty word, after which nothing is left and the loop ends.
bool ClassHasTint(const XmlTag& tag) {
    const XmlAttr* a = tag.Find("class");
    if (!a) return false;
    std::string_view rest = a->value;
    while (!rest.empty()) {
        size_t i = 0;
        while (i < rest.size() && IsSpace(rest[i])) ++i;
        size_t j = i;
        while (j < rest.size() && !IsSpace(rest[j])) ++j;
        if (rest.substr(i, j - i) == "tint") return true;
        rest.remove_prefix(j);
    }
    return false;
}

// A style attribute's value with every fill declaration but "none" set to `hex`.
std::string TintedStyle(std::string_view style, const std::string& hex) {
    std::string out;
    while (true) {
        size_t semi = style.find(';');
        std::string_view decl = style.substr(0, semi);
        size_t colon = decl.find(':');
        // The property name must match in full, so "fill-opacity" is copied as it is. With
        // #00ff00, "fill:red;stroke:blue" becomes "fill:#00ff00;stroke:blue".
        if (colon != std::string_view::npos && Trimmed(decl.substr(0, colon)) == "fill" &&
            Trimmed(decl.substr(colon + 1)) != "none")
            out += "fill:" + hex;
        else
            out += decl;
        if (semi == std::string_view::npos) break;
        out += ';';
        style.remove_prefix(semi + 1);
    }
    return out;
}

// The tag that starts at text[at] rewritten: its fill attribute replaced (put first, after the
// name) and fills in its style attribute replaced.
std::string TintedTag(std::string_view text, size_t at, const XmlTag& tag, const std::string& hex) {
    const XmlAttr* fill = tag.Find("fill");
    // A shape with fill "none" stays unfilled; a tag with no fill attribute still gets one.
    bool keepNone = fill && Trimmed(fill->value) == "none";
    // Pointer subtraction gives an offset only because the name is a view into this same text.
    size_t nameEnd = static_cast<size_t>(tag.name.data() + tag.name.size() - text.data());
    std::string out(text.substr(at, nameEnd - at));
    if (!keepNone) out += " fill=\"" + hex + "\"";
    size_t copied = nameEnd;
    for (const XmlAttr& a : tag.attrs) {
        if (a.name == "fill" && !keepNone) {
            out += text.substr(copied, a.begin - copied);
            // Skipping the spaces after the old fill too keeps one separator: <path fill="red"
            // d="M0 0"/> becomes <path fill="#00ff00" d="M0 0"/>.
            copied = a.end;
            while (copied < tag.end && IsSpace(text[copied])) ++copied;
        } else if (a.name == "style") {
            size_t valueBegin = static_cast<size_t>(a.value.data() - text.data());
            out += text.substr(copied, valueBegin - copied);
            out += TintedStyle(a.value, hex);
            copied = valueBegin + a.value.size();
        }
    }
    out += text.substr(copied, tag.end - copied);
    return out;
}

// Walks the elements as the rasterizer's parser does (comments and declarations end at their
// first '>'), calling `visit(at, tag, tinted)` for each opening tag; returns the marks seen.
template <class Visit>
int WalkTags(std::string_view text, Visit visit) {
    std::vector<bool> open;  // per open element: whether it lies in a marked region
    int marks = 0;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (i + 1 < text.size() && (text[i + 1] == '!' || text[i + 1] == '?')) {
            size_t end = text.find('>', i);
            if (end == std::string_view::npos) break;
            i = end + 1;
            continue;
        }
        auto tag = ReadTag(text, i);
        if (!tag) {
            ++i;
            continue;
        }
        if (tag->closing) {
            // Closing names are not matched against opening ones; a surplus closing tag on an
            // empty stack is ignored.
            if (!open.empty()) open.pop_back();
        } else {
            bool marked = ClassHasTint(*tag);
            marks += marked;
            bool tinted = marked || (!open.empty() && open.back());
            visit(i, *tag, tinted);
            // A self-closing tag has no closing tag to pop its entry, so it pushes none.
            if (!tag->selfClosing) open.push_back(tinted);
        }
        i = tag->end;
    }
    return marks;
}

}  // namespace

bool HasTintMarks(std::string_view text) {
    if (text.find("tint") == std::string_view::npos) return false;
    return WalkTags(text, [](size_t, const XmlTag&, bool) {}) > 0;
}

std::optional<std::string> TintedSvg(std::string_view text, uint32_t rgb) {
    if (text.find("tint") == std::string_view::npos) return std::nullopt;
    // Room for '#', six digits and the terminator; the mask below keeps the number to six digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
    const std::string colour = hex;
    std::string out;
    out.reserve(text.size() + 256);
    size_t copied = 0;
    int marks = WalkTags(text, [&](size_t at, const XmlTag& tag, bool tinted) {
        if (!tinted) return;
        out += text.substr(copied, at - copied);
        out += TintedTag(text, at, tag, colour);
        copied = tag.end;
    });
    if (marks == 0) return std::nullopt;
    out += text.substr(copied);
    return out;
}

}  // namespace platform::detail
