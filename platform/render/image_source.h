#pragma once
// Image files (SVG and PNG through SDL2_image) decoded into rasters trimmed to their visible
// part, and the per-renderer cache of textures made from those rasters.
//
// An SVG is rasterized for the size it is drawn at, one raster per size bucket; a bitmap is
// decoded once. Every raster is trimmed to the bounding box of its non-transparent pixels and
// remembers where that box sat, so drawing the trimmed part at its offset gives the same
// picture as the whole image while blending fewer pixels.
//
// Item art is full-canvas SVG of which each file covers a small part, so once the opaque box
// is known from a nominal-size raster, larger rasters decode only that box (plus a margin for
// antialiasing) by rewriting the root's viewBox: a 4x close-up costs the box, not the canvas.
// Files whose root the rewrite could change in other ways are always rasterized whole.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

namespace detail {
// How the root element maps user units onto nominal pixels, the way SDL_image's rasterizer
// works it out: pixel = (user + offset) * scale, per axis.
struct SvgFrame {
    Vec2 size;  // nominal pixels
    Vec2 scale{1, 1};
    Vec2 offset{};
};
}  // namespace detail

// One decoded picture at one scale, trimmed.
struct Raster {
    Raster() = default;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    ~Raster();

    SDL_Surface* pixels = nullptr;      // the trimmed part, ARGB8888; null when fully transparent
    float scale = 1;                    // raster pixels per source pixel
    int fullWidth = 0, fullHeight = 0;  // the untrimmed raster
    int trimX = 0, trimY = 0;           // top-left of the trimmed part in it (y down)
    int width = 0, height = 0;          // the trimmed part
    // What the decoder filled to make it: the whole raster, or only the region around the
    // image's opaque box; zero when nothing was decoded (an image known to be empty).
    int decodedWidth = 0, decodedHeight = 0;

    bool Empty() const { return pixels == nullptr; }
};

// One image file, shared by every sprite made from it.
class ImageSource {
  public:
    // The shared image of a file, by full path; nothing is read until it is needed.
    // `displayPath` (content-relative, as a scene names it) is what log lines show.
    static std::shared_ptr<ImageSource> Get(const std::string& fullPath,
                                            const std::string& displayPath);

    const std::string& Path() const { return displayPath_; }
    const std::string& FullPath() const { return fullPath_; }
    bool IsVector() const { return vector_; }

    // The source size in pixels (an SVG's nominal size); none when the file cannot be read.
    std::optional<Vec2> NaturalSize();
    // A raster that stays sharp drawn at `scale` target pixels per source pixel (an SVG is
    // rasterized for it; a bitmap has one raster). None when the file cannot be decoded: that
    // logs one error naming the file, once.
    std::shared_ptr<const Raster> RasterFor(float scale);
    // The non-transparent part in source pixels (top-left origin, y down); an empty rect for a
    // fully transparent image; none when the file cannot be decoded.
    std::optional<Rect> OpaqueRect();
    bool Failed() const { return failed_; }
    // The rasters kept now (an SVG's size buckets), oldest first.
    std::vector<std::shared_ptr<const Raster>> Rasters() const;

    // While the zoom moves, a raster up to twice the size needed (or a little small) stands
    // in, so a camera glide does not rasterize every frame. Scaled like that, thin lines and
    // outlines come out uneven; so once a size is asked for in two frames running it gets a
    // raster of its own. The renderer counts its frames here, and asks after each whether a
    // stand-in was shown, to draw once more when the zoom has come to rest.
    static void BeginDrawPass();
    static bool TakeSettleRequest();

    ImageSource(std::string fullPath, std::string displayPath);

  private:
    struct Slot {
        std::shared_ptr<const Raster> raster;
        uint64_t lastUse = 0;
        uint64_t lastPass = 0;  // the draw pass that last used it
    };
    struct Request {
        float scale = 0;
        uint64_t pass = 0;    // the last pass that asked for it
        bool steady = false;  // asked for in the pass before that one too
    };
    // Whether `scale` was asked for in the previous pass too; records this request.
    bool SteadyScale(float scale);
    bool Prepare();
    void Fail(const std::string& reason);
    std::shared_ptr<const Raster> Rasterize(float scale);
    std::shared_ptr<const Raster> RasterizeBox(float scale);
    float NominalScale() const;
    float LongestDecodedSide() const;
    std::shared_ptr<const Raster> Keep(std::shared_ptr<const Raster> r);

    std::string fullPath_, displayPath_;
    bool vector_ = false;
    bool prepared_ = false;
    bool failed_ = false;
    std::string svgText_;
    Vec2 natural_{};
    std::optional<detail::SvgFrame> frame_;  // set when a part of the SVG can be rasterized alone
    std::optional<Rect> opaqueBox_;          // nominal pixels, from the first nominal raster
    float boxMargin_ = 0;                    // nominal pixels decoded around it
    std::vector<Slot> rasters_;
    uint64_t useClock_ = 0;
    std::vector<Request> recent_;  // the last few sizes asked for, by pass
};

// Textures made from rasters on one SDL_Renderer, kept while their raster lives.
class TextureCache {
  public:
    // The cache of `renderer`, made on first use. Call Release before destroying the renderer.
    static TextureCache& For(SDL_Renderer* renderer);
    static void Release(SDL_Renderer* renderer);

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The texture of a raster (blended, linear scaling); null for an empty raster.
    SDL_Texture* Get(const std::shared_ptr<const Raster>& raster);
    // Frees textures whose raster is gone.
    void Sweep();
    size_t Size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Raster> raster;
        SDL_Texture* texture = nullptr;
    };
    SDL_Renderer* renderer_;
    std::unordered_map<const Raster*, Entry> entries_;
    size_t sweepAt_ = 64;
};

namespace detail {
// Where the root <svg element starts (comments skipped); npos if there is none.
size_t FindSvgRoot(std::string_view text);
// An SVG's nominal size as SDL_image sees it, read from the root element's width, height and
// viewBox; none when those need more than plain lengths to work out.
std::optional<Vec2> SvgNominalSize(std::string_view text);
// Which pixels of an ARGB8888 surface are not fully transparent: x, y, w, h (w = 0 if none).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};
PixelBox OpaqueBox(SDL_Surface* argb);

// The frame of an SVG of which a part can be rasterized alone by giving the root a new
// viewBox; none when that could change more than the visible region: sizes in relative units,
// a preserveAspectRatio that matters, a nested <svg>, or lengths that are percentages of the
// viewport (they would follow the new viewBox).
std::optional<SvgFrame> CroppableSvgFrame(std::string_view text);
// The document with its root's size and viewBox replaced so that it rasterizes the user-space
// rectangle `view` (top-left origin) onto exactly widthPx x heightPx pixels; empty if the text
// has no readable root element.
std::string WithRootView(std::string_view text, Rect view, int widthPx, int heightPx);
}  // namespace detail

}  // namespace platform
