#include "platform/render/image_source.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/storage/paths.h"

namespace platform {

namespace {

// A needed size this much above a raster's gets a new raster; this much below, a smaller one.
constexpr float kGrowLimit = 1.25f;
constexpr float kShrinkLimit = 2.0f;
constexpr size_t kMaxRastersPerImage = 4;
// The longest raster side; a sprite zoomed beyond it is drawn scaled up.
constexpr float kMaxRasterSide = 4096;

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
// keeps only the non-transparent box. Takes ownership of `decoded`.
std::shared_ptr<Raster> MakeRaster(SDL_Surface* decoded, float scale, std::string& error) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        error = std::string("cannot convert its pixels: ") + SDL_GetError();
        return nullptr;
    }
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    r->fullWidth = argb->w;
    r->fullHeight = argb->h;
    detail::PixelBox box = detail::OpaqueBox(argb);
    r->trimX = box.x;
    r->trimY = box.y;
    r->width = box.w;
    r->height = box.h;
    if (box.w > 0) {
        if (box.w == argb->w && box.h == argb->h) {
            r->pixels = argb;
            argb = nullptr;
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
    return r;
}

std::optional<float> ParseLength(std::string_view v) {
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    float number = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
    if (ec != std::errc()) return std::nullopt;
    std::string_view unit(end, v.data() + v.size() - end);
    // The units SDL_image's rasterizer converts at 96 dots an inch; the rest (%, em) depend on
    // context, and the caller falls back to a real rasterization.
    constexpr std::pair<std::string_view, float> kUnits[] = {
        {"", 1.f},    {"px", 1.f},          {"pt", 96.f / 72.f},
        {"pc", 16.f}, {"mm", 96.f / 25.4f}, {"cm", 96.f / 2.54f},
        {"in", 96.f}};
    for (auto& [name, factor] : kUnits)
        if (unit == name) return number * factor;
    return std::nullopt;
}

}  // namespace

namespace detail {

size_t FindSvgRoot(std::string_view text) {
    size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return at;
        if (text.substr(at, 4) == "<!--") {
            at = text.find("-->", at);
            if (at == std::string_view::npos) return at;
            continue;
        }
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (text.substr(at, 4) == "<svg" &&
            (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/'))
            return at;
        ++at;
    }
}

std::optional<Vec2> SvgNominalSize(std::string_view text) {
    size_t at = FindSvgRoot(text);
    if (at == std::string_view::npos) return std::nullopt;
    std::optional<float> width, height, viewW, viewH;
    bool widthGiven = false, heightGiven = false;
    size_t i = at + 4;
    while (i < text.size() && text[i] != '>') {
        while (i < text.size() &&
               (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '/'))
            ++i;
        size_t nameStart = i;
        while (i < text.size() && text[i] != '=' && text[i] != '>' &&
               !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        std::string_view name = text.substr(nameStart, i - nameStart);
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] != '=') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return std::nullopt;
        char quote = text[i++];
        size_t valueEnd = text.find(quote, i);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        std::string_view value = text.substr(i, valueEnd - i);
        i = valueEnd + 1;
        if (name == "width") {
            widthGiven = true;
            width = ParseLength(value);
        } else if (name == "height") {
            heightGiven = true;
            height = ParseLength(value);
        } else if (name == "viewBox") {
            float v[4];
            int n = 0;
            const char* p = value.data();
            const char* end = value.data() + value.size();
            while (n < 4 && p < end) {
                while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
                auto [q, ec] = std::from_chars(p, end, v[n]);
                if (ec != std::errc()) break;
                p = q;
                ++n;
            }
            if (n == 4) viewW = v[2], viewH = v[3];
        }
    }
    // A length it cannot read: let the rasterizer decide.
    if ((widthGiven && !width) || (heightGiven && !height)) return std::nullopt;
    // A zero or missing length falls back to the view box, as the rasterizer does.
    float w = width && *width > 0 ? *width : viewW.value_or(0);
    float h = height && *height > 0 ? *height : viewH.value_or(0);
    if (!(w > 0) || !(h > 0)) return std::nullopt;
    return Vec2{w, h};
}

PixelBox OpaqueBox(SDL_Surface* s) {
    int minX = s->w, maxX = -1, minY = s->h, maxY = -1;
    for (int y = 0; y < s->h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        int first = -1, last = -1;
        for (int x = 0; x < s->w; ++x)
            if (row[x] >> 24) {
                first = x;
                break;
            }
        if (first < 0) continue;
        for (int x = s->w - 1; x >= first; --x)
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

Raster::~Raster() {
    if (pixels) SDL_FreeSurface(pixels);
}

ImageSource::ImageSource(std::string fullPath, std::string displayPath)
    : fullPath_(std::move(fullPath)), displayPath_(std::move(displayPath)) {
    vector_ = EndsWithNoCase(fullPath_, ".svg");
    if (displayPath_.empty()) displayPath_ = fullPath_;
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
    svgText_.clear();
    Log::Error("[render] cannot load image " + displayPath_ + ": " + reason);
}

bool ImageSource::Prepare() {
    if (prepared_) return !failed_;
    prepared_ = true;
    if (!vector_) {
        SDL_Surface* decoded = IMG_Load(fullPath_.c_str());
        if (!decoded) return Fail(IMG_GetError()), false;
        std::string error;
        auto r = MakeRaster(decoded, 1.f, error);
        if (!r) return Fail(error), false;
        natural_ = {static_cast<float>(r->fullWidth), static_cast<float>(r->fullHeight)};
        Keep(std::move(r));
        return true;
    }
    std::string readError;
    if (!ReadWholeFile(fullPath_, svgText_, &readError)) return Fail(readError), false;
    // The rasterizer leaks what it parsed from a file that is no SVG at all: check first.
    if (detail::FindSvgRoot(svgText_) == std::string_view::npos)
        return Fail("not an SVG file (it has no <svg> element)"), false;
    if (auto size = detail::SvgNominalSize(svgText_)) {
        natural_ = *size;
        return true;
    }
    // Sizes in relative units: rasterize at the nominal size once and read it off the result.
    SDL_RWops* rw = SDL_RWFromConstMem(svgText_.data(), static_cast<int>(svgText_.size()));
    SDL_Surface* nominal = rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!nominal) return Fail(IMG_GetError()), false;
    natural_ = {static_cast<float>(nominal->w), static_cast<float>(nominal->h)};
    std::string error;
    auto r = MakeRaster(nominal, 1.f, error);
    if (!r) return Fail(error), false;
    Keep(std::move(r));
    return true;
}

std::optional<Vec2> ImageSource::NaturalSize() {
    if (!Prepare()) return std::nullopt;
    return natural_;
}

std::shared_ptr<const Raster> ImageSource::Keep(std::shared_ptr<const Raster> r) {
    if (rasters_.size() >= kMaxRastersPerImage) {
        auto oldest = std::min_element(rasters_.begin(), rasters_.end(),
                                       [](auto& a, auto& b) { return a.lastUse < b.lastUse; });
        rasters_.erase(oldest);
    }
    rasters_.push_back({r, ++useClock_});
    return r;
}

std::shared_ptr<const Raster> ImageSource::Rasterize(float scale) {
    int w = std::max(1, static_cast<int>(std::lround(natural_.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(natural_.y * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(svgText_.data(), static_cast<int>(svgText_.size()));
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!s) return Fail(IMG_GetError()), nullptr;
    // The rasterizer fits the picture inside w x h keeping its aspect: the smaller factor rules.
    float actual = std::min(w / natural_.x, h / natural_.y);
    std::string error;
    auto r = MakeRaster(s, actual, error);
    if (!r) return Fail(error), nullptr;
    return Keep(std::move(r));
}

std::shared_ptr<const Raster> ImageSource::RasterFor(float scale) {
    if (!Prepare()) return nullptr;
    ++useClock_;
    if (!vector_) {
        rasters_.front().lastUse = useClock_;
        return rasters_.front().raster;
    }
    float longest = std::max(natural_.x, natural_.y);
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    scale = std::clamp(scale, 1.f / longest, kMaxRasterSide / longest);
    // Prefer the smallest raster at least as big as needed (and not far too big); else a
    // slightly small one; else make a new one for exactly this size.
    Slot* up = nullptr;
    Slot* down = nullptr;
    for (auto& slot : rasters_) {
        float r = slot.raster->scale;
        if (r >= scale * 0.999f && r <= scale * kShrinkLimit) {
            if (!up || r < up->raster->scale) up = &slot;
        } else if (r < scale && r * kGrowLimit >= scale) {
            if (!down || r > down->raster->scale) down = &slot;
        }
    }
    if (Slot* hit = up ? up : down) {
        hit->lastUse = useClock_;
        return hit->raster;
    }
    return Rasterize(scale);
}

std::vector<std::shared_ptr<const Raster>> ImageSource::Rasters() const {
    std::vector<std::shared_ptr<const Raster>> out;
    for (auto& slot : rasters_) out.push_back(slot.raster);
    return out;
}

std::optional<Rect> ImageSource::OpaqueRect() {
    if (!Prepare()) return std::nullopt;
    std::shared_ptr<const Raster> r = rasters_.empty() ? Rasterize(1.f) : rasters_.back().raster;
    if (!r) return std::nullopt;
    if (r->Empty()) return Rect{};
    return Rect{r->trimX / r->scale, r->trimY / r->scale, r->width / r->scale,
                r->height / r->scale};
}

// --- textures ------------------------------------------------------------------------------

namespace {
std::unordered_map<SDL_Renderer*, std::unique_ptr<TextureCache>>& Caches() {
    static std::unordered_map<SDL_Renderer*, std::unique_ptr<TextureCache>> caches;
    return caches;
}
}  // namespace

TextureCache& TextureCache::For(SDL_Renderer* renderer) {
    auto& slot = Caches()[renderer];
    if (!slot) slot = std::make_unique<TextureCache>(renderer);
    return *slot;
}

void TextureCache::Release(SDL_Renderer* renderer) {
    Caches().erase(renderer);
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<const Raster>& raster) {
    if (!raster || raster->Empty()) return nullptr;
    auto it = entries_.find(raster.get());
    if (it != entries_.end()) {
        // The same address may belong to a newer raster once the old one is freed.
        if (it->second.raster.lock() == raster) return it->second.texture;
        SDL_DestroyTexture(it->second.texture);
        entries_.erase(it);
    }
    if (entries_.size() >= sweepAt_) {
        Sweep();
        sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, raster->pixels);
    if (!t) {
        Log::Error(std::string("[render] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    entries_[raster.get()] = {raster, t};
    return t;
}

void TextureCache::Sweep() {
    std::erase_if(entries_, [](auto& e) {
        if (!e.second.raster.expired()) return false;
        SDL_DestroyTexture(e.second.texture);
        return true;
    });
}

}  // namespace platform
