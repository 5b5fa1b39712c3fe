#pragma once
// The textures made of rasters on each SDL_Renderer, kept while their raster lives.
#include <cstddef>
#include <memory>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

struct Raster;

// Textures made from rasters on one SDL_Renderer, kept while their raster lives.
class TextureCache {
  public:
    // The cache of `renderer`, made on first use. Call Release before destroying the renderer.
    static TextureCache& For(SDL_Renderer* renderer);
    static void Release(SDL_Renderer* renderer);

    explicit TextureCache(SDL_Renderer* renderer);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The texture of a raster (blended, linear scaling); null for an empty raster. On a
    // software renderer an ARGB8888 raster's texture is a streaming one, whose pixels (the
    // renderer's own surface, not a copy) the renderer reads to scale stand-ins itself.
    SDL_Texture* Get(const std::shared_ptr<const Raster>& raster);
    bool Software() const { return software_; }
    // Frees textures whose raster is gone.
    void Sweep();
    // The same for every renderer's cache.
    static void SweepAll();
    size_t Size() const { return entries_.size(); }

  private:
    struct Entry {
        std::weak_ptr<const Raster> raster;
        SDL_Texture* texture = nullptr;
    };
    SDL_Renderer* renderer_;
    bool software_ = false;
    std::unordered_map<const Raster*, Entry> entries_;
    size_t sweepAt_ = 64;
};

}  // namespace platform
