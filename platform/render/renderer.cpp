#include "platform/render/renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/image_source.h"
#include "platform/render/picture_file.h"
#include "platform/render/picture_limits.h"
#include "platform/render/soft_scale.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/worker_pool.h"
#include "platform/web/web.h"

namespace platform {

namespace {

constexpr int kMaxTargetSide = 16384;
// The time between frames given to making rasters when there are no worker threads.
constexpr double kRasterSliceSeconds = 0.006;
// What the first camera clears to when no camera draws, and the window's bars.
constexpr SDL_Color kBlack{0, 0, 0, 255};

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* s) const {
    SDL_FreeSurface(s);
}

void RegisterRenderComponents() {
    RegisterComponent<Camera>();
    RegisterComponent<SpriteRenderer>();
}

Result<std::unique_ptr<Renderer>> Renderer::Create(Engine& engine, const RendererConfig& config) {
    if (config.width < 1 || config.height < 1 || config.width > kMaxTargetSide ||
        config.height > kMaxTargetSide)
        return Fail("[render] the screen size " + std::to_string(config.width) + "x" +
                    std::to_string(config.height) + " is out of range (1 to " +
                    std::to_string(kMaxTargetSide) + " pixels a side)");
    std::unique_ptr<Renderer> r(new Renderer(engine, config));
    if (Result<> opened = r->Open(); !opened) return std::move(opened).TakeFailure();
    return r;
}

Result<> Renderer::Open() {
    auto fail = [](const char* what) {
        return Fail(std::string("[render] ") + what + ": " + SDL_GetError());
    };
    ScreenMapping& screen = engine_.Screen();
    screen.width = config_.width;
    screen.height = config_.height;
    screen.scale = 1;
    screen.offsetX = screen.offsetY = 0;
    frameWidth_ = config_.width;
    frameHeight_ = config_.height;

    if (config_.headless) {
        // No video subsystem at all: a software renderer over a plain surface.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, frameWidth_, frameHeight_, 32,
                                                  SDL_PIXELFORMAT_ARGB8888);
        if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
        if (!sdl_) return fail("cannot make the offscreen surface");
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start the video system");
        videoStarted_ = true;
        // Otherwise the software renderer's window surface goes through OpenGL under X11.
        if (const char* driver = SDL_GetCurrentVideoDriver();
            driver && std::strcmp(driver, "x11") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Start at the game's size, shrunk to fit the desktop.
        int w = frameWidth_, h = frameHeight_;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            float fit = std::min({1.f, 0.9f * usable.w / w, 0.9f * usable.h / h});
            w = std::max(1, static_cast<int>(w * fit));
            h = std::max(1, static_cast<int>(h * fit));
        }
        // In a browser the window is made for GL at once: SDL's GL renderer would make it
        // again, resizing the canvas (and its drawing buffer) twice more.
        const Uint32 gl = kWebBuild ? SDL_WINDOW_OPENGL : 0;
        window_ =
            SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | gl);
        if (!window_) return fail("cannot open the window");
        // A page takes its icons from its manifest and SDL ignores a window icon there: the
        // picture is not even read.
        if (!kWebBuild && !config_.iconPath.empty()) {
            if (SDL_Surface* icon = IMG_Load(config_.iconPath.c_str())) {
                SDL_SetWindowIcon(window_, icon);
                SDL_FreeSurface(icon);
            } else {
                Log::Warning("[render] cannot load the window icon " + config_.iconPath + ": " +
                             IMG_GetError());
            }
        }
        // A browser draws with WebGL; on the desktop the software renderer keeps pixels exact.
        const Uint32 kind = kWebBuild ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
        sdl_ = SDL_CreateRenderer(window_, -1, kind | SDL_RENDERER_TARGETTEXTURE);
        if (!sdl_) return fail("cannot make the window's renderer");
        if (Result<> made = MakeFrameTarget(); !made) return made;
        UpdateWindowLayout();
    }
    textures_ = &TextureCache::For(sdl_);
    // Tap tests and replays ask where an object's sprite shows.
    engine_.AddScreenRectProvider([](const SceneObject& o) -> std::optional<Rect> {
        for (SpriteRenderer* r : o.GetComponents<SpriteRenderer>())
            if (auto rect = r->ScreenBounds()) return rect;
        return std::nullopt;
    });
    return Ok();
}

Result<> Renderer::MakeFrameTarget() {
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                               frameWidth_, frameHeight_);
    if (!frame_)
        return Fail(std::string("[render] cannot make the frame texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);
    return Ok();
}

Renderer::~Renderer() {
    ImageSource::SetComposedBytes(0);
    if (sdl_) TextureCache::Release(sdl_);
    if (frame_) SDL_DestroyTexture(frame_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (surface_) SDL_FreeSurface(surface_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// --- the frame -----------------------------------------------------------------------------

void Renderer::FollowScreenSize() {
    const ScreenMapping& s = engine_.Screen();
    if (s.width == frameWidth_ && s.height == frameHeight_) return;
    if (s.width < 1 || s.height < 1 || s.width > kMaxTargetSide || s.height > kMaxTargetSide) {
        if (warnedScreenSize_) return;
        warnedScreenSize_ = true;
        Log::Error("[render] the screen size " + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + " is out of range; drawing stays at " +
                   std::to_string(frameWidth_) + "x" + std::to_string(frameHeight_));
        return;
    }
    int oldW = frameWidth_, oldH = frameHeight_;
    frameWidth_ = s.width;
    frameHeight_ = s.height;
    Result<> remade;
    if (window_) {
        remade = MakeFrameTarget();
        outWidth_ = -1;  // the letterbox follows the new aspect
    } else {
        // The software renderer is bound to its surface: both are made again, textures too.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, frameWidth_, frameHeight_, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (sdl) {
            TextureCache::Release(sdl_);
            SDL_DestroyRenderer(sdl_);
            SDL_FreeSurface(surface_);
            surface_ = surface;
            sdl_ = sdl;
            textures_ = &TextureCache::For(sdl_);
        } else {
            if (surface) SDL_FreeSurface(surface);
            remade =
                Fail(std::string("[render] cannot make the offscreen surface: ") + SDL_GetError());
        }
    }
    if (!remade) {
        Log::Error(remade.error());
        frameWidth_ = oldW;
        frameHeight_ = oldH;
        if (window_) (void)MakeFrameTarget();  // back at the old size; the failure is logged
        return;
    }
    haveFrame_ = false;
    lastOpsValid_ = false;
}

ScreenSize ScreenSizeForWindow(int outW, int outH, int configW, int configH, float minAspect,
                               float maxAspect) {
    ScreenSize fixed{configW, configH};
    if (!(minAspect > 0) || !(maxAspect >= minAspect) || outW <= 0 || outH <= 0 || configH <= 0)
        return fixed;
    // The configured shape, give or take a pixel of the window's rounding.
    if (std::abs(static_cast<float>(outW) * configH / outH - configW) <= 1.f * configH / outH)
        return fixed;
    float aspect = std::clamp(static_cast<float>(outW) / outH, minAspect, maxAspect);
    int w = std::max(1, static_cast<int>(std::lround(configH * aspect)));
    return {std::min(w, kMaxTargetSide), configH};
}

void Renderer::UpdateWindowLayout() {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (ow == outWidth_ && oh == outHeight_ && ww == windowWidth_ && wh == windowHeight_) return;
    outWidth_ = ow;
    outHeight_ = oh;
    windowWidth_ = ww;
    windowHeight_ = wh;
    needPresent_ = true;
    if (ow <= 0 || oh <= 0) return;  // minimised
    if (config_.minAspect > 0) {
        // The screen takes the window's shape: the frame is made again at its new size.
        ScreenSize want = ScreenSizeForWindow(ow, oh, config_.width, config_.height,
                                              config_.minAspect, config_.maxAspect);
        ScreenMapping& screen = engine_.Screen();
        screen.width = want.width;
        screen.height = want.height;
        FollowScreenSize();
    }
    float s = std::min(static_cast<float>(ow) / frameWidth_, static_cast<float>(oh) / frameHeight_);
    float lw = std::round(frameWidth_ * s), lh = std::round(frameHeight_ * s);
    letterbox_ = {std::floor((ow - lw) / 2), std::floor((oh - lh) / 2), lw, lh};
    // Mouse positions come in window coordinates, which differ from output pixels on a
    // high-density display.
    float perPixel = static_cast<float>(ww) / static_cast<float>(ow);
    ScreenMapping& screen = engine_.Screen();
    screen.scale = lw / frameWidth_ * perPixel;
    screen.offsetX = letterbox_.x * perPixel;
    screen.offsetY = letterbox_.y * perPixel;
}

void Renderer::Draw(Engine&) {
    FollowScreenSize();
    if (window_) UpdateWindowLayout();
    // A frame that showed stand-ins is drawn again once a sharp raster has arrived; a frame
    // that still wants one asks again the next frame (a size asked twice running is made).
    if (standIns_ && ImageSource::FinishedJobs() != jobsSeen_) redraw_ = true;
    if (standIns_ && !ImageSource::AnyBusy()) redraw_ = true;
    if (!haveFrame_ || redraw_ || engine_.ChangeCount() != drawnChange_) DrawFrame();
    if (window_ && needPresent_) PresentFrame();
}

void Renderer::DrawFrame() {
    // Read first: a change made while drawing is drawn next frame.
    uint64_t change = engine_.ChangeCount();
    SDL_SetRenderTarget(sdl_, frame_);
    ImageSource::BeginDrawPass();
    standIns_ = false;
    composed_ = false;
    jobsSeen_ = ImageSource::FinishedJobs();
    if (!haveFrame_) lastOpsValid_ = false;
    // The frame is the game's own picture: views others draw over it (an ad service's) are
    // added when it is shown, so a capture of the game reads the frame as it is.
    DrawScene({frameWidth_, frameHeight_, 1.f}, true, /*includeOthersViews=*/false,
              /*frame=*/true);
    ImageSource::EndDrawPass();
    drawnChange_ = change;
    haveFrame_ = true;
    redraw_ = false;
    needPresent_ = true;
    ++framesDrawn_;
}

void Renderer::PresentFrame() {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, kBlack.r, kBlack.g, kBlack.b, kBlack.a);
    SDL_RenderClear(sdl_);
    SDL_Rect dst{static_cast<int>(letterbox_.x), static_cast<int>(letterbox_.y),
                 static_cast<int>(letterbox_.w), static_cast<int>(letterbox_.h)};
    SDL_RenderCopy(sdl_, frame_, nullptr, &dst);
    DrawOthersViews(dst);
    SDL_RenderPresent(sdl_);
    NoteFramePresented();
    needPresent_ = false;
    ++presents_;
}

void Renderer::DrawOthersViews(const SDL_Rect& area) {
    std::vector<OverlayDrawer*> others;
    for (OverlayDrawer* o : overlays_)
        if (!o->InGamePictures()) others.push_back(o);
    if (others.empty() || area.w <= 0 || area.h <= 0) return;
    std::stable_sort(others.begin(), others.end(), [](OverlayDrawer* a, OverlayDrawer* b) {
        return a->OverlayOrder() < b->OverlayOrder();
    });
    SDL_RenderSetViewport(sdl_, &area);
    DrawContext context{sdl_, area.w, area.h, static_cast<float>(area.h) / frameHeight_,
                        &engine_.Screen()};
    for (OverlayDrawer* o : others) {
        if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) continue;
        o->DrawOverlay(context);
        SDL_RenderSetClipRect(sdl_, nullptr);
    }
    SDL_RenderSetViewport(sdl_, nullptr);
}

void Renderer::EndFrame(Engine&) {
    // Without worker threads, rasters are made between frames, a slice at a time, once the
    // frame is on its way to the screen (in a browser, after the animation frame's rendering).
    if (WorkerPool::Shared().Threads() == 0)
        AfterFrameShown([] { WorkerPool::Shared().RunFor(kRasterSliceSeconds); });
    // A page's frames come at the browser's pace, and a wait there would only spin.
    if (!window_ || kWebBuild || config_.maxFramesPerSecond <= 0) return;
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = freq / static_cast<uint64_t>(config_.maxFramesPerSecond);
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastFrameTicks_ && now - lastFrameTicks_ < period) {
        SDL_Delay(static_cast<Uint32>((period - (now - lastFrameTicks_)) * 1000 / freq));
        now = SDL_GetPerformanceCounter();
    }
    lastFrameTicks_ = now;
}

Affine2 Renderer::ViewOf(const Camera& camera, const std::optional<CameraView>& view,
                         const Target& target) const {
    // World to target pixels: y flips, the camera's position sits at the centre.
    float size =
        camera.ViewHalfHeightFor(view ? view->orthographicSize : camera.OrthographicSize());
    Vec3 c = view ? view->position : camera.Position();
    float k = target.height / (2 * size);
    return Affine2{k, 0, 0, -k, target.width * 0.5f - c.x * k, target.height * 0.5f + c.y * k};
}

void Renderer::DrawScene(const Target& target, bool includeUi, bool includeOthersViews,
                         bool frame) {
    spritesDrawn_ = 0;
    ops_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);

    std::vector<Camera*> cameras = Camera::InDrawOrder(engine_);
    std::erase_if(cameras, [&](Camera* c) {
        if (c->OrthographicSize() > 0) return false;
        if (std::find(warnedCameras_.begin(), warnedCameras_.end(), c) == warnedCameras_.end()) {
            warnedCameras_.push_back(c);
            Log::Error("[render] the camera on " + c->Object().Path() + " has orthographicSize " +
                       std::to_string(c->OrthographicSize()) + "; it draws nothing");
        }
        return true;
    });
    SDL_Color clear = kBlack;
    if (!cameras.empty()) {
        Color bg = cameras.front()->BackgroundColor();
        clear = {ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255};
    }
    // The clear is listed too: a frame drawn in part fills its region with it.
    DrawOp clearOp;
    clearOp.kind = DrawOp::Kind::Fill;
    clearOp.dst = {0, 0, target.width, target.height};
    clearOp.r = clear.r, clearOp.g = clear.g, clearOp.b = clear.b, clearOp.a = 255;
    clearOp.blend = false;
    ops_.push_back(clearOp);

    if (!cameras.empty()) {
        sorted_ = engine_.FindComponents<SpriteRenderer>();
        std::stable_sort(sorted_.begin(), sorted_.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
            if (a->SortingLayer() != b->SortingLayer())
                return a->SortingLayer() < b->SortingLayer();
            return a->SortingOrder() < b->SortingOrder();
        });
    }
    plan_.clear();
    for (Camera* camera : cameras) {
        PlanBackground(*camera, target, true);
        for (SpriteRenderer* r : sorted_)
            PlanSprite(*r, ViewOf(*camera, std::nullopt, target), target, true);
        // A camera on its way to a view prepares that view's rasters while it moves.
        if (auto next = camera->UpcomingView()) {
            Affine2 there = ViewOf(*camera, next, target);
            for (SpriteRenderer* r : sorted_) PlanSprite(*r, there, target, false);
        }
    }
    // Glide frames may be drawn from composed pictures of these sprites.
    bool compose =
        frame && cameras.size() == 1 && !engine_.Config().waitForSharpRasters && DirectFrame();
    layers_.clear();
    if (compose) LayersOf(sorted_, layers_);
    sorted_.clear();
    MakeRasters(engine_.Config().waitForSharpRasters);
    // What lies under an opaque picture covering the whole target is not drawn at all.
    size_t first = 0;
    for (size_t i = plan_.size(); i-- > 0;) {
        const Planned& p = plan_[i];
        if (!p.draw || !p.upright || p.tint.a < 1) continue;
        RasterPick pick = p.image->Pick(p.key, ImageSource::Need::Look);
        const Raster* r = pick.raster.get();
        if (!r || !r->opaque) continue;
        double k = double(p.keyScale) / r->scale;
        if (p.originX + r->trimX * k <= 0 && p.originY + r->trimY * k <= 0 &&
            p.originX + (r->trimX + r->width) * k >= target.width &&
            p.originY + (r->trimY + r->height) * k >= target.height) {
            first = i;
            break;
        }
    }
    // A camera's background stays put as the view moves: no composed picture holds it.
    for (size_t i = first; compose && i < plan_.size(); ++i)
        if (plan_[i].draw && !plan_[i].renderer) compose = false;
    bool composed = compose && DrawComposed(*cameras.front(), first, target, clear);
    if (!composed)
        for (size_t i = first; i < plan_.size(); ++i)
            if (plan_[i].draw) DrawPlanned(plan_[i], target);
    // A sharp frame drawn whole is kept for glides, once its sprites are drawn.
    bool keepStill = compose && !composed && !standIns_;
    const size_t spriteOps = ops_.size();
    if (frame) {
        lastKeys_.clear();
        for (const Planned& p : plan_) lastKeys_.push_back({p.image, p.key});
    }
    plan_.clear();

    DrawContext context{sdl_, target.width, target.height, target.factor, &engine_.Screen()};
    bool listedAll = true;  // every call of the frame is known: it may be drawn in part
    if (!overlays_.empty()) {
        std::vector<OverlayDrawer*> overlays = overlays_;
        std::stable_sort(overlays.begin(), overlays.end(), [](OverlayDrawer* a, OverlayDrawer* b) {
            return a->OverlayOrder() < b->OverlayOrder();
        });
        for (OverlayDrawer* o : overlays) {
            // One overlay may remove another while drawing.
            if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) continue;
            if (!includeUi && o->IsUi()) continue;
            if (!includeOthersViews && !o->InGamePictures()) continue;
            if (o->RecordsDraws()) {
                context.record = &ops_;
                o->DrawOverlay(context);
                context.ClearClip();
                context.record = nullptr;
            } else {
                DrawOp op;
                op.kind = DrawOp::Kind::Overlay;
                op.overlay = o;
                ops_.push_back(op);
                listedAll = false;
            }
        }
    }

    const PixelRect whole{0, 0, target.width, target.height};
    region_.assign(1, whole);
    bool partial = frame && partialRedraws_ && listedAll && lastOpsValid_ && !fullRedraw_;
    if (partial) {
        region_ = ChangedRegion(lastOps_, ops_, target.width, target.height);
        long long area = 0;
        for (const PixelRect& r : region_) area += r.Area();
        // Most of the picture changed: a full redraw costs no more.
        if (area * 5 > whole.Area() * 3) partial = false, region_.assign(1, whole);
    }
    if (partial) {
        for (const PixelRect& r : region_) DrawOps(ops_, context, &r);
    } else {
        // Under an opaque picture over the whole target not even the clear is seen.
        size_t start = FirstSeenCall(ops_, whole, 0, spriteOps);
        if (start == 0) {
            SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
            SDL_RenderClear(sdl_);
            start = 1;  // the clear is the first call
        }
        DrawOps(ops_, context, nullptr, start, spriteOps);
        if (keepStill)
            KeepStill(ViewOf(*cameras.front(), std::nullopt, target), target,
                      cameras.front()->UpcomingView().has_value());
        DrawOps(ops_, context, nullptr, spriteOps);
    }
    SDL_RenderFlush(sdl_);
    if (frame) {
        std::swap(lastOps_, ops_);
        lastOpsValid_ = listedAll;
        lastRedrawn_ = region_;
        fullRedraw_ = false;
    }
    ops_.clear();
}

void Renderer::DrawOps(const std::vector<DrawOp>& ops, DrawContext& context,
                       const PixelRect* region, size_t begin, size_t end) {
    bool clipOn = false;
    PixelRect clipNow;
    auto clipTo = [&](const PixelRect* want) {
        if (!want) {
            if (clipOn) SDL_RenderSetClipRect(sdl_, nullptr);
            clipOn = false;
            return;
        }
        if (clipOn && clipNow == *want) return;
        SDL_Rect r{want->x, want->y, want->w, want->h};
        SDL_RenderSetClipRect(sdl_, &r);
        clipOn = true;
        clipNow = *want;
    };
    // A rectangle is drawn from the last call that covers it whole: the clear and what lies
    // under an opaque picture there are never seen. A full redraw has cleared already (or
    // starts at such a call): the clear is the first call.
    size_t from = region ? FirstSeenCall(ops, *region, begin, end) : std::max<size_t>(begin, 1);
    for (size_t i = from; i < std::min(end, ops.size()); ++i) {
        const DrawOp& op = ops[i];
        if (op.kind == DrawOp::Kind::Overlay) {
            if (std::find(overlays_.begin(), overlays_.end(), op.overlay) == overlays_.end())
                continue;
            clipTo(nullptr);
            op.overlay->DrawOverlay(context);
            SDL_RenderSetClipRect(sdl_, nullptr);
            continue;
        }
        if (region) {
            PixelRect area = op.clipped ? op.clip.Intersect(*region) : *region;
            if (area.Empty() || !op.Bounds(context.width, context.height).Overlaps(area)) continue;
            clipTo(&area);
        } else {
            clipTo(op.clipped ? &op.clip : nullptr);
        }
        if (op.kind == DrawOp::Kind::Scaled) {
            DrawScaledOp(op, clipOn ? &clipNow : nullptr);
            continue;
        }
        Execute(sdl_, op);
    }
    clipTo(nullptr);
}

long long Renderer::LastRedrawnArea() const {
    long long area = 0;
    for (const PixelRect& r : lastRedrawn_) area += r.Area();
    return area;
}

// --- the overlays' drawing context ---------------------------------------------------------

void DrawContext::SetClip(const PixelRect& to) {
    clipped = true;
    clip = to;
    if (record) return;
    SDL_Rect r{to.x, to.y, to.w, to.h};
    SDL_RenderSetClipRect(sdl, &r);
}

void DrawContext::ClearClip() {
    bool was = clipped;
    clipped = false;
    if (!record && was) SDL_RenderSetClipRect(sdl, nullptr);
}

void DrawContext::Submit(DrawOp&& op) {
    if (!record) {
        Execute(sdl, op);
        return;
    }
    op.clipped = clipped;
    op.clip = clip;
    record->push_back(std::move(op));
}

namespace {

// Target pixels per source pixel along a transform's own axes.
float ScaleAlong(const Affine2& m, float ppu) {
    return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)) / ppu;
}

// Upright and not mirrored: a plain copy, the software renderer's fastest path.
bool Upright(const Affine2& m) {
    constexpr float kEps = 1e-5f;
    return std::fabs(m.b) <= kEps * std::fabs(m.a) && std::fabs(m.c) <= kEps * std::fabs(m.d) &&
           m.a > 0 && m.d < 0;
}

}  // namespace

void Renderer::PlanBackground(const Camera& camera, const Target& target, bool draw) {
    const MaterialPtr& material = camera.BackgroundMaterial();
    if (!material) return;
    SpritePtr sprite = material->GetTexture("_FrontTex");
    if (!sprite) return;
    Vec2 natural = sprite->PixelSize();
    if (natural.x <= 0 || natural.y <= 0) return;
    // Cover: the whole view filled, the aspect kept, the overflow cut evenly on both sides.
    ImageSource& image = sprite->Source();
    float cover = std::max(target.width / natural.x, target.height / natural.y);
    Planned p;
    p.image = &image;
    p.draw = draw;
    p.upright = true;
    p.key = image.KeyFor(cover);
    // A bitmap has its one raster, drawn scaled.
    float s = image.IsVector() ? image.ScaleOf(p.key) : cover;
    p.keyScale = s;
    p.originX = std::lround((target.width - natural.x * s) / 2);
    p.originY = std::lround((target.height - natural.y * s) / 2);
    p.tint = Color{1, 1, 1, 1};
    image.Cut(p.key, static_cast<int>(-p.originX), static_cast<int>(-p.originY),
              static_cast<int>(target.width - p.originX),
              static_cast<int>(target.height - p.originY));
    plan_.push_back(p);
}

void Renderer::PlanSprite(const SpriteRenderer& r, const Affine2& view, const Target& target,
                          bool draw) {
    const SpritePtr& sprite = r.GetSprite();
    if (!sprite) return;
    Color tint = r.GetColor();
    if (tint.a <= 0) return;
    Affine2 m = view * r.Object().WorldMatrix();
    float need = ScaleAlong(m, sprite->PixelsPerUnit());
    if (!(need > 0)) return;
    ImageSource& image = sprite->Source();
    Planned p;
    p.renderer = &r;
    p.image = &image;
    p.draw = draw;
    p.m = m;
    p.tint = tint;
    p.key = image.KeyFor(need);
    if (p.key.width <= 0) return;  // undecodable: already said so
    p.keyScale = image.IsVector() ? image.ScaleOf(p.key) : need;
    p.upright = Upright(m);
    Rect local = sprite->LocalRect();
    Vec2 corners[4] = {m.Apply({local.x, local.y + local.h}),
                       m.Apply({local.x + local.w, local.y + local.h}),
                       m.Apply({local.x + local.w, local.y}), m.Apply({local.x, local.y})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= target.width || minY >= target.height) return;
    // Pixels of the key's raster per target pixel: 1 but for a zoom past what a raster can
    // hold, which is then drawn scaled.
    double toKey = p.keyScale / need;
    if (image.IsVector() && std::fabs(toKey - 1) > 0.01)
        p.keyScale = need;
    else
        toKey = 1;
    auto pixel = [](double v) {  // a key pixel, held well inside int
        return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9));
    };
    if (p.upright) {
        // The whole raster's corner on a whole pixel: every copy of a sharp raster is 1:1.
        p.originX = std::lround(std::clamp<double>(corners[0].x, -4e18, 4e18));
        p.originY = std::lround(std::clamp<double>(corners[0].y, -4e18, 4e18));
        image.Cut(p.key, pixel(-p.originX * toKey), pixel(-p.originY * toKey),
                  pixel((target.width - p.originX) * toKey) + 1,
                  pixel((target.height - p.originY) * toKey) + 1);
    } else {
        // Turned or mirrored: the part of the whole raster under the screen's box, plus a
        // pixel for the sampling of its edges.
        Affine2 inv = m.Inverse();
        float kx = image.ScaleOf(p.key) * sprite->PixelsPerUnit();
        float lx0 = 1e30f, ly0 = 1e30f, lx1 = -1e30f, ly1 = -1e30f;
        for (Vec2 c :
             {Vec2{0, 0}, Vec2{float(target.width), 0},
              Vec2{float(target.width), float(target.height)}, Vec2{0, float(target.height)}}) {
            Vec2 l = inv.Apply(c);
            // Local units (y up, from the pivot) to whole-raster pixels (y down, from its corner).
            float px = (l.x - local.x) * kx, py = (local.y + local.h - l.y) * kx;
            lx0 = std::min(lx0, px), lx1 = std::max(lx1, px);
            ly0 = std::min(ly0, py), ly1 = std::max(ly1, py);
        }
        image.Cut(p.key, pixel(lx0) - 1, pixel(ly0) - 1, pixel(lx1) + 2, pixel(ly1) + 2);
    }
    plan_.push_back(p);
}

void Renderer::DrawPlanned(const Planned& p, const Target& target) {
    RasterPick pick = p.image->Pick(p.key, ImageSource::Need::Look);
    SDL_Texture* texture = pick.raster ? textures_->Get(pick.raster) : nullptr;
    // Its pixels lived only in a closed renderer's texture: made again now, never nothing.
    if (!texture && pick.raster && pick.raster->lost) {
        pick = p.image->Pick(p.key, ImageSource::Need::Now);
        texture = pick.raster ? textures_->Get(pick.raster) : nullptr;
    }
    const auto& raster = pick.raster;
    if (!raster || raster->Empty()) return;
    if (!pick.sharp) standIns_ = true;  // a bitmap's one raster is as sharp as it gets
    if (!texture) return;
    Uint8 cr = ToByte(p.tint.r), cg = ToByte(p.tint.g), cb = ToByte(p.tint.b),
          ca = ToByte(p.tint.a);
    if (ca == 0) return;
    if (p.upright) {
        // The raster's pixels in the key's: 1 for a sharp raster, which is then copied 1:1.
        double k = double(p.keyScale) / raster->scale;
        double x0 = p.originX + raster->trimX * k, y0 = p.originY + raster->trimY * k;
        double w = raster->width * k, h = raster->height * k;
        DrawOp op;
        op.kind = DrawOp::Kind::Copy;
        op.texture = texture;
        op.content = raster->serial;
        op.texW = raster->width;
        op.texH = raster->height;
        op.r = cr, op.g = cg, op.b = cb, op.a = ca;
        // An opaque picture is copied: the same pixels as blending it, several times faster.
        op.blend = !(raster->opaque && ca == 255);
        if (k == 1.0) {
            op.dst = {static_cast<int>(x0), static_cast<int>(y0), raster->width, raster->height};
            ops_.push_back(std::move(op));
            ++spritesDrawn_;
            return;
        }
        // A stand-in is scaled. Straight into the frame's own pixels where they can be
        // reached, without SDL's temporaries.
        if (ScaledOp(texture, x0, y0, k, op)) {
            ops_.push_back(std::move(op));
            ++spritesDrawn_;
            return;
        }
        // Otherwise only over the part on screen: the software renderer scales the whole
        // source into a temporary of the whole destination before it blends.
        double vx0 = std::max(0.0, x0), vy0 = std::max(0.0, y0);
        double vx1 = std::min<double>(target.width, x0 + w),
               vy1 = std::min<double>(target.height, y0 + h);
        if (vx1 <= vx0 || vy1 <= vy0) return;
        int sx0 = std::max(0, static_cast<int>(std::floor((vx0 - x0) / k)));
        int sy0 = std::max(0, static_cast<int>(std::floor((vy0 - y0) / k)));
        int sx1 = std::min(raster->width, static_cast<int>(std::ceil((vx1 - x0) / k)));
        int sy1 = std::min(raster->height, static_cast<int>(std::ceil((vy1 - y0) / k)));
        if (sx1 <= sx0 || sy1 <= sy0) return;
        op.wholeSrc = false;
        op.src = {sx0, sy0, sx1 - sx0, sy1 - sy0};
        op.floatDst = true;
        op.dstF = {static_cast<float>(x0 + sx0 * k), static_cast<float>(y0 + sy0 * k),
                   static_cast<float>((sx1 - sx0) * k), static_cast<float>((sy1 - sy0) * k)};
        ops_.push_back(std::move(op));
        ++spritesDrawn_;
        return;
    }
    const Sprite& sprite = *p.renderer->GetSprite();
    Rect local = TrimmedLocalRect(sprite, *raster);
    const Affine2& m = p.m;
    Vec2 corners[4] = {m.Apply({local.x, local.y + local.h}),
                       m.Apply({local.x + local.w, local.y + local.h}),
                       m.Apply({local.x + local.w, local.y}), m.Apply({local.x, local.y})};
    SDL_Color c{cr, cg, cb, ca};
    SDL_Vertex v[4] = {{{corners[0].x, corners[0].y}, c, {0, 0}},
                       {{corners[1].x, corners[1].y}, c, {1, 0}},
                       {{corners[2].x, corners[2].y}, c, {1, 1}},
                       {{corners[3].x, corners[3].y}, c, {0, 1}}};
    SDL_FPoint points[4];
    for (int i = 0; i < 4; ++i) points[i] = {corners[i].x, corners[i].y};
    DrawOp op;
    op.kind = DrawOp::Kind::Geometry;
    op.texture = texture;
    op.content = raster->serial;
    auto keep = [&](const SDL_Vertex* from, size_t count) {
        for (size_t i = 0; i < count; ++i)
            op.vertices.push_back({from[i].position.x, from[i].position.y, from[i].color.r,
                                   from[i].color.g, from[i].color.b, from[i].color.a,
                                   from[i].tex_coord.x, from[i].tex_coord.y});
    };
    // Corners far off the target would overflow SDL's integer maths: cut the quad first.
    if (FarOutside(points, target.width, target.height)) {
        std::vector<SDL_Vertex> shown;
        ClipQuad(v, target.width, target.height, shown);
        if (shown.empty()) return;
        keep(shown.data(), shown.size());
    } else {
        keep(v, 4);
        op.indices = {0, 1, 2, 0, 2, 3};
    }
    ops_.push_back(std::move(op));
    ++spritesDrawn_;
}

bool Renderer::ScaledOp(SDL_Texture* texture, double x0, double y0, double k, DrawOp& op) {
    // Everywhere else (a window's frame texture, a capture's target, an accelerated
    // renderer) SDL draws it.
    if (!DirectFrame()) return false;
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    // On the software renderer a streaming texture's pixels are its surface's, which stay
    // where they are while the texture lives.
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_UnlockTexture(texture);
    op.kind = DrawOp::Kind::Scaled;
    op.pixels = static_cast<const uint32_t*>(pixels);
    op.pitch = pitch;
    op.texW = w;
    op.texH = h;
    op.scaledX = x0;
    op.scaledY = y0;
    op.scale = k;
    return true;
}

void Renderer::DrawScaledOp(const DrawOp& op, const PixelRect* clip) {
    SDL_RenderFlush(sdl_);  // what was queued before lies under it
    ScaledCopy copy{op.scaledX, op.scaledY, op.scale, op.r, op.g, op.b, op.a, op.blend};
    if (clip)
        copy.clipX = clip->x, copy.clipY = clip->y, copy.clipW = clip->w, copy.clipH = clip->h;
    DrawScaled(
        {const_cast<uint32_t*>(op.pixels), op.pitch, op.texW, op.texH},
        {static_cast<uint32_t*>(surface_->pixels), surface_->pitch, surface_->w, surface_->h},
        copy);
}

bool Renderer::Layer::operator==(const Layer& o) const {
    return renderer == o.renderer && sprite == o.sprite && image == o.image &&
           std::equal(tint, tint + 4, o.tint) && world.a == o.world.a && world.b == o.world.b &&
           world.c == o.world.c && world.d == o.world.d && world.tx == o.world.tx &&
           world.ty == o.world.ty;
}

void Renderer::LayersOf(const std::vector<SpriteRenderer*>& sorted, std::vector<Layer>& out) const {
    // Every sprite that draws, on screen or not: one coming into view changes nothing here.
    for (const SpriteRenderer* r : sorted) {
        const SpritePtr& sprite = r->GetSprite();
        Color c = r->GetColor();
        if (!sprite || c.a <= 0) continue;
        out.push_back(
            {r, sprite.get(), &sprite->Source(), {c.r, c.g, c.b, c.a}, r->Object().WorldMatrix()});
    }
}

void Renderer::CountComposedBytes() const {
    ImageSource::SetComposedBytes((still_.pixels.capacity() + ahead_.pixels.capacity()) *
                                  sizeof(uint32_t));
}

void Renderer::CopyFrameTo(Composed& picture, const Affine2& view, const Target& target) {
    SDL_RenderFlush(sdl_);
    picture.width = target.width;
    picture.height = target.height;
    picture.pixels.resize(size_t(target.width) * target.height);
    for (int y = 0; y < target.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const unsigned char*>(surface_->pixels) + size_t(y) * surface_->pitch);
        std::copy(row, row + target.width, picture.pixels.data() + size_t(y) * target.width);
    }
    picture.view = view;
    picture.layers = layers_;
    picture.valid = true;
    CountComposedBytes();
}

void Renderer::KeepStill(const Affine2& view, const Target& target, bool gliding) {
    auto same = [&](const Composed& c) {
        return c.valid && c.width == target.width && c.height == target.height &&
               c.view.a == view.a && c.view.tx == view.tx && c.view.ty == view.ty &&
               c.layers == layers_;
    };
    // Arrived where the destination's picture was made: it is this frame, already copied.
    if (!same(still_) && same(ahead_))
        std::swap(still_, ahead_);
    else if (!same(still_)) {
        CopyFrameTo(still_, view, target);
        still_.serial = ++composedSerial_;
    }
    // The destination's picture is for glides: at rest its memory goes back to the rasters.
    if (!gliding && !ahead_.pixels.empty()) {
        ahead_ = Composed{};
        CountComposedBytes();
    }
}

void Renderer::ComposeAhead(const Affine2& there, const Target& target, const SDL_Color& clear,
                            bool background) {
    // The destination's sprites drawn sharp over the cleared frame and kept, then the frame
    // cleared again for its own drawing.
    size_t first = 0;
    bool any = false, covered = false;
    for (size_t i = plan_.size(); i-- > 0;) {
        const Planned& p = plan_[i];
        if (p.draw) continue;
        RasterPick pick = p.image->Pick(p.key, ImageSource::Need::Look);
        if (!pick.sharp || !pick.raster) return;  // not ready yet
        any = true;
        const Raster* r = pick.raster.get();
        double k = double(p.keyScale) / r->scale;
        if (!covered && p.upright && p.tint.a >= 1 && r->opaque && p.originX + r->trimX * k <= 0 &&
            p.originY + r->trimY * k <= 0 &&
            p.originX + (r->trimX + r->width) * k >= target.width &&
            p.originY + (r->trimY + r->height) * k >= target.height)
            first = i, covered = true;
    }
    // Without a picture covering it all, the camera's background would show there.
    if (!any || (!covered && background)) return;
    int shown = spritesDrawn_;
    bool standIns = standIns_;
    std::vector<DrawOp> frameOps;
    std::swap(frameOps, ops_);
    ops_.emplace_back();  // the place of the clear, which a whole draw skips
    for (size_t i = first; i < plan_.size(); ++i)
        if (!plan_[i].draw) DrawPlanned(plan_[i], target);
    spritesDrawn_ = shown;
    standIns_ = standIns;
    SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(sdl_);
    DrawContext context{sdl_, target.width, target.height, target.factor, &engine_.Screen()};
    DrawOps(ops_, context, nullptr);
    std::swap(frameOps, ops_);
    CopyFrameTo(ahead_, there, target);
    ++composedSerial_;
    ahead_.serial = composedSerial_;
    // The frame's pixels are gone: it is drawn whole.
    fullRedraw_ = true;
}

bool Renderer::DrawComposed(const Camera& camera, size_t first, const Target& target,
                            const SDL_Color& clear) {
    for (Composed* c : {&still_, &ahead_})
        if (c->valid &&
            (c->layers != layers_ || c->width != target.width || c->height != target.height))
            c->valid = false;
    if (auto next = camera.UpcomingView()) {
        Affine2 there = ViewOf(camera, next, target);
        if (!ahead_.valid || ahead_.view.a != there.a || ahead_.view.tx != there.tx ||
            ahead_.view.ty != there.ty)
            ComposeAhead(there, target, clear, camera.BackgroundMaterial() != nullptr);
    }
    // Only a frame that would show stand-ins is drawn from them.
    bool standIn = false;
    int count = 0;
    for (size_t i = first; i < plan_.size(); ++i) {
        if (!plan_[i].draw) continue;
        ++count;
        if (!standIn) standIn = !plan_[i].image->Pick(plan_[i].key, ImageSource::Need::Look).sharp;
    }
    if (!standIn) return false;
    Affine2 now = ViewOf(camera, std::nullopt, target);
    struct Use {
        const Composed* picture;
        ScaledCopy copy;
        bool covers;
    };
    std::vector<Use> uses;
    for (const Composed* c : {&still_, &ahead_}) {
        if (!c->valid) continue;
        // Picture pixels to target pixels: the two views share their axes.
        double s = double(now.a) / c->view.a;
        ScaledCopy copy{now.tx - s * c->view.tx, now.ty - s * c->view.ty, s};
        copy.blend = false;
        constexpr double kEps = 1e-6;
        bool covers = copy.x0 <= kEps && copy.y0 <= kEps &&
                      copy.x0 + c->width * s >= target.width - kEps &&
                      copy.y0 + c->height * s >= target.height - kEps;
        uses.push_back({c, copy, covers});
    }
    // The finest picture that covers the view, and any finer one over its part.
    std::sort(uses.begin(), uses.end(),
              [](const Use& a, const Use& b) { return a.copy.k > b.copy.k; });
    size_t from = uses.size();
    for (size_t i = 0; i < uses.size(); ++i)
        if (uses[i].covers) from = i;
    if (from == uses.size()) return false;
    for (size_t i = from; i < uses.size(); ++i) {
        const Composed& c = *uses[i].picture;
        DrawOp op;
        op.kind = DrawOp::Kind::Scaled;
        op.content = c.serial | (uint64_t(1) << 63);  // apart from the rasters' serials
        op.pixels = c.pixels.data();
        op.pitch = c.width * 4;
        op.texW = c.width;
        op.texH = c.height;
        op.scaledX = uses[i].copy.x0;
        op.scaledY = uses[i].copy.y0;
        op.scale = uses[i].copy.k;
        op.blend = false;
        ops_.push_back(std::move(op));
    }
    standIns_ = true;
    composed_ = true;
    spritesDrawn_ += count;
    return true;
}

bool Renderer::DirectFrame() const {
    if (!surface_ || !textures_->Software() || SDL_GetRenderTarget(sdl_) ||
        SDL_RenderIsClipEnabled(sdl_) || SDL_MUSTLOCK(surface_) ||
        surface_->format->format != SDL_PIXELFORMAT_ARGB8888)
        return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(sdl_, &sx, &sy);
    SDL_Rect viewport;
    SDL_RenderGetViewport(sdl_, &viewport);
    return sx == 1 && sy == 1 && viewport.x == 0 && viewport.y == 0 && viewport.w == surface_->w &&
           viewport.h == surface_->h;
}

void Renderer::MakeRasters(bool wait) {
    // Every raster the frame lacks is started first, so that workers make them side by side.
    // Without waiting, a picture with no raster at all gets a small stand-in made at once
    // (never nothing), and a size is started once it is asked for in two frames running, not
    // at each step of a zoom.
    using Need = ImageSource::Need;
    for (Planned& p : plan_) {
        bool missing = p.image->Rasters().empty() && !p.image->Failed();
        bool steady =
            std::find(lastKeys_.begin(), lastKeys_.end(),
                      std::pair<const ImageSource*, RasterKey>{p.image, p.key}) != lastKeys_.end();
        // The first frame is drawn sharp, its rasters made side by side, where workers make
        // them; without any (a page that is not cross-origin isolated) it shows stand-ins at
        // once and the sharp rasters follow between frames.
        p.waitHere = p.draw && (wait || (missing && !haveFrame_ && HaveWorkerThreads()));
        if (!p.draw)
            p.image->Pick(p.key, Need::Ahead);
        else if (wait || missing || steady)
            p.image->Pick(p.key, Need::Prepare);
    }
    // A new layer (an item just put on) gets a small raster at once, its sharp one from the
    // pool a frame or two later; the new layers' small rasters are made side by side.
    std::vector<std::pair<ImageSource*, RasterKey>> standIns;
    for (Planned& p : plan_)
        if (!p.waitHere && p.draw && p.image->Rasters().empty() && !p.image->Failed())
            standIns.push_back({p.image, p.key});
    if (!standIns.empty()) ImageSource::MakeStandIns(standIns);
    for (Planned& p : plan_) {
        if (p.waitHere)
            p.image->Pick(p.key, Need::Now);
        else if (p.draw && p.image->Rasters().empty() && !p.image->Failed())
            p.image->Pick(p.key, Need::Now);  // too small for a smaller stand-in
    }
}

// --- overlays and events -------------------------------------------------------------------

void Renderer::AddOverlay(OverlayDrawer* overlay) {
    if (!overlay || std::find(overlays_.begin(), overlays_.end(), overlay) != overlays_.end())
        return;
    overlays_.push_back(overlay);
    engine_.MarkChanged();
}

void Renderer::RemoveOverlay(OverlayDrawer* overlay) {
    auto it = std::find(overlays_.begin(), overlays_.end(), overlay);
    if (it == overlays_.end()) return;
    overlays_.erase(it);
    engine_.MarkChanged();
}

bool Renderer::HandleEvent(const SDL_Event& e) {
    if (!window_) return false;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                needPresent_ = true;
                return true;
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateWindowLayout();
                needPresent_ = true;
                return true;
            default:
                return false;
        }
    }
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        redraw_ = fullRedraw_ = true;  // the frame's texture lost its picture
        return true;
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        SetFullscreen(!Fullscreen());
        return true;
    }
    return false;
}

void Renderer::SetFullscreen(bool on) {
    if (!window_ || on == Fullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("[render] cannot switch full screen ") + (on ? "on" : "off") + ": " +
                   SDL_GetError());
        return;
    }
    UpdateWindowLayout();
    needPresent_ = true;
}

bool Renderer::Fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                          SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// --- capture -------------------------------------------------------------------------------

SurfacePtr Renderer::ReadPixels(int width, int height) {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) {
        Log::Error(std::string("[render] no memory for a capture: ") + SDL_GetError());
        return nullptr;
    }
    if (SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) !=
        0) {
        Log::Error(std::string("[render] cannot read the frame back: ") + SDL_GetError());
        return nullptr;
    }
    return out;
}

SurfacePtr Renderer::Capture(int factor, bool includeUi, bool includeOthersViews) {
    if (factor < 1 || frameWidth_ * factor > kMaxTargetSide ||
        frameHeight_ * factor > kMaxTargetSide) {
        Log::Error("[render] a capture at " + std::to_string(factor) +
                   " times the screen size is out of range");
        return nullptr;
    }
    bool othersShown = false;
    for (OverlayDrawer* o : overlays_) othersShown = othersShown || !o->InGamePictures();
    if (factor == 1 && includeUi && !(includeOthersViews && othersShown)) {
        if (!haveFrame_) DrawFrame();
        SDL_SetRenderTarget(sdl_, frame_);
        return ReadPixels(frameWidth_, frameHeight_);
    }
    int w = frameWidth_ * factor, h = frameHeight_ * factor;
    SDL_Texture* target =
        SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) {
        Log::Error("[render] cannot make a " + std::to_string(w) + "x" + std::to_string(h) +
                   " capture target: " + SDL_GetError());
        return nullptr;
    }
    int shown = spritesDrawn_;
    SDL_SetRenderTarget(sdl_, target);
    DrawScene({w, h, static_cast<float>(factor)}, includeUi, includeOthersViews);
    SurfacePtr out = ReadPixels(w, h);
    SDL_SetRenderTarget(sdl_, frame_);
    SDL_DestroyTexture(target);
    spritesDrawn_ = shown;  // the counts describe the frame on screen
    return out;
}

SurfacePtr Renderer::DrawnWhole() {
    SDL_Texture* target = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, frameWidth_, frameHeight_);
    if (!target) {
        Log::Error(std::string("[render] cannot make a redraw target: ") + SDL_GetError());
        return nullptr;
    }
    int shown = spritesDrawn_;
    bool standIns = standIns_;
    SurfacePtr out;
    if (DirectFrame()) {
        // Drawn where the frame is, so stand-ins are scaled as the frame scales them, and the
        // frame put back.
        SDL_DestroyTexture(target);
        SDL_RenderFlush(sdl_);
        SurfacePtr kept(SDL_ConvertSurface(surface_, surface_->format, 0));
        if (!kept) {
            Log::Error(std::string("[render] no memory for a redraw: ") + SDL_GetError());
            return nullptr;
        }
        DrawScene({frameWidth_, frameHeight_, 1.f}, true, /*includeOthersViews=*/false);
        out = ReadPixels(frameWidth_, frameHeight_);
        SDL_RenderFlush(sdl_);
        for (int y = 0; y < surface_->h; ++y)
            std::memcpy(static_cast<unsigned char*>(surface_->pixels) + size_t(y) * surface_->pitch,
                        static_cast<const unsigned char*>(kept->pixels) + size_t(y) * kept->pitch,
                        size_t(surface_->w) * 4);
    } else {
        SDL_SetRenderTarget(sdl_, target);
        DrawScene({frameWidth_, frameHeight_, 1.f}, true, /*includeOthersViews=*/false);
        out = ReadPixels(frameWidth_, frameHeight_);
        SDL_SetRenderTarget(sdl_, frame_);
        SDL_DestroyTexture(target);
    }
    spritesDrawn_ = shown;  // the counts describe the frame on screen
    standIns_ = standIns;
    return out;
}

bool Renderer::SavePng(const std::string& path, int factor, bool includeUi,
                       bool includeOthersViews) {
    SurfacePtr frame = Capture(factor, includeUi, includeOthersViews);
    if (!frame) {
        Log::Error("[render] cannot write the screenshot " + path +
                   ": the frame could not be captured");
        return false;
    }
    if (Result<> written = WritePictureFile(path, frame.get(), PictureFormat::Png, 0); !written) {
        Log::Error("[render] cannot write the screenshot " + path + ": " + written.error());
        return false;
    }
    OfferDownload(path);  // a browser's player gets it as a download
    return true;
}

bool Renderer::SaveJpeg(const std::string& path, int quality, bool includeUi) {
    SurfacePtr frame = Capture(1, includeUi);
    if (!frame) {
        Log::Error("[render] cannot write the screenshot " + path +
                   ": the frame could not be captured");
        return false;
    }
    // JPEG has no alpha: hand it plain RGB.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_RGB24, 0));
    Result<> written = rgb ? WritePictureFile(path, rgb.get(), PictureFormat::Jpeg, quality)
                           : Fail(SDL_GetError());
    if (!written) {
        Log::Error("[render] cannot write the screenshot " + path + ": " + written.error());
        return false;
    }
    return true;
}

}  // namespace platform
