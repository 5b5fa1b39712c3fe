/*
 * Finds the size a picture states for itself, without decoding it, and cuts textured quads to a
 * target. ReadPictureFile loads the file and looks at its first bytes: PNG and JPEG go to
 * InspectRasterBytes, everything else to InspectSvgText, and both hold the size they find to the
 * limits in CheckSize. A refusal travels back as a failed Result with its reason. The drawing half
 * stands apart: FarOutside tells a caller when a quad needs ClipQuad, which turns it into
 * triangles.
 */
#include "platform/render/picture_limits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/from_chars.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

// A JPEG's size is in a frame header after the tables; this much of the file holds it in any
// ordinary file (a larger thumbnail or comment before it is reported as no size found).
constexpr size_t kRasterHeadBytes = 256 * 1024;

struct Size {
    double w = 0, h = 0;
};

Result<> CheckSize(double w, double h, const PictureLimits& limits) {
    // An infinite size prints as "inf", and snprintf cuts a very long number to the 31 characters
    // that fit.
    auto text = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", v);
        return std::string(b);
    };
    // Written as !(w > 0) rather than w <= 0 so that a NaN is refused too.
    if (!(w > 0) || !(h > 0))
        return Fail("its size " + text(w) + " x " + text(h) + " is not a picture's");
    // Both limits are inclusive: by the defaults 16384 x 4096 is exactly 67108864 pixels and
    // passes, while 16384 x 4097 does not. The product is taken in double, so it cannot overflow
    // an integer.
    if (w > limits.maxSide || h > limits.maxSide || w * h > double(limits.maxPixels))
        return Fail("it is " + text(w) + " x " + text(h) + " pixels, past the limit of " +
                    std::to_string(limits.maxSide) + " a side and " +
                    std::to_string(limits.maxPixels) + " in all");
    return Ok();
}

uint32_t Big32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The caller has already matched the 8-byte signature. After it come a 4-byte chunk length, the
// name IHDR at 12, the width at 16 and the height at 20, hence the minimum of 24 bytes.
Result<Size> PngSize(std::string_view b) {
    static const unsigned char kIhdr[] = {'I', 'H', 'D', 'R'};
    auto u = reinterpret_cast<const unsigned char*>(b.data());
    if (b.size() < 24 || std::memcmp(u + 12, kIhdr, 4) != 0)
        return Fail("its PNG header is broken or cut short");
    uint32_t width = Big32(u + 16), height = Big32(u + 20);
    // PNG allows at most 2^31 - 1 a side. A zero passes here and is refused later by CheckSize.
    if (width > 0x7fffffff || height > 0x7fffffff)
        return Fail("its PNG header gives an impossible size");
    return Size{double(width), double(height)};
}

// Walks the segments from one marker to the next until a frame header gives the size. Running out
// of bytes at any point leads to the failure at the end, so a cut-off header is never read past
// its end.
Result<Size> JpegSize(std::string_view b) {
    auto u = reinterpret_cast<const unsigned char*>(b.data());
    // Skips the FF D8 that InspectRasterBytes has matched.
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (u[i] != 0xFF) return Fail("its JPEG header is broken");
        unsigned char m = u[i + 1];
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        i += 2;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
        if (m == 0xD9 || m == 0xDA) break;                    // the end, or the image data
        if (i + 2 > b.size()) break;
        // The length counts its own two bytes but not the marker. For FF E0 00 10 it is 16, and
        // adding 16 to i, which stands on the 00, lands on the next marker; a length below 2 could
        // not even cover itself.
        size_t length = size_t(u[i]) << 8 | u[i + 1];
        if (length < 2) return Fail("its JPEG header is broken");
        // C4, C8 and CC lie in the range of the frame markers but are not frames, so their bytes
        // must not be read as a size.
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            // From i: two bytes of length, one of sample precision, two of height, two of width.
            // Height comes first in the file, so the two are swapped to fill Size.
            if (i + 7 > b.size()) break;
            return Size{double(size_t(u[i + 5]) << 8 | u[i + 6]),
                        double(size_t(u[i + 3]) << 8 | u[i + 4])};
        }
        // This may step past the end of `b`; the loop condition then stops the walk.
        i += length;
    }
    return Fail("its JPEG header gives no size before the image data");
}

// White space as XML has it (no vertical tab or form feed, unlike text.h's IsSpace).
bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every <svg> tag, from "<svg" to its closing '>' (quotes respected), outside comments,
// processing instructions and declarations. The rasterizer takes the size of any of them, a
// nested one too, so each is held to the limits.
std::vector<std::string_view> SvgTags(std::string_view t) {
    // The views point into `t`, so they are good only as long as the caller's text is.
    std::vector<std::string_view> tags;
    size_t at = 0;
    while ((at = t.find('<', at)) != std::string_view::npos) {
        std::string_view rest = t.substr(at);
        // Moves `at` just past the next `end`. When there is none it moves to the end of the text,
        // which stops the scan.
        auto skipTo = [&](std::string_view end) {
            size_t e = t.find(end, at + 1);
            at = e == std::string_view::npos ? t.size() : e + end.size();
        };
        // Comments and CDATA must be tested before the plain "<!" case, which would match them too
        // and end them at the first '>'.
        if (rest.starts_with("<!--")) {
            skipTo("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipTo("]]>");
        } else if (rest.starts_with("<?")) {
            skipTo("?>");
        } else if (rest.starts_with("<!")) {
            // A declaration with a bracketed part can hold '>' inside it, so it is skipped to
            // "]>". When no '[' is found, bracket is npos, the largest value, and the plain '>' is
            // used.
            size_t close = t.find('>', at), bracket = t.find('[', at);
            skipTo(bracket < close ? "]>" : ">");
        } else if (rest.starts_with("<svg") && rest.size() > 4 &&
                   (IsXmlSpace(rest[4]) || rest[4] == '>' || rest[4] == '/')) {
            // Holds the quote character that is open, or 0, so a '>' inside an attribute value
            // does not end the tag and a ' inside "..." does not close it.
            char quote = 0;
            size_t i = 4;
            for (; i < rest.size(); ++i) {
                char c = rest[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (i == rest.size()) break;  // cut short: no whole tag
            tags.push_back(rest.substr(0, i + 1));
            // Continues right after this opening tag, not after its element, which is how nested
            // <svg> tags are found.
            at += i + 1;
        } else {
            ++at;
        }
    }
    return tags;
}

// Returns the value between the quotes, as a view into `tag`; an absent attribute and an empty
// value both come back empty. In <svg stroke-width="2" width="10"> a search for width first hits
// the tail of stroke-width, rejects it because '-' is not white space, and then returns 10.
std::string_view Attribute(std::string_view tag, std::string_view name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        bool starts = at > 0 && IsXmlSpace(tag[at - 1]);
        size_t i = at + name.size();
        // Moved on before the tests below, so that each `continue` searches further instead of
        // finding the same match again.
        at = i;
        if (!starts) continue;
        while (i < tag.size() && IsXmlSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && IsXmlSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return {};
        return tag.substr(i + 1, end - i - 1);
    }
    return {};
}

// Absent covers an empty or blank value as well. Absolute has been converted to pixels, Relative
// carries its bare number, and Broken is anything that is not a number with a known unit.
enum class Length { Absent, Absolute, Relative, Broken };

// A length in pixels: a number with an absolute unit (px when none), as the rasterizer reads it.
Length ReadLength(std::string_view v, double& px) {
    while (!v.empty() && IsXmlSpace(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsXmlSpace(v.back())) v.remove_suffix(1);
    if (v.empty()) return Length::Absent;
    double n = 0;
    auto [end, ec] = FloatFromChars(v.data(), v.data() + v.size(), n);
    // A number out of range counts as infinitely large, so it ends as a size past the limits and
    // not as a malformed length.
    if (ec == std::errc::result_out_of_range) return px = HUGE_VAL, Length::Absolute;
    if (ec != std::errc()) return Length::Broken;
    std::string_view unit(end, static_cast<size_t>(v.data() + v.size() - end));
    // Factors to pixels at 96 to the inch: 72pt gives 72 * 96 / 72 = 96, the same as 1in or
    // 25.4mm.
    static const std::pair<std::string_view, double> kUnits[] = {
        {"", 1},           {"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
        {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    for (auto& [name, factor] : kUnits)
        if (unit == name) return px = n * factor, Length::Absolute;
    // The number is not a pixel size here; it is passed on so that the caller can refuse a
    // negative one.
    if (unit == "%" || unit == "em" || unit == "ex") return px = n, Length::Relative;
    return Length::Broken;
}

// Counts runs of digits, with dots joining a run: "M10-20.5" holds 2. It is an estimate of work,
// not a parse, so "1e5" counts as 2 and digits in names or colours count as well. It stops at
// stopAfter + 1, which is enough for the caller to see that the limit is passed.
size_t CountNumbers(std::string_view t, size_t stopAfter) {
    size_t count = 0;
    bool inNumber = false;
    for (char c : t) {
        bool digit = c >= '0' && c <= '9';
        if (digit && !inNumber && ++count > stopAfter) return count;
        inNumber = digit || (inNumber && c == '.');
    }
    return count;
}

}  // namespace

// One shared object made from the member defaults on first use; the reference stays good for the
// rest of the program.
const PictureLimits& DefaultPictureLimits() {
    static const PictureLimits limits;
    return limits;
}

// Checks each <svg> tag in turn, then the amount of numbers in the whole text. The first failure
// ends the inspection.
Result<PictureHeader> InspectSvgText(std::string_view text, const PictureLimits& limits) {
    if (text.size() > limits.maxFileBytes)
        return Fail("it is " + std::to_string(text.size()) + " bytes, past the limit of " +
                    std::to_string(limits.maxFileBytes));
    // The rasterizer reads the text as a C string: a NUL would hide the rest of it from it.
    if (text.find('\0') != std::string_view::npos) return Fail("it holds a NUL byte");
    std::vector<std::string_view> tags = SvgTags(text);
    if (tags.empty()) return Fail("not an SVG file (it has no <svg> element)");
    // The size reported is that of the first tag; later tags are only checked.
    double size[2] = {};
    for (size_t t = 0; t < tags.size(); ++t) {
        std::string_view tag = tags[t];
        double w = 0, h = 0;
        Length lw = ReadLength(Attribute(tag, "width"), w),
               lh = ReadLength(Attribute(tag, "height"), h);
        if (lw == Length::Broken || lh == Length::Broken)
            return Fail("its width or height is not a length");
        if ((lw != Length::Absent && w < 0) || (lh != Length::Absent && h < 0))
            return Fail("its width or height is negative");
        double view[4] = {};
        int viewNumbers = 0;
        std::string_view box = Attribute(tag, "viewBox");
        // Between the numbers, as the rasterizer reads them: a space, a tab, a comma or a '%'
        // first, then any white space.
        for (const char *p = box.data(), *end = p + box.size(); viewNumbers < 4 && p < end;) {
            // A separator is required between numbers but not before the first. "0 0 24,24" fills
            // all four values; anything unreadable stops the loop early, and the viewBox is then
            // treated as missing.
            if (viewNumbers > 0) {
                if (*p != ' ' && *p != '\t' && *p != ',' && *p != '%') break;
                while (p < end && (*p == ' ' || *p == '\t' || *p == ',' || *p == '%')) ++p;
            }
            while (p < end && IsXmlSpace(*p)) ++p;
            auto [q, ec] = FloatFromChars(p, end, view[viewNumbers]);
            if (ec == std::errc::result_out_of_range)
                view[viewNumbers] = HUGE_VAL;
            else if (ec != std::errc())
                break;
            p = q;
            ++viewNumbers;
        }
        if (viewNumbers == 4 && (view[2] < 0 || view[3] < 0))
            return Fail("its viewBox has a negative size");
        // As the rasterizer does: a missing, zero or relative length falls back to the viewBox.
        auto pick = [&](Length l, double v, double fromView) {
            // With width="100%" and viewBox="0 0 24 12" the width is relative, so it becomes 24.
            // With no full viewBox it becomes 0.
            return l == Length::Absolute && v > 0 ? v : viewNumbers == 4 ? fromView : 0;
        };
        // If only one side ends up as 0, as with width="100" and neither height nor viewBox,
        // CheckSize refuses it; only 0 for both is let through.
        w = pick(lw, w, view[2]);
        h = pick(lh, h, view[3]);
        // No size of its own at all: the rasterizer's default applies and is small.
        if (!(w == 0 && h == 0))
            if (Result<> checked = CheckSize(w, h, limits); !checked)
                return std::move(checked).TakeFailure();
        if (t == 0) size[0] = w, size[1] = h;
    }
    if (size_t n = CountNumbers(text, limits.maxSvgNumbers); n > limits.maxSvgNumbers)
        return Fail("it holds more than " + std::to_string(limits.maxSvgNumbers) +
                    " numbers, past what is rasterized in reasonable time");
    return PictureHeader{PictureHeader::Kind::Svg, size[0], size[1]};
}

Result<PictureHeader> InspectRasterBytes(std::string_view bytes, size_t fileSize,
                                         const PictureLimits& limits) {
    // Uses the size of the whole file, since `bytes` may be just its beginning.
    if (fileSize > limits.maxFileBytes)
        return Fail("it is " + std::to_string(fileSize) + " bytes, past the limit of " +
                    std::to_string(limits.maxFileBytes));
    PictureHeader::Kind kind = PictureHeader::Kind::Png;
    // Starts out as a failure, so bytes that match neither signature need no branch of their own.
    Result<Size> size = Fail("not a PNG, JPEG or SVG file");
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        kind = PictureHeader::Kind::Png;
        size = PngSize(bytes);
    } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
               static_cast<unsigned char>(bytes[1]) == 0xD8) {
        kind = PictureHeader::Kind::Jpeg;
        size = JpegSize(bytes);
    }
    if (!size) return std::move(size).TakeFailure();
    if (Result<> checked = CheckSize(size->w, size->h, limits); !checked)
        return std::move(checked).TakeFailure();
    return PictureHeader{kind, size->w, size->h};
}

// Reads the file just as ReadPictureFile does, then drops the bytes.
Result<PictureHeader> InspectPictureFile(const std::string& path, const PictureLimits& limits) {
    std::string head;
    return ReadPictureFile(path, head, limits);
}

Result<PictureHeader> ReadPictureFile(const std::string& path, std::string& head,
                                      const PictureLimits& limits) {
    // Regular files only (never waited on), and never more than a picture may be.
    Result<std::string> file = ReadWholeFile(path, limits.maxFileBytes);
    if (!file) return std::move(file).TakeFailure();
    // From here `head` holds the whole file, even if the inspection below refuses it; a failed
    // read leaves it untouched.
    head = std::move(file).value();
    const size_t size = head.size();
    std::string_view start(head.data(), std::min(size, kRasterHeadBytes));
    // Looser than the test in InspectRasterBytes on purpose of routing: a file that begins like a
    // PNG but has a damaged signature is refused there and not tried as SVG text.
    bool raster = (start.size() >= 8 && std::memcmp(start.data(), "\x89PNG", 4) == 0) ||
                  (start.size() >= 2 && static_cast<unsigned char>(start[0]) == 0xFF &&
                   static_cast<unsigned char>(start[1]) == 0xD8);
    if (raster) return InspectRasterBytes(start, size, limits);
    // An SVG is inspected whole, because its tags and numbers can stand anywhere in the text.
    return InspectSvgText(head, limits);
}

// One corner is enough to answer true. For a target 1920 wide, x may run from -8192 to 10112.
bool FarOutside(const SDL_FPoint corners[4], int targetW, int targetH) {
    // Well inside SDL's 16.16 fixed point and int ranges, and far beyond any real zoom's need
    // for an exact copy.
    const float guard = 8192;
    for (int i = 0; i < 4; ++i) {
        float x = corners[i].x, y = corners[i].y;
        // Tested first because every comparison with a NaN is false, so the range test would let
        // it through.
        if (!std::isfinite(x) || !std::isfinite(y)) return true;
        if (x < -guard || y < -guard || x > targetW + guard || y > targetH + guard) return true;
    }
    return false;
}

// Cuts the quad by the four edges of the target in turn, each cut working on the polygon the last
// one left, then splits the result into triangles. The corners must follow the outline, since
// neighbours in the array are taken as edges.
void ClipQuad(const SDL_Vertex quad[4], int targetW, int targetH, std::vector<SDL_Vertex>& out) {
    out.clear();
    struct V {
        double x, y, u, v;
    };
    std::vector<V> poly, next;
    for (int i = 0; i < 4; ++i) {
        const SDL_Vertex& q = quad[i];
        // `out` is already empty here, so a quad with a corner that is not finite draws nothing.
        if (!std::isfinite(q.position.x) || !std::isfinite(q.position.y)) return;
        poly.push_back({q.position.x, q.position.y, q.tex_coord.x, q.tex_coord.y});
    }
    // One half-plane at a time: keep what is inside, add the crossing points.
    auto cut = [&](auto inside, auto cross) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const V& a = poly[i];
            const V& b = poly[(i + 1) % poly.size()];
            // A point exactly on the edge counts as inside.
            bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
            if (ia != ib) {
                // The fraction of the way from a to b where the edge is crossed. At the left edge
                // a.x = -10 and b.x = 30 give -10 / -40 = 0.25, so the new x is 0 and u moves a
                // quarter of the way too. One end is inside and the other outside, so the divisor
                // is not zero.
                double t = cross(a, b);
                next.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t,
                                a.v + (b.v - a.v) * t});
            }
        }
        poly.swap(next);
    };
    const double W = targetW, H = targetH;
    cut([](const V& p) { return p.x >= 0; },
        [](const V& a, const V& b) { return a.x / (a.x - b.x); });
    cut([&](const V& p) { return p.x <= W; },
        [&](const V& a, const V& b) { return (W - a.x) / (b.x - a.x); });
    cut([](const V& p) { return p.y >= 0; },
        [](const V& a, const V& b) { return a.y / (a.y - b.y); });
    cut([&](const V& p) { return p.y <= H; },
        [&](const V& a, const V& b) { return (H - a.y) / (b.y - a.y); });
    // A polygon cut away entirely, or down to a point or an edge, has no area to draw.
    if (poly.size() < 3) return;
    // The first corner's colour is used for the whole quad; the other three are ignored.
    const SDL_Color color = quad[0].color;
    auto vertex = [&](const V& p) {
        return SDL_Vertex{{static_cast<float>(p.x), static_cast<float>(p.y)},
                          color,
                          {static_cast<float>(p.u), static_cast<float>(p.v)}};
    };
    // A fan around the first point: 5 points give 3 triangles, written out as 9 vertices because
    // no index list goes with them.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        out.push_back(vertex(poly[0]));
        out.push_back(vertex(poly[i]));
        out.push_back(vertex(poly[i + 1]));
    }
}

}  // namespace platform
