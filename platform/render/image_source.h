#pragma once
// Image files (SVG and PNG through SDL2_image) decoded into rasters trimmed to their visible
// part, and the per-renderer cache of textures made from those rasters.
//
// An SVG is rasterized at the exact size it is drawn, so every copy is 1:1; a bitmap is decoded
// once. At a zoom only the part on screen is rasterized, by giving the root a viewBox over that
// part: the cut sits on whole user units that land on whole pixels, so it holds exactly the
// whole raster's pixels there. Every raster is trimmed to the box of its non-transparent pixels
// and remembers where that box sat. Rasters are made by worker threads (worker_pool.h); all of
// them and their textures share one byte budget, the least recently drawn going first.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/svg_cut.h"
#include "platform/render/svg_header.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

// Which raster a draw wants: the whole picture rasterized to fit inside width x height (the
// rasterizer keeps the aspect), and the region of that whole raster to make, in its pixels
// (x1, y1 exclusive). A region short of the whole is a cut: only what shows on screen.
struct RasterKey {
    int width = 0, height = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Where decoding starts, up and left of the region when the region's top or left edge
    // crosses the picture: the rasterizer steps its edges down and across from where they
    // start, so a cut through them would move them by its rounding.
    int decodeX = 0, decodeY = 0;
    // A cut off the exact lattice (a tiny canvas far zoomed in, whose lattice is coarse): the
    // same pixels but for rare rounding of an edge's antialiasing.
    bool approx = false;
    bool operator==(const RasterKey&) const = default;
    bool Covers(const RasterKey& o) const {
        return width == o.width && height == o.height && x0 <= o.x0 && y0 <= o.y0 && x1 >= o.x1 &&
               y1 >= o.y1;
    }
};

// A number no other raster of the process has: what a drawing call shows, told apart from a
// raster made later at the same address.
uint64_t NextRasterSerial();

// One decoded picture at one scale, cut to a region and trimmed.
struct Raster {
    Raster() = default;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    ~Raster();

    // The trimmed part, ARGB8888; null when fully transparent, and for an image's raster once
    // its texture holds the pixels (see TextureCache::Get).
    mutable SDL_Surface* pixels = nullptr;
    const uint64_t serial = NextRasterSerial();
    float scale = 1;                    // raster pixels per source pixel
    int fullWidth = 0, fullHeight = 0;  // the whole raster at this scale
    int trimX = 0, trimY = 0;           // top-left of the trimmed part in it (y down)
    int width = 0, height = 0;          // the trimmed part
    // What the decoder filled to make it: the whole raster or the key's region; zero when
    // nothing was decoded (an image known to be empty).
    int decodedWidth = 0, decodedHeight = 0;
    RasterKey key;                  // what it was made for
    mutable bool textured = false;  // a texture was made of it
    bool opaque = false;  // every pixel of the trimmed part fully opaque: copied, not blended
    // An image's raster lets its texture hold the only copy of its pixels; one whose pixels
    // went that way and whose texture is gone (its renderer closed) is lost: made again.
    mutable bool pixelsInTexture = false;
    mutable bool lost = false;

    // Nothing to draw: fully transparent.
    bool Empty() const { return width <= 0 || height <= 0; }
    // What it holds now: its pixels, its texture's, or both.
    size_t Bytes() const {
        size_t one = size_t(width) * size_t(height) * 4;
        return (pixels ? one : 0) + (textured ? one : 0);
    }
};

// The best raster an image has for a key now.
struct RasterPick {
    std::shared_ptr<const Raster> raster;  // null while it has none (or cannot be decoded)
    bool sharp = false;                    // made for the key: a copy of it is 1:1
};

// One image file, shared by every sprite made from it.
class ImageSource {
  public:
    // The shared image of a file, by full path; nothing is read until it is needed.
    // `displayPath` (content-relative, as a scene names it) is what log lines show.
    static std::shared_ptr<ImageSource> Get(const std::string& fullPath,
                                            const std::string& displayPath);

    // The same picture with its regions marked class "tint" filled in `rgb` (0xRRGGBB): one
    // image per file and colour, kept while the program runs, so switching back and forth
    // between colours reads and rasterizes nothing again. `base` itself when it is no SVG or
    // marks nothing.
    static std::shared_ptr<ImageSource> Tinted(const std::shared_ptr<ImageSource>& base,
                                               uint32_t rgb);
    // Whether the picture is an SVG with regions marked class "tint".
    bool HasTintMarks();

    const std::string& Path() const { return displayPath_; }
    const std::string& FullPath() const { return fullPath_; }
    bool IsVector() const { return vector_; }

    // The source size in pixels (an SVG's nominal size); none when the file cannot be read.
    std::optional<Vec2> NaturalSize();
    // The non-transparent part in source pixels (top-left origin, y down), from the raster at
    // the nominal size; an empty rect for a fully transparent image; none when undecodable.
    std::optional<Rect> OpaqueRect();
    bool Failed() const { return failed_; }

    // The whole raster for drawing at about `scale` target pixels per source pixel. A picture
    // that can be cut gets a size within a fraction of a percent of that whose cuts are exact.
    RasterKey KeyFor(float scale);
    // The whole raster fitting a box of exactly w x h pixels (icons, panels).
    RasterKey KeyForBox(int width, int height);
    // Target pixels per source pixel of a key's raster, as the rasterizer works it out.
    float ScaleOf(const RasterKey& key) const;
    // Narrows a key to the part of its whole raster inside x0..x1, y0..y1 (its pixels): the
    // region is widened to the nearest cut that keeps the rasterizer's coordinates exact, and
    // left whole when the picture cannot be cut or the part is most of it.
    void Cut(RasterKey& key, int x0, int y0, int x1, int y1);

    enum class Need {
        Look,     // only what is kept
        Ahead,    // the same for a view to come: after what frames show now
        Prepare,  // start making the sharp raster on a worker when it is missing
        Now,      // wait for the sharp raster
    };
    RasterPick Pick(const RasterKey& key, Need need);
    // For a picture with no raster at all: a small whole raster, made now, to stand in while
    // the sharp one for `key` is made on a worker (a frame never draws nothing).
    void MakeStandIn(const RasterKey& key);
    // The same for several pictures at once, made side by side.
    static void MakeStandIns(const std::vector<std::pair<ImageSource*, RasterKey>>& wants);
    // The sharp whole raster for `scale`, made now (tests, hit shapes, tools), with its pixels,
    // which stay with it. None when the file cannot be decoded: that logs one error naming the
    // file, once.
    std::shared_ptr<const Raster> RasterFor(float scale);
    // The rasters kept now, oldest first.
    std::vector<std::shared_ptr<const Raster>> Rasters() const;
    // Whether a raster of this image is being made.
    bool Busy() const { return !jobs_.empty(); }

    // The renderer brackets each frame's drawing with these: the frame's rasters are never
    // evicted, and at its end the least recently drawn go until all fit the budget (small
    // ones, icons, after the larger ones while they hold no more than a share of it).
    static void BeginDrawPass();
    static void EndDrawPass();
    // One budget in bytes for every kept raster and the textures made of them.
    static void SetBudget(size_t bytes);
    static size_t Budget();
    // Bytes of rasters and their textures kept now, with the renderer's composed pictures.
    static size_t KeptBytes();
    // What kept rasters and pictures may hold: the budget less the share of rasters being made.
    static size_t KeptAllowance();
    // Bytes the renderer holds in pictures composed of rasters (glide frames draw them).
    static void SetComposedBytes(size_t bytes);
    // Of those, `bytes` the budget may give up as it gives up a raster last drawn in the
    // draw pass `lastUse`, by calling `drop` (which sets the composed bytes anew). 0: none.
    static void SetDroppableComposed(size_t bytes, uint64_t lastUse, std::function<void()> drop);
    // The draw pass now (BeginDrawPass counts them).
    static uint64_t DrawPass();
    // Counts finished rasterizing jobs, so the renderer can tell that a sharp raster arrived.
    static uint64_t FinishedJobs();
    // Whether any image has a raster being made.
    static bool AnyBusy();

    ImageSource(std::string fullPath, std::string displayPath);
    ~ImageSource();

    struct Job;  // a raster being made on a worker

  private:
    struct Slot {
        std::shared_ptr<const Raster> raster;
        uint64_t lastUse = 0;  // the draw pass that last drew or prepared it
    };
    bool Prepare();
    // The SVG's text as it is rasterized: the file's, recoloured for a tinted image.
    Result<std::string> ReadSvgText() const;
    void Fail(const std::string& reason);
    void Collect();
    std::shared_ptr<Job> StartJob(const RasterKey& key, bool urgent);
    std::shared_ptr<Job> StartStandIn(const RasterKey& key);
    void Keep(std::shared_ptr<Raster> r);
    bool Exact() const;
    static void EnforceBudget();

    std::string fullPath_, displayPath_;
    bool vector_ = false;
    bool prepared_ = false;
    bool failed_ = false;
    std::optional<uint32_t> tint_;      // the colour of a tinted image
    std::optional<bool> hasTintMarks_;  // known once asked
    std::shared_ptr<const std::string> svgText_;
    Vec2 natural_{};
    std::optional<detail::SvgFrame> frame_;  // set when a part of the SVG can be rasterized alone
    std::optional<Rect> opaque_;             // nominal pixels
    bool gradients_ = false;                 // it paints with gradients
    std::vector<Slot> rasters_;
    std::vector<std::shared_ptr<Job>> jobs_;
};

namespace detail {
// Which pixels of an ARGB8888 surface are not fully transparent: x, y, w, h (w = 0 if none).
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};
PixelBox OpaqueBox(SDL_Surface* argb);
// The same within the part x, y, width, height of it (the box is in the surface's pixels).
PixelBox OpaqueBox(SDL_Surface* argb, int x, int y, int width, int height);
}  // namespace detail

}  // namespace platform

// Textures of rasters: what draws them.
#include "platform/render/texture_cache.h"
