/*
 * Creates sprites and shares them, so that equal path, scale and pivot give one object while it is
 * in use. Scene JSON enters through Load, which checks it, resolves the path and calls FromFile;
 * that looks in the thread's own memory, then in a locked cache, before making a sprite over an
 * ImageSource. The geometry methods turn picture pixels (y down from the top) into units around
 * the pivot (y up). TextureAt and PrepareAt ask the image for a raster fitting a pixel box.
 */
#include "platform/render/sprite.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/render/picture_limits.h"

namespace platform {

namespace {

using SpriteKey = std::tuple<std::string, float, float, float>;

// Hashed: a catalogue's scene asks for a sprite per layer, hundreds of thousands of times, and
// the full paths share long prefixes that an ordered map compares again on every step.
struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
        size_t h = std::hash<std::string>()(std::get<0>(k));
        for (float f : {std::get<1>(k), std::get<2>(k), std::get<3>(k)})
            h = h * 31 + std::hash<float>()(f);
        return h;
    }
};

// Entries are weak, so the cache keeps no sprite alive and a found entry may have expired. The map
// has no lock of its own: FromFile holds one around each use.
std::unordered_map<SpriteKey, std::weak_ptr<Sprite>, SpriteKeyHash>& SpriteCache() {
    static std::unordered_map<SpriteKey, std::weak_ptr<Sprite>, SpriteKeyHash> cache;
    return cache;
}

bool HasImageExtension(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    // A dot in a folder name does no harm: "a.b/c" yields "b/c", which matches no known extension.
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"svg", "png", "jpg", "jpeg", "bmp", "gif", "tga", "webp", "qoi"})
        if (ext == known) return true;
    return false;
}

}  // namespace

SpritePtr Sprite::FromFile(const std::string& fullPath, const std::string& displayPath,
                           float pixelsPerUnit, Vec2 pivot) {
    // The negated test catches NaN as well, which as part of a key would never equal itself and so
    // never be found again.
    if (!(pixelsPerUnit > 0)) pixelsPerUnit = kDefaultPixelsPerUnit;
    SpriteKey key{fullPath, pixelsPerUnit, pivot.x, pivot.y};
    // A large scene's fields are set on several threads: each remembers what it was given, so
    // they seldom meet at the lock. A sprite remembered alive is the one the shared cache holds
    // (its entry is replaced only once expired), so every thread gets the same object.
    thread_local std::unordered_map<SpriteKey, std::weak_ptr<Sprite>, SpriteKeyHash> seen;
    if (auto it = seen.find(key); it != seen.end())
        if (auto alive = it->second.lock()) return alive;
    // Forgetting everything costs only speed: the next request for a live sprite finds it in the
    // shared cache.
    if (seen.size() >= 4096) seen.clear();
    SpritePtr sprite;
    {
        static std::mutex lock;  // the shared cache and the picture cache below it
        std::lock_guard hold(lock);
        auto& cache = SpriteCache();
        if (auto it = cache.find(key); it != cache.end()) sprite = it->second.lock();
        if (!sprite) {
            // Made while the lock is held, so two threads asking for the same new key cannot end
            // up with different objects.
            sprite = std::make_shared<Sprite>(ImageSource::Get(fullPath, displayPath),
                                              pixelsPerUnit, pivot);
            cache[key] = sprite;
            // Expired entries are swept only at sizes such as 320 and 384, not on each insertion.
            // The new entry survives because the local pointer holds it.
            if (cache.size() > 256 && cache.size() % 64 == 0)
                std::erase_if(cache, [](auto& e) { return e.second.expired(); });
        }
    }
    seen[key] = sprite;
    return sprite;
}

// Gives a sprite whose marked parts take the colour `rgb`, its alpha ignored. A null sprite, a
// bitmap or a picture without tint marks comes back as it was, so callers need not test first.
SpritePtr Recoloured(const SpritePtr& sprite, Color rgb) {
    if (!sprite || !sprite->IsVector() || !sprite->Source().HasTintMarks()) return sprite;
    auto channel = [](float c) {
        // Colour (1, 0.5, 0) packs to 0xff8000, as 127.5 rounds to 128. Colours that round alike
        // share one sprite.
        return static_cast<uint32_t>(std::lround(std::clamp(c, 0.f, 1.f) * 255.f));
    };
    uint32_t packed = channel(rgb.r) << 16 | channel(rgb.g) << 8 | channel(rgb.b);
    using Key = std::tuple<std::string, float, float, float, uint32_t>;
    static std::map<Key, SpritePtr> recoloured;
    Key key{sprite->FullPath(), sprite->PixelsPerUnit(), sprite->Pivot().x, sprite->Pivot().y,
            packed};
    if (auto it = recoloured.find(key); it != recoloured.end()) return it->second;
    // This map owns its sprites, so a colour stays ready between uses. A use count of 1 means that
    // only the map holds it; sprites in use stay, even if the map then grows past 512.
    if (recoloured.size() >= 512)
        std::erase_if(recoloured, [](auto& e) { return e.second.use_count() == 1; });
    auto out = std::make_shared<Sprite>(ImageSource::Tinted(sprite->SharedSource(), packed),
                                        sprite->PixelsPerUnit(), sprite->Pivot());
    recoloured[key] = out;
    return out;
}

// Zero when the image cannot tell its size, which makes WorldSize and LocalRect empty too.
Vec2 Sprite::PixelSize() const {
    return image_->NaturalSize().value_or(Vec2{});
}

Vec2 Sprite::WorldSize() const {
    Vec2 pixels = PixelSize();
    return {pixels.x / pixelsPerUnit_, pixels.y / pixelsPerUnit_};
}

Rect Sprite::LocalRect() const {
    Vec2 size = WorldSize();
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::optional<Rect> Sprite::LocalOpaqueRect() const {
    auto natural = image_->NaturalSize();
    auto opaque = image_->OpaqueRect();
    if (!natural || !opaque || opaque->w <= 0) return std::nullopt;
    float ppu = pixelsPerUnit_;
    // For a 100 x 200 picture at 100 pixels per unit, pivot (0.5, 0.5), an opaque rectangle at
    // (10, 20) of 50 x 60 gives left -0.4 and top 0.8, so the result is {-0.4, 0.2, 0.5, 0.6}.
    float left = (opaque->x - pivot_.x * natural->x) / ppu;
    float top = ((1 - pivot_.y) * natural->y - opaque->y) / ppu;
    return Rect{left, top - opaque->h / ppu, opaque->w / ppu, opaque->h / ppu};
}

bool Sprite::Loadable() const {
    return image_->NaturalSize().has_value();
}

Rect TrimmedLocalRect(const Sprite& sprite, const Raster& raster) {
    Vec2 natural = sprite.PixelSize();
    Vec2 pivot = sprite.Pivot();
    float ppu = sprite.PixelsPerUnit();
    // Trim and size are in raster pixels; dividing by the raster's scale brings them to natural
    // pixels before the pivot is applied. At scale 2 a trimX of 40 is 20 natural pixels.
    float left = (raster.trimX / raster.scale - pivot.x * natural.x) / ppu;
    float top = ((1 - pivot.y) * natural.y - raster.trimY / raster.scale) / ppu;
    float w = raster.width / raster.scale / ppu;
    float h = raster.height / raster.scale / ppu;
    return {left, top - h, w, h};
}

void Sprite::PrepareAt(int width, int height) const {
    if (width <= 0 || height <= 0 || !image_->NaturalSize()) return;
    // The key is built as TextureAt builds it, so the raster prepared here is the one it later
    // asks for with the same box.
    image_->Pick(image_->KeyForBox(width, height), ImageSource::Need::Prepare);
}

SpriteTexture Sprite::TextureAt(SDL_Renderer* renderer, int width, int height) const {
    Vec2 natural = PixelSize();
    if (!renderer || width <= 0 || height <= 0 || natural.x <= 0 || natural.y <= 0) return {};
    // Made for the box itself, so that the next redraw finds it again for the same box.
    RasterKey key = image_->KeyForBox(width, height);
    auto raster = image_->Pick(key, ImageSource::Need::Now).raster;
    if (!raster || raster->Empty()) return {};
    SDL_Texture* texture = TextureCache::For(renderer).Get(raster);
    // Its pixels lived only in a closed renderer's texture: made again.
    if (!texture && raster->lost) {
        // One retry only: if this fails as well, the caller gets the empty result below.
        raster = image_->Pick(key, ImageSource::Need::Now).raster;
        texture = raster ? TextureCache::For(renderer).Get(raster) : nullptr;
    }
    if (!texture) return {};
    // Each axis has its own factor, since the box may not have the picture's proportions. The
    // returned rectangle is in box pixels: with a natural width of 100, a box 50 wide and raster
    // scale 0.5, a trimX of 10 lands at 10 / 0.5 * 0.5 = 10.
    float fx = width / natural.x, fy = height / natural.y;
    float rs = raster->scale;
    return {texture,
            Rect{raster->trimX / rs * fx, raster->trimY / rs * fy, raster->width / rs * fx,
                 raster->height / rs * fy},
            raster->width, raster->height, raster->serial};
}

// `out` is assigned only for null or at the very end, so a failed load leaves the earlier sprite
// in place.
Result<> ValueTraits<SpritePtr>::Load(SpritePtr& out, const JsonValue& j, LoadContext& ctx) {
    if (j.IsNull()) return out = nullptr, Ok();
    std::string path;
    float ppu = Sprite::kDefaultPixelsPerUnit;
    Vec2 pivot{0.5f, 0.5f};
    if (j.IsString()) {
        path = j.AsString();
    } else if (j.IsObject()) {
        for (JsonValue value : j) {
            std::string_view key = value.Key();
            if (key == "path") {
                if (!value.IsString()) return Fail("a sprite's \"path\" must be a text");
                path = value.AsString();
            } else if (key == "pixelsPerUnit") {
                if (!value.IsNumber() || !(value.AsDouble() > 0))
                    return Fail("a sprite's \"pixelsPerUnit\" must be a number above 0, got " +
                                JsonShort(value));
                ppu = static_cast<float>(value.AsDouble());
            } else if (key == "pivot") {
                // Fills x and y through a pointer to x, which relies on Vec2 keeping the two
                // floats side by side.
                if (Result<> loaded = LoadFloats(&pivot.x, 2, value); !loaded)
                    return Fail("a sprite's \"pivot\": " + loaded.error());
            } else {
                return Fail("unknown key \"" + std::string(key) +
                            "\" in a sprite (expected \"path\", \"pixelsPerUnit\" and \"pivot\")");
            }
        }
        if (path.empty()) return Fail("a sprite needs a \"path\"");
    } else {
        return Fail(
            "expected a sprite (an image path, or {\"path\": ..., \"pixelsPerUnit\": ..., "
            "\"pivot\": [x, y]}), got " +
            JsonShort(j));
    }
    if (!HasImageExtension(path))
        return Fail("\"" + path + "\" is not an image file (expected .svg or .png)");
    Result<std::string> full = ctx.ResolveAsset(path);
    if (!full) return std::move(full).TakeFailure();
    // The file's header is read only when assets are being inspected; ordinary loads skip that
    // cost.
    if (ctx.InspectingAssets())
        if (Result<PictureHeader> header = InspectPictureFile(*full); !header)
            return Fail("picture \"" + path + "\" cannot be drawn: " + header.error());
    // The resolved path is the cache key, so two spellings of one file share a sprite, which keeps
    // the display path it was first made with.
    out = Sprite::FromFile(*full, path, ppu, pivot);
    return Ok();
}

}  // namespace platform
