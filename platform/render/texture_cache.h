#pragma once
// The textures made of rasters on each SDL_Renderer, kept while their raster lives.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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

    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();

    // The texture of a raster (blended, linear scaling); null for an empty raster.
    SDL_Texture* Get(const std::shared_ptr<const Raster>& raster);
    // `source` (showing the raster of serial `content`) stretched once to w x h: a picture
    // drawn at another shape than its raster's is then copied 1:1 on every frame rather than
    // through the software renderer's scaler. The few last used are kept. Null on failure.
    SDL_Texture* Stretched(SDL_Texture* source, uint64_t content, int w, int h);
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
    std::unordered_map<const Raster*, Entry> entries_;
    struct StretchedEntry {
        uint64_t content = 0;
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;
        uint64_t used = 0;
    };
    std::vector<StretchedEntry> stretched_;
    uint64_t stretchUses_ = 0;
    size_t sweepAt_ = 64;
};

}  // namespace platform
