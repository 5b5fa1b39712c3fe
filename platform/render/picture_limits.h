#pragma once
// Limits on the pictures the renderer takes from files, checked from what a file says about
// itself before anything is decoded: a picture past a limit is refused by name, so a hostile
// or broken file costs a few bytes of reading instead of gigabytes or a stall. And the clipping
// that keeps what a draw hands SDL inside the target, whatever size a sprite is drawn at.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace platform {

struct PictureLimits {
    size_t maxFileBytes = size_t(32) << 20;
    int maxSide = 16384;                       // pixels, at the picture's own size
    int64_t maxPixels = int64_t(8192) * 8192;  // width times height, at its own size
    // Numbers in an SVG (coordinates above all): what the rasterizer works through per raster.
    size_t maxSvgNumbers = 200000;
};

/// The limits the engine uses.
const PictureLimits& DefaultPictureLimits();

struct PictureHeader {
    enum class Kind { Png, Jpeg, Svg } kind = Kind::Png;
    // Pixels at the picture's own size; 0 for an SVG whose size is relative (percentages).
    double width = 0, height = 0;
};

/// Reads what a PNG, JPEG or SVG file says of its size and checks it against `limits`; a
/// failure says what is wrong (not a regular file, too large a file, an unknown or broken
/// header, a size of zero, negative or past the limits, too many SVG numbers).
Result<PictureHeader> InspectPictureFile(const std::string& path,
                                         const PictureLimits& limits = DefaultPictureLimits());

/// InspectPictureFile that keeps what it read in `bytes`, to decode from.
Result<PictureHeader> ReadPictureFile(const std::string& path, std::string& bytes,
                                      const PictureLimits& limits = DefaultPictureLimits());

/// The same checks for an SVG document already read.
Result<PictureHeader> InspectSvgText(std::string_view text,
                                     const PictureLimits& limits = DefaultPictureLimits());

/// The same checks for the first bytes of a PNG or JPEG file of `fileSize` bytes (a JPEG's size
/// may come after other segments: pass the whole file, or enough of it).
Result<PictureHeader> InspectRasterBytes(std::string_view bytes, size_t fileSize,
                                         const PictureLimits& limits = DefaultPictureLimits());

/// Whether a quad's corners lie so far outside a `targetW` x `targetH` target that SDL's integer
/// arithmetic could overflow on them (or are not finite): such a quad goes through ClipQuad.
bool FarOutside(const SDL_FPoint corners[4], int targetW, int targetH);

/// A textured quad (corners in drawing order, each with its texture coordinates) cut to the
/// target: the triangles of what shows, ready for SDL_RenderGeometry without indices; none
/// when nothing shows.
void ClipQuad(const SDL_Vertex quad[4], int targetW, int targetH, std::vector<SDL_Vertex>& out);

}  // namespace platform
