/*
 * Copies a scaled picture into a target buffer on the CPU, one nearest source pixel per target
 * pixel. The picture's span, the clip and the target's bounds are intersected first, so the pixel
 * loops need no bounds checks of their own. A table then gives the source column for each target
 * column, and the rows are written top to bottom, either replaced or blended.
 */
#include "platform/render/soft_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The first target pixel whose centre maps at or past source edge `edge` (in target pixels).
long FirstCentreAtOrPast(double edge) {
    // Edge 2.5 gives pixel 2, whose centre is exactly 2.5; edge 2.6 gives pixel 3. Used for both
    // ends of a span it makes the span half-open, so pictures sharing an edge neither overlap nor
    // leave a gap.
    return static_cast<long>(std::ceil(std::clamp(edge - 0.5, -1e15, 1e15)));
}

}  // namespace

void DrawScaled(const PixelView& source, const PixelView& target, const ScaledCopy& copy) {
    // Written as !(k > 0) so that a NaN scale is refused too.
    if (!source.pixels || !target.pixels || source.width <= 0 || source.height <= 0 ||
        !(copy.k > 0) || !std::isfinite(copy.k) || !std::isfinite(copy.x0) ||
        !std::isfinite(copy.y0))
        return;
    const double k = copy.k;
    const long cx0 = std::max(0, copy.clipX), cy0 = std::max(0, copy.clipY);
    const long cx1 = std::min<long>(target.width, long(copy.clipX) + copy.clipW);
    const long cy1 = std::min<long>(target.height, long(copy.clipY) + copy.clipH);
    long dx0 = std::max(cx0, FirstCentreAtOrPast(copy.x0));
    long dx1 = std::min(cx1, FirstCentreAtOrPast(copy.x0 + source.width * k));
    long dy0 = std::max(cy0, FirstCentreAtOrPast(copy.y0));
    long dy1 = std::min(cy1, FirstCentreAtOrPast(copy.y0 + source.height * k));
    if (dx1 <= dx0 || dy1 <= dy0) return;

    // One source column per target column of the covered span, worked out once.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(dx1 - dx0));
    for (long x = dx0; x < dx1; ++x) {
        // With x0 = 10 and k = 2, target pixel 13 gives (13.5 - 10) / 2 = 1.75, so source column
        // 1. The clamp keeps rounding at the span's ends from indexing outside the row.
        double s = std::floor((x + 0.5 - copy.x0) / k);
        columns[x - dx0] = static_cast<int>(std::clamp(s, 0.0, double(source.width - 1)));
    }
    const uint32_t mr = copy.r, mg = copy.g, mb = copy.b, ma = copy.a;
    const bool modColour = mr != 255 || mg != 255 || mb != 255;
    const bool modAlpha = ma != 255;
    const int* col = columns.data();
    const long n = dx1 - dx0;
    int lastRow = -1;
    for (long y = dy0; y < dy1; ++y) {
        int sy = static_cast<int>(
            std::clamp(std::floor((y + 0.5 - copy.y0) / k), 0.0, double(source.height - 1)));
        const uint32_t* src = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const unsigned char*>(source.pixels) + size_t(sy) * source.pitch);
        uint32_t* dst =
            reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(target.pixels) +
                                        size_t(y) * target.pitch) +
            dx0;
        // A row taking the same source row as the one above, copied without blending, is
        // the same pixels again.
        if (!copy.blend && sy == lastRow) {
            // lastRow starts at -1, so the row above was written by this same call. Blended rows
            // cannot be reused, as they also depend on what the target held.
            const uint32_t* above = dst - target.pitch / 4;
            std::copy(above, above + n, dst);
            continue;
        }
        lastRow = sy;
        if (!copy.blend) {
            for (long i = 0; i < n; ++i) {
                uint32_t p = src[col[i]];
                if (modColour) {
                    uint32_t r = ((p >> 16) & 0xff) * mr / 255, g = ((p >> 8) & 0xff) * mg / 255,
                             b = (p & 0xff) * mb / 255;
                    p = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
                }
                dst[i] = p;
            }
            continue;
        }
        for (long i = 0; i < n; ++i) {
            uint32_t p = src[col[i]];
            uint32_t sa = p >> 24;
            if (modAlpha) sa = sa * ma / 255;
            if (sa == 0) continue;
            uint32_t sr = (p >> 16) & 0xff, sg = (p >> 8) & 0xff, sb = p & 0xff;
            if (modColour) sr = sr * mr / 255, sg = sg * mg / 255, sb = sb * mb / 255;
            if (sa == 255) {
                dst[i] = 0xff000000u | (sr << 16) | (sg << 8) | sb;
                continue;
            }
            // Divisions round down: 200 at alpha 128 over 100 gives 100 + 49 = 149. The first part
            // is at most sa and the second at most 255 - sa, so no channel carries into its
            // neighbour.
            sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
            uint32_t d = dst[i], inv = 255 - sa;
            uint32_t dr = sr + inv * ((d >> 16) & 0xff) / 255;
            uint32_t dg = sg + inv * ((d >> 8) & 0xff) / 255;
            uint32_t db = sb + inv * (d & 0xff) / 255;
            uint32_t da = sa + inv * (d >> 24) / 255;
            dst[i] = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
    }
}

}  // namespace platform
