#pragma once
// A scaled copy of ARGB8888 pixels straight into an ARGB8888 target, for the software
// renderer's stand-ins: SDL's own scaled copy goes through temporaries of the whole destination
// (one when the destination pokes out of the target, two with linear filtering) before it
// blends, which costs more than the blend itself. This one samples the nearest source pixel
// through a column table and blends as SDL's blitters do, writing only the target's pixels
// it covers.
#include <cstdint>

namespace platform {

struct ScaledCopy {
    double x0 = 0, y0 = 0;  // where the source's top-left corner lands, in target pixels
    double k = 1;           // target pixels per source pixel (> 0)
    uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation
    bool blend = true;                           // false: the modulated source replaces the target
    // Only target pixels inside this rectangle change (the whole target by default).
    int clipX = 0, clipY = 0, clipW = 1 << 30, clipH = 1 << 30;
};

struct PixelView {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes per row
    int width = 0, height = 0;
};

// Target pixel (x, y) takes source pixel (floor((x + 0.5 - x0) / k), floor((y + 0.5 - y0) / k))
// where that lies inside the source. Blending: colour and alpha modulated, then
// d = s * sa + d * (255 - sa) / 255 per channel (alpha too), as SDL's blend mode does.
void DrawScaled(const PixelView& source, const PixelView& target, const ScaledCopy& copy);

}  // namespace platform
