#pragma once
// Sprites: an image file with pixels per unit and a pivot. Sprites of the same file and
// parameters are one shared object, so game code can compare them; the image is read the first
// time the sprite is drawn or its pixels are asked for.
//
// In a scene file a sprite field is "art/hat.svg" or
//   {"path": "art/hat.svg", "pixelsPerUnit": 100, "pivot": [0.5, 0.5]}
#include <memory>
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/reflect/field_table.h"
#include "platform/render/image_source.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

// A texture for a box of a given size, and where its trimmed part sits in that box (pixels,
// top-left origin). Drawing the texture at `placement` gives the whole image in the box.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;  // null when the image cannot be decoded or is empty
    Rect placement;
    int width = 0, height = 0;  // the texture's pixels: drawn at this size the copy is 1:1
    uint64_t content = 0;       // its raster's serial
};

class Sprite {
  public:
    static constexpr float kDefaultPixelsPerUnit = 100;
    // The shared sprite for a file and parameters. `displayPath` is the content-relative path
    // that log lines and scene tools show. A non-positive pixelsPerUnit reads as the default.
    static SpritePtr FromFile(const std::string& fullPath, const std::string& displayPath = "",
                              float pixelsPerUnit = kDefaultPixelsPerUnit,
                              Vec2 pivot = {0.5f, 0.5f});

    const std::string& Path() const { return image_->Path(); }
    const std::string& FullPath() const { return image_->FullPath(); }
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    Vec2 Pivot() const { return pivot_; }  // normalized, (0, 0) bottom left
    bool IsVector() const { return image_->IsVector(); }

    // The source image's size in pixels (an SVG's nominal size); zero when it cannot be read.
    Vec2 PixelSize() const;
    // The same in world units: pixels / pixelsPerUnit.
    Vec2 WorldSize() const;
    // The whole sprite in local world units around the pivot, y up.
    Rect LocalRect() const;
    // Only its non-transparent part; none when undecodable, or when fully transparent.
    std::optional<Rect> LocalOpaqueRect() const;
    // True once the image decodes; false (after one logged error) when it cannot.
    bool Loadable() const;

    // For UI icons: the image rasterized for a w x h pixel box on `renderer`.
    SpriteTexture TextureAt(SDL_Renderer* renderer, int width, int height) const;
    // Starts making that raster on the worker pool when it is missing.
    void PrepareAt(int width, int height) const;

    ImageSource& Source() const { return *image_; }
    const std::shared_ptr<ImageSource>& SharedSource() const { return image_; }

    Sprite(std::shared_ptr<ImageSource> image, float pixelsPerUnit, Vec2 pivot)
        : image_(std::move(image)), pixelsPerUnit_(pixelsPerUnit), pivot_(pivot) {}

  private:
    std::shared_ptr<ImageSource> image_;
    float pixelsPerUnit_;
    Vec2 pivot_;
};

// The sprite with its picture's regions marked class "tint" filled in `rgb` (alpha ignored):
// the same rect, pivot and pixels per unit, one shared sprite per sprite and colour. The
// sprite itself when its picture is no SVG or marks nothing.
SpritePtr Recoloured(const SpritePtr& sprite, Color rgb);

// Where a raster's trimmed part sits, in the sprite's local world units (y up): what the
// renderer draws and what bounds are measured on.
Rect TrimmedLocalRect(const Sprite& sprite, const Raster& raster);

template <>
struct ValueTraits<SpritePtr> {
    static constexpr ValueKind kind = ValueKind::Other;
    static constexpr OtherKind other = OtherKind::Reference;
    static constexpr bool loadsOnWorker = true;  // Sprite::FromFile locks its cache
    static Result<> Load(SpritePtr& out, const JsonValue& j, LoadContext& ctx);
    static bool IsUnset(const SpritePtr& v) { return !v; }
};

}  // namespace platform
