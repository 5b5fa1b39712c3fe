/*
 * Gives each SDL_Renderer one cache that turns rasters into textures and keeps scaled copies of
 * them. Get finds a raster's texture by the raster's address, or uploads its pixels and may then
 * free them; a raster left with neither pixels nor a texture here is flagged lost so that it can
 * be made again. Stretched keeps a short list of its own, matched by content serial and size.
 * Sweep drops the textures of freed rasters and leaves that list alone. Release has to run while
 * the renderer still exists, because the destructor destroys textures.
 */
#include "platform/render/texture_cache.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "platform/render/image_source.h"

namespace platform {

namespace {
// The map holds its caches through unique_ptr, so a reference from For stays valid while other
// renderers are added, until Release.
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
    for (auto& [key, e] : entries_) {
        // A raster whose only pixels were this texture's must be made again.
        if (auto raster = e.raster.lock(); raster && !raster->pixels) {
            raster->lost = true;
            raster->textured = false;
        }
        if (e.texture) SDL_DestroyTexture(e.texture);
    }
    for (StretchedEntry& e : stretched_) SDL_DestroyTexture(e.texture);
}

SDL_Texture* TextureCache::Stretched(SDL_Texture* source, uint64_t content, int w, int h) {
    constexpr size_t kKept = 24;
    ++stretchUses_;
    // `source` is not part of the match: a copy outlives the texture it was made from, and a hit
    // is returned even when `source` is null.
    for (StretchedEntry& e : stretched_)
        if (e.content == content && e.w == w && e.h == h) {
            e.used = stretchUses_;
            return e.texture;
        }
    if (!source || w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) return nullptr;
    // Drawn aside: the renderer's target, clip and colour come back as they were.
    SDL_Texture* was = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    bool clipped = SDL_RenderIsClipEnabled(renderer_);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
    SDL_BlendMode drawMode;
    SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
    Uint8 mr, mg, mb, ma;
    SDL_GetTextureColorMod(source, &mr, &mg, &mb);
    SDL_GetTextureAlphaMod(source, &ma);
    SDL_BlendMode mode;
    SDL_GetTextureBlendMode(source, &mode);
    bool ok = SDL_SetRenderTarget(renderer_, t) == 0;
    if (ok) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        // Copies colour and alpha as they are. Blending onto the cleared target would apply alpha
        // here and again when the copy is drawn: white at alpha 128 would be stored as grey 128 at
        // alpha 128, and show over black as about 64 instead of 128.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        ok = SDL_RenderCopy(renderer_, source, nullptr, nullptr) == 0;
        SDL_RenderFlush(renderer_);
    }
    SDL_SetTextureColorMod(source, mr, mg, mb);
    SDL_SetTextureAlphaMod(source, ma);
    SDL_SetTextureBlendMode(source, mode);
    SDL_SetRenderTarget(renderer_, was);
    // Set only once the target is back, because changing the target replaces the clip.
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer_, drawMode);
    if (!ok) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Checked before the push, so the list never holds more than 24; the entry with the lowest use
    // count goes.
    if (stretched_.size() >= kKept) {
        auto oldest = std::min_element(stretched_.begin(), stretched_.end(),
                                       [](auto& x, auto& y) { return x.used < y.used; });
        SDL_DestroyTexture(oldest->texture);
        stretched_.erase(oldest);
    }
    stretched_.push_back({content, w, h, t, stretchUses_});
    return t;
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
        // The next sweep waits until the survivors have doubled, so a large live set is not
        // scanned on every new texture: 50 survivors set it to 100, 10 survivors leave it at 64.
        sweepAt_ = std::max<size_t>(64, entries_.size() * 2);
    }
    if (!raster->pixels) {
        // Its pixels are in another renderer's texture: the caller has it made again.
        raster->lost = true;
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, raster->pixels);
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
