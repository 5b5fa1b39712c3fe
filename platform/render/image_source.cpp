// Image files read and rasterized: a picture's text and nominal size, the job a worker runs to
// make one raster (decoded, converted, trimmed), and the images alive.
#include "platform/render/image_source.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "platform/core/log.h"
#include "platform/render/picture_limits.h"
#include "platform/render/raster_internal.h"
#include "platform/render/svg_tint.h"
#include "platform/render/worker_pool.h"
#include "platform/storage/paths.h"

namespace platform {

std::vector<ImageSource*>& raster_internal::LiveSources() {
    static std::vector<ImageSource*> live;
    return live;
}

using namespace raster_internal;

namespace {

bool EndsWithNoCase(const std::string& s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i])
            return false;
    return true;
}

std::unordered_map<std::string, std::weak_ptr<ImageSource>>& SourceCache() {
    static std::unordered_map<std::string, std::weak_ptr<ImageSource>> cache;
    return cache;
}

// Converts to ARGB8888 (the software renderer's own format, so blits take the fast path) and
// keeps only the non-transparent box of its part keepX, keepY, keepW, keepH (keepW < 0: all).
// Takes ownership of `decoded`. Safe on any thread.
// The rasterizer's RGBA bytes become ARGB words by swapping red and blue in place. SDL's
// converter does the same through its generic per-channel blitter, several times slower, which
// showed in a browser's start-up.
bool SwapRedBlue(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_ABGR8888 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            uint32_t p;
            std::memcpy(&p, row + x * 4, 4);
            p = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            std::memcpy(row + x * 4, &p, 4);
        }
    }
    return true;
}

std::shared_ptr<Raster> MakeRaster(SDL_Surface* decoded, float scale, std::string& error,
                                   int keepX = 0, int keepY = 0, int keepW = -1, int keepH = -1) {
    SDL_Surface* argb = decoded;
    if (decoded->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // In place where the pixel size allows: a zoomed raster is megabytes.
        if (decoded->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(decoded) &&
            (SwapRedBlue(decoded) ||
             SDL_ConvertPixels(decoded->w, decoded->h, decoded->format->format, decoded->pixels,
                               decoded->pitch, SDL_PIXELFORMAT_ARGB8888, decoded->pixels,
                               decoded->pitch) == 0)) {
            argb = SDL_CreateRGBSurfaceWithFormatFrom(decoded->pixels, decoded->w, decoded->h, 32,
                                                      decoded->pitch, SDL_PIXELFORMAT_ARGB8888);
            if (argb) {
                // The new header takes over the pixels, and frees them as they were made.
                argb->flags = (argb->flags & ~SDL_PREALLOC) | (decoded->flags & SDL_SIMD_ALIGNED);
                decoded->flags |= SDL_PREALLOC;
            }
        } else {
            argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
        }
        SDL_FreeSurface(decoded);
    }
    if (!argb) {
        error = std::string("cannot convert its pixels: ") + SDL_GetError();
        return nullptr;
    }
    if (keepW < 0) keepW = argb->w, keepH = argb->h;
    keepX = std::clamp(keepX, 0, argb->w);
    keepY = std::clamp(keepY, 0, argb->h);
    keepW = std::clamp(keepW, 0, argb->w - keepX);
    keepH = std::clamp(keepH, 0, argb->h - keepY);
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    r->fullWidth = r->decodedWidth = argb->w;
    r->fullHeight = r->decodedHeight = argb->h;
    detail::PixelBox box = detail::OpaqueBox(argb, keepX, keepY, keepW, keepH);
    r->trimX = box.x;
    r->trimY = box.y;
    r->width = box.w;
    r->height = box.h;
    if (box.w > 0) {
        if (box.w == argb->w && box.h == argb->h) {
            r->pixels = argb;
            argb = nullptr;
        } else if (!(argb->flags & SDL_PREALLOC)) {
            // The box is moved to the front of the decoded pixels and the rest given back, so
            // making a raster never holds its pixels twice. Each row moves down or stays.
            auto* base = static_cast<uint8_t*>(argb->pixels);
            const size_t row = static_cast<size_t>(box.w) * 4;
            for (int y = 0; y < box.h; ++y)
                std::memmove(base + y * row,
                             base + static_cast<size_t>(y + box.y) * argb->pitch + box.x * 4, row);
            const size_t size = row * static_cast<size_t>(box.h);
            bool simd = (argb->flags & SDL_SIMD_ALIGNED) != 0;
            void* shrunk = simd ? SDL_SIMDRealloc(base, size) : SDL_realloc(base, size);
            if (shrunk) base = static_cast<uint8_t*>(shrunk);  // else the block stays as it was
            SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
                base, box.w, box.h, 32, static_cast<int>(row), SDL_PIXELFORMAT_ARGB8888);
            if (!part) {
                argb->pixels = base;  // freed with it
                SDL_FreeSurface(argb);
                error = std::string("out of memory for its pixels: ") + SDL_GetError();
                return nullptr;
            }
            // The new header owns the pixels and frees them as they were made.
            part->flags = (part->flags & ~SDL_PREALLOC) | (simd ? SDL_SIMD_ALIGNED : 0);
            argb->flags |= SDL_PREALLOC;
            argb->pixels = nullptr;
            r->pixels = part;
        } else {
            SDL_Surface* part =
                SDL_CreateRGBSurfaceWithFormat(0, box.w, box.h, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!part) {
                SDL_FreeSurface(argb);
                error = std::string("out of memory for its pixels: ") + SDL_GetError();
                return nullptr;
            }
            for (int y = 0; y < box.h; ++y)
                std::memcpy(static_cast<uint8_t*>(part->pixels) + y * part->pitch,
                            static_cast<const uint8_t*>(argb->pixels) + (y + box.y) * argb->pitch +
                                box.x * 4,
                            static_cast<size_t>(box.w) * 4);
            r->pixels = part;
        }
    }
    if (argb) SDL_FreeSurface(argb);
    if (r->pixels) {
        r->opaque = true;
        for (int y = 0; y < r->height && r->opaque; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(r->pixels->pixels) + y * r->pixels->pitch);
            for (int x = 0; x < r->width; ++x)
                if ((row[x] >> 24) != 0xff) {
                    r->opaque = false;
                    break;
                }
        }
    }
    return r;
}

}  // namespace

namespace detail {

PixelBox OpaqueBox(SDL_Surface* s) {
    return OpaqueBox(s, 0, 0, s->w, s->h);
}

PixelBox OpaqueBox(SDL_Surface* s, int left, int top, int width, int height) {
    int right = left + width, bottom = top + height;
    int minX = right, maxX = -1, minY = bottom, maxY = -1;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        int first = -1, last = -1;
        for (int x = left; x < right; ++x)
            if (row[x] >> 24) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = right - 1; x >= first; --x)
            if (row[x] >> 24) {
                last = x;
                break;
            }
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    if (maxX < 0) return {};
    return {minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace detail

uint64_t NextRasterSerial() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Raster::~Raster() {
    if (pixels) SDL_FreeSurface(pixels);
}

void ImageSource::Job::Run() {
    int w = key.width, h = key.height;
    std::string cut;
    if (!whole) {
        w = key.x1 - key.decodeX;
        h = key.y1 - key.decodeY;
        // The region may reach past the canvas so that it stays on the lattice; what lies
        // beyond is cropped off below, as the whole raster's edge crops it. The root keeps
        // one user unit a nominal pixel and the rasterizer scales it by w / view width,
        // which is the whole raster's scale exactly: the same arithmetic, shifted.
        cut = key.approx ? detail::WithRootView(*text, view, w, h)
                         : detail::WithRootView(*text, view, static_cast<int>(view.w),
                                                static_cast<int>(view.h));
    }
    const std::string& doc = whole ? *text : cut;
    SDL_RWops* rw = SDL_RWFromConstMem(doc.data(), static_cast<int>(doc.size()));
    SDL_Surface* decoded = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!decoded) {
        error = IMG_GetError();
        if (error.empty()) error = "the rasterizer gave no picture";
    } else if (whole) {
        result = MakeRaster(decoded, scale, error);
    } else {
        int kx = key.x0 - key.decodeX, ky = key.y0 - key.decodeY;
        result = MakeRaster(decoded, scale, error, kx, ky, std::min(key.x1, fullWidth) - key.x0,
                            std::min(key.y1, fullHeight) - key.y0);
        if (result) {
            result->trimX += key.decodeX;
            result->trimY += key.decodeY;
        }
    }
    if (result) {
        result->key = key;
        result->fullWidth = fullWidth;
        result->fullHeight = fullHeight;
    }
    done.store(true, std::memory_order_release);
    gFinishedJobs.fetch_add(1, std::memory_order_relaxed);
}

ImageSource::ImageSource(std::string fullPath, std::string displayPath)
    : fullPath_(std::move(fullPath)), displayPath_(std::move(displayPath)) {
    vector_ = EndsWithNoCase(fullPath_, ".svg");
    if (displayPath_.empty()) displayPath_ = fullPath_;
    LiveSources().push_back(this);
}

ImageSource::~ImageSource() {
    auto& live = LiveSources();
    live.erase(std::find(live.begin(), live.end(), this));
}

std::shared_ptr<ImageSource> ImageSource::Get(const std::string& fullPath,
                                              const std::string& displayPath) {
    auto& cache = SourceCache();
    if (auto it = cache.find(fullPath); it != cache.end())
        if (auto alive = it->second.lock()) return alive;
    auto image = std::make_shared<ImageSource>(fullPath, displayPath);
    cache[fullPath] = image;
    if (cache.size() > 256 && cache.size() % 64 == 0)
        std::erase_if(cache, [](auto& e) { return e.second.expired(); });
    return image;
}

void ImageSource::Fail(const std::string& reason) {
    failed_ = true;
    rasters_.clear();
    jobs_.clear();
    svgText_.reset();
    Log::Error("[render] cannot load image " + displayPath_ + ": " + reason);
}

bool ImageSource::Prepare() {
    if (prepared_) return !failed_;
    prepared_ = true;
    if (!vector_) {
        std::string bytes;
        if (Result<PictureHeader> read = ReadPictureFile(fullPath_, bytes); !read)
            return Fail(read.error()), false;
        SDL_Surface* decoded =
            IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (!decoded) return Fail(IMG_GetError()), false;
        std::string error;
        auto r = MakeRaster(decoded, 1.f, error);
        if (!r) return Fail(error), false;
        natural_ = {static_cast<float>(r->fullWidth), static_cast<float>(r->fullHeight)};
        r->key = {r->fullWidth, r->fullHeight, 0, 0, r->fullWidth, r->fullHeight};
        opaque_ = r->Empty()
                      ? Rect{}
                      : Rect{float(r->trimX), float(r->trimY), float(r->width), float(r->height)};
        Keep(std::move(r));
        return true;
    }
    Result<std::string> file = ReadSvgText();
    if (!file) return Fail(file.error()), false;
    auto text = std::make_shared<std::string>(std::move(file).value());
    if (Result<PictureHeader> svg = InspectSvgText(*text); !svg) return Fail(svg.error()), false;
    // The rasterizer leaks what it parsed from a file that is no SVG at all: check first.
    if (detail::FindSvgRoot(*text) == std::string_view::npos)
        return Fail("not an SVG file (it has no <svg> element)"), false;
    svgText_ = text;
    if (auto size = detail::SvgNominalSize(*text)) {
        natural_ = *size;
        frame_ = detail::CroppableSvgFrame(*text);
        // A gradient's colours are worked out from where each pixel is: a cut moved left or up
        // would shift them by rounding, so such pictures are decoded from the canvas's corner.
        gradients_ = text->find("Gradient") != std::string::npos;
        return true;
    }
    // Sizes in relative units: rasterize at the nominal size once and read it off the result.
    SDL_RWops* rw = SDL_RWFromConstMem(text->data(), static_cast<int>(text->size()));
    SDL_Surface* nominal = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!nominal) return Fail(IMG_GetError()), false;
    natural_ = {static_cast<float>(nominal->w), static_cast<float>(nominal->h)};
    std::string error;
    auto r = MakeRaster(nominal, 1.f, error);
    if (!r) return Fail(error), false;
    r->key = {r->fullWidth, r->fullHeight, 0, 0, r->fullWidth, r->fullHeight};
    Keep(std::move(r));
    return true;
}

Result<std::string> ImageSource::ReadSvgText() const {
    Result<std::string> text = ReadWholeFile(fullPath_, DefaultPictureLimits().maxFileBytes);
    if (text && tint_)
        if (auto tinted = detail::TintedSvg(*text, *tint_)) return std::move(*tinted);
    return text;
}

bool ImageSource::HasTintMarks() {
    if (!hasTintMarks_) hasTintMarks_ = Prepare() && svgText_ && detail::HasTintMarks(*svgText_);
    return *hasTintMarks_;
}

std::shared_ptr<ImageSource> ImageSource::Tinted(const std::shared_ptr<ImageSource>& base,
                                                 uint32_t rgb) {
    if (!base || !base->HasTintMarks()) return base;
    rgb &= 0xffffff;
    // Held, not weakly: a colour chosen again finds its rasters (within the budget). Variants
    // nothing else holds go once there are many.
    static std::map<std::pair<std::string, uint32_t>, std::shared_ptr<ImageSource>> tinted;
    auto key = std::make_pair(base->fullPath_, rgb);
    if (auto it = tinted.find(key); it != tinted.end()) return it->second;
    if (tinted.size() >= 512)
        std::erase_if(tinted, [](auto& e) { return e.second.use_count() == 1; });
    auto image = std::make_shared<ImageSource>(base->fullPath_, base->displayPath_);
    image->tint_ = rgb;
    tinted[key] = image;
    return image;
}

std::optional<Vec2> ImageSource::NaturalSize() {
    if (!Prepare()) return std::nullopt;
    return natural_;
}

std::shared_ptr<ImageSource::Job> ImageSource::StartJob(const RasterKey& asked, bool urgent) {
    for (auto& j : jobs_)
        if (j->key.Covers(asked)) {
            j->wanted = gDrawPass;
            return j;
        }
    auto job = std::make_shared<Job>();
    job->key = asked;
    job->wanted = gDrawPass;
    job->text = svgText_;
    job->scale = ScaleOf(asked);
    job->fullWidth = FullSide(natural_.x, job->scale);
    job->fullHeight = FullSide(natural_.y, job->scale);
    job->whole =
        asked.x0 == 0 && asked.y0 == 0 && asked.x1 >= job->fullWidth && asked.y1 >= job->fullHeight;
    // Never a whole raster past what memory holds: such a key is made of its top-left part.
    if (job->whole && double(job->fullWidth) * job->fullHeight > 4 * kMaxDecodeArea) {
        RasterKey part = asked;
        part.x1 = part.y1 = static_cast<int>(std::sqrt(kMaxDecodeArea));
        part.approx = true;
        job->key = part;
        job->whole = false;
    }
    const RasterKey& key = job->key;
    if (!job->whole) {
        // Whole user units from the lattice; the viewBox is in the root's user units.
        double unitsPerPx = natural_.x / key.width;
        if (key.approx) {
            double s = job->scale;
            job->view = Rect{static_cast<float>(key.decodeX / s - frame_->offset.x),
                             static_cast<float>(key.decodeY / s - frame_->offset.y),
                             static_cast<float>((key.x1 - key.decodeX) / s),
                             static_cast<float>((key.y1 - key.decodeY) / s)};
        } else
            job->view =
                Rect{static_cast<float>(std::lround(key.decodeX * unitsPerPx) - frame_->offset.x),
                     static_cast<float>(std::lround(key.decodeY * unitsPerPx) - frame_->offset.y),
                     static_cast<float>(std::lround((key.x1 - key.decodeX) * unitsPerPx)),
                     static_cast<float>(std::lround((key.y1 - key.decodeY) * unitsPerPx))};
    }
    // What the decoder fills; the trimmed raster is cut out of it in place.
    job->bytes = job->whole ? size_t(key.width) * size_t(key.height) * 4
                            : size_t(key.x1 - key.decodeX) * size_t(key.y1 - key.decodeY) * 4;
    jobs_.push_back(job);
    std::weak_ptr<Job> weak = job;
    static const bool allowed = (WorkerPool::Shared().SetAllowance(MakingAllowance()), true);
    (void)allowed;
    job->task = WorkerPool::Shared().Post(
        [weak] {
            // A job nobody waits for any more is skipped.
            if (auto j = weak.lock()) j->Run();
        },
        urgent, job->bytes);
    return job;
}

std::optional<Rect> ImageSource::OpaqueRect() {
    if (!Prepare()) return std::nullopt;
    if (opaque_) return *opaque_;
    auto r = Pick(KeyFor(1.f), Need::Now).raster;
    if (!r) return std::nullopt;
    opaque_ = r->Empty() ? Rect{}
                         : Rect{r->trimX / r->scale, r->trimY / r->scale, r->width / r->scale,
                                r->height / r->scale};
    return *opaque_;
}

}  // namespace platform
