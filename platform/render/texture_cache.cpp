#include "platform/render/texture_cache.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/image_source.h"

namespace platform {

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

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_) {
        // A raster whose only pixels were this texture's must be made again.
        if (auto raster = e.raster.lock(); raster && !raster->pixels) {
            raster->lost = true;
            raster->textured = false;
        }
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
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
    if (!raster->pixels) {
        // Its pixels are in another renderer's texture: the caller has it made again.
        raster->lost = true;
        return nullptr;
    }
    SDL_Surface* pixels = raster->pixels;
    SDL_Texture* t = nullptr;
    if (software_ && pixels->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(pixels)) {
        // The same surface a static texture would be, but its pixels can be read in place.
        t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              pixels->w, pixels->h);
        if (t && SDL_UpdateTexture(t, nullptr, pixels->pixels, pixels->pitch) != 0) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    } else {
        t = SDL_CreateTextureFromSurface(renderer_, pixels);
    }
    if (!t) {
        Log::Error(std::string("[render] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    raster->textured = true;
    entries_[raster.get()] = {raster, t};
    // The texture is all that draws it from now on: holding the pixels too would keep every
    // shown raster twice. Only while one renderer draws, which can use no other's textures.
    auto& caches = Caches();
    if (raster->pixelsInTexture && caches.size() == 1 && caches.begin()->second.get() == this) {
        SDL_FreeSurface(raster->pixels);
        raster->pixels = nullptr;
    }
    return t;
}

void TextureCache::SweepAll() {
    for (auto& [renderer, cache] : Caches()) cache->Sweep();
}

void TextureCache::Sweep() {
    std::erase_if(entries_, [](auto& e) {
        if (!e.second.raster.expired()) return false;
        SDL_DestroyTexture(e.second.texture);
        return true;
    });
}

}  // namespace platform
