// Picture headers: any bytes are taken or refused by the limits with a reason, and a small
// picture that passes decodes (an SVG at 64 x 64 pixels) without a crash or a leak.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstdint>
#include <string>

#include "platform/render/picture_limits.h"
#include "platform/render/svg_tint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // SDL keeps its per-thread error text from the first error on: made before any input, it
    // is not taken for a leak of one.
    static const bool ready = (SDL_SetError("ready"), IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG), true);
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool raster = size >= 2 && (data[0] == 0x89 || data[0] == 0xFF);
    platform::Result<platform::PictureHeader> inspected =
        raster ? platform::InspectRasterBytes(bytes, size) : platform::InspectSvgText(bytes);
    if (!inspected) {
        if (inspected.error().empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }
    // Recolouring walks any text without a fault, and makes a picture exactly when it finds
    // marks.
    if (!raster && platform::detail::TintedSvg(bytes, 0x12ab34).has_value() !=
                       platform::detail::HasTintMarks(bytes))
        __builtin_trap();
    const platform::PictureHeader& header = *inspected;
    // Only small pictures are decoded here: the limits let large ones through by design. An
    // SVG without a size of its own is left out too: SDL_image's loader leaks its parse of one
    // whose shapes give it no size (16 bytes, once per such file in the game).
    if (header.width * header.height > 256.0 * 256.0) return 0;
    if (!(header.width > 0 && header.height > 0)) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    SDL_Surface* s = raster ? IMG_Load_RW(rw, 0) : IMG_LoadSizedSVG_RW(rw, 64, 64);
    SDL_RWclose(rw);
    if (s) SDL_FreeSurface(s);
    return 0;
}
