// Cutting a picture to the part that shows: the size a zoom asks for, the region on the exact
// lattice, and the document rewritten over it.
#include "platform/render/svg_cut.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/from_chars.h"
#include "platform/render/raster_internal.h"
#include "platform/render/svg_header.h"

namespace platform {

using namespace raster_internal;

namespace detail {

std::string WithRootView(std::string_view text, Rect view, int widthPx, int heightPx) {
    size_t at = FindSvgRoot(text);
    if (at == std::string_view::npos) return {};
    auto tag = ReadTag(text, at);
    if (!tag) return {};
    std::string out(text.substr(0, at));
    out += "<svg";
    for (const XmlAttr& a : tag->attrs) {
        if (a.name == "width" || a.name == "height" || a.name == "viewBox" ||
            a.name == "preserveAspectRatio")
            continue;
        out += ' ';
        out += text.substr(a.begin, a.end - a.begin);
    }
    // to_chars: the same digits whatever the process locale is.
    auto number = [&out](float v) {
        char buf[32];
        auto [end, ec] = platform::FloatToChars(buf, buf + sizeof buf, v);
        out.append(buf, ec == std::errc() ? end : buf);
    };
    out += " width=\"" + std::to_string(widthPx) + "\" height=\"" + std::to_string(heightPx) +
           "\" viewBox=\"";
    number(view.x);
    out += ' ';
    number(view.y);
    out += ' ';
    number(view.w);
    out += ' ';
    number(view.h);
    // The box's aspect is the pixels' aspect up to rounding; "none" keeps that from moving it.
    out += "\" preserveAspectRatio=\"none\"";
    out += tag->selfClosing ? "/>" : ">";
    out += text.substr(tag->end);
    return out;
}

}  // namespace detail

bool ImageSource::Exact() const {
    // Cuts are exact when user units are nominal pixels on a whole-number canvas: then a cut
    // on whole user units that land on whole pixels adds and multiplies nothing the whole
    // raster does not.
    return frame_ && frame_->scale.x == 1 && frame_->scale.y == 1 &&
           frame_->offset.x == std::floor(frame_->offset.x) &&
           frame_->offset.y == std::floor(frame_->offset.y) &&
           natural_.x == std::floor(natural_.x) && natural_.y == std::floor(natural_.y) &&
           natural_.x >= 1 && natural_.y >= 1;
}

float ImageSource::ScaleOf(const RasterKey& key) const {
    if (!vector_) return 1;
    // As the rasterizer works it out: the smaller of the two fits.
    return std::min(static_cast<float>(key.width) / natural_.x,
                    static_cast<float>(key.height) / natural_.y);
}

RasterKey ImageSource::KeyFor(float scale) {
    if (!Prepare()) return {};
    if (!vector_) return rasters_.empty() ? RasterKey{} : rasters_.front().raster->key;
    float longest = std::max(natural_.x, natural_.y);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    scale = std::clamp(scale, 1.f / longest, kMaxCanvasSide / longest);
    int w = std::max(1, static_cast<int>(std::lround(natural_.x * scale)));
    if (Exact()) {
        // Among widths a hair from the asked one, the one whose cut lattice is finest.
        int W = static_cast<int>(natural_.x);
        int spread = static_cast<int>(w * kSizeSlack);
        int best = w;
        long bestStep = w / std::gcd(w, W);
        for (int c = std::max(1, w - spread); c <= w + spread; ++c) {
            long step = c / std::gcd(c, W);
            if (step < bestStep || (step == bestStep && std::abs(c - w) < std::abs(best - w)))
                best = c, bestStep = step;
        }
        w = best;
        // Tall enough that the width decides the scale.
        float s = static_cast<float>(w) / natural_.x;
        int h = std::max(1, static_cast<int>(std::ceil(natural_.y * s)));
        while (static_cast<float>(h) / natural_.y < s) ++h;
        RasterKey key{w, h};
        key.x1 = FullSide(natural_.x, ScaleOf(key));
        key.y1 = FullSide(natural_.y, ScaleOf(key));
        return key;
    }
    int h = std::max(1, static_cast<int>(std::lround(natural_.y * scale)));
    RasterKey key{w, h};
    // A picture that cannot be cut is held to the side limit as a whole.
    float s = ScaleOf(key);
    if (std::max(natural_.x, natural_.y) * s > kMaxRasterSide) {
        float fit = kMaxRasterSide / std::max(natural_.x, natural_.y);
        key.width = std::max(1, static_cast<int>(natural_.x * fit));
        key.height = std::max(1, static_cast<int>(natural_.y * fit));
        s = ScaleOf(key);
    }
    key.x1 = FullSide(natural_.x, s);
    key.y1 = FullSide(natural_.y, s);
    return key;
}

RasterKey ImageSource::KeyForBox(int width, int height) {
    if (!Prepare()) return {};
    if (!vector_) return rasters_.empty() ? RasterKey{} : rasters_.front().raster->key;
    RasterKey key{std::max(1, width), std::max(1, height)};
    float s = ScaleOf(key);
    key.x1 = FullSide(natural_.x, s);
    key.y1 = FullSide(natural_.y, s);
    return key;
}

void ImageSource::Cut(RasterKey& key, int x0, int y0, int x1, int y1) {
    if (!vector_ || !Exact() || key.width <= 0) return;
    int fullW = FullSide(natural_.x, ScaleOf(key)), fullH = FullSide(natural_.y, ScaleOf(key));
    x0 = std::clamp(x0, 0, fullW);
    x1 = std::clamp(x1, 0, fullW);
    y0 = std::clamp(y0, 0, fullH);
    y1 = std::clamp(y1, 0, fullH);
    if (x1 <= x0 || y1 <= y0) {
        // Nothing of it shows: the smallest region, so nothing large is made for it.
        x1 = x0 + 1;
        y1 = y0 + 1;
    }
    // The lattice: user-unit steps of W / gcd(w, W) land on whole pixels, w / gcd(w, W) apart.
    int W = static_cast<int>(natural_.x);
    int g = std::gcd(key.width, W);
    int stepPx = key.width / g;
    // A lattice far coarser than what shows would decode far more than it: cut on pixels.
    bool approx = double(stepPx) * stepPx > kMaxDecodeArea / 16;
    if (approx) stepPx = 1;
    auto down = [stepPx](int v) { return v / stepPx * stepPx; };
    auto up = [stepPx](int v) { return (v + stepPx - 1) / stepPx * stepPx; };
    x0 = down(x0);
    y0 = down(y0);
    x1 = up(x1);
    y1 = up(y1);
    // Decoding starts above and left of the picture's opaque box (as the nominal raster shows
    // it, with two of its pixels spare), or at the canvas's corner while that is not known.
    auto decodeFrom = [&](int& dx, int& dy) {
        dx = dy = 0;
        if (opaque_ && opaque_->w > 0 && !gradients_) {
            float s = ScaleOf(key);
            dx = down(
                std::clamp(static_cast<int>(std::floor((opaque_->x - kBoxMargin) * s)), 0, x0));
            dy = down(
                std::clamp(static_cast<int>(std::floor((opaque_->y - kBoxMargin) * s)), 0, y0));
        }
        return double(x1 - dx) * (y1 - dy);
    };
    int dx, dy;
    // Far zoomed in, the box is worth learning first; and where even it is too far away, the
    // cut goes through the picture (exact but for rare rounding of an edge's antialiasing).
    if (decodeFrom(dx, dy) > kMaxDecodeArea && !opaque_ && !gradients_) {
        OpaqueRect();
        decodeFrom(dx, dy);
    }
    if (approx || double(x1 - dx) * (y1 - dy) > kMaxDecodeArea) dx = x0, dy = y0;
    if (double(std::min(x1, fullW) - dx) * (std::min(y1, fullH) - dy) >=
        kWholeShare * double(fullW) * fullH)
        return;
    key.x0 = x0;
    key.y0 = y0;
    key.x1 = x1;
    key.y1 = y1;
    key.decodeX = dx;
    key.decodeY = dy;
    key.approx = approx;
}

}  // namespace platform
