#pragma once
// The renderer: the engine module that draws every frame over an SDL renderer, into
// a window or (headless) an offscreen surface of the game's screen size.
//
// A frame: each enabled camera by depth (the first clears to its background colour) draws its
// background material, then the sprite renderers by sorting layer, order and scene order; then
// the overlays (UI canvases and the like). In a window the frame is drawn at the game's screen
// size and copied letterboxed into the window: on a surface of its own, uploaded into the
// window's texture when shown, with a software renderer (the desktop); into a texture the
// window's accelerated renderer draws on otherwise (a browser's WebGL). The frame holds the game's
// own picture; the views others draw over the game (InGamePictures false: the ad service's)
// are drawn over it when it is shown in the window, and into captures that ask for them.
//
// A frame is drawn only when engine.ChangeCount() moved since the last one (or the screen size
// changed), and then only where its drawing calls differ from the last frame's (DrawOp); a
// window is presented again only when its picture was lost (expose, resize).
//
// Each picture is drawn from a raster made for its exact size and cut to what is on screen,
// copied 1:1. A raster not made yet is started on a worker and, meanwhile, the nearest one the
// image has stands in, scaled over its part on screen only; the frame is drawn again when the
// sharp one arrives. With EngineConfig::waitForSharpRasters every frame waits for its own.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/screen.h"
#include "platform/loop/engine.h"
#include "platform/render/camera.h"
#include "platform/render/draw_op.h"
#include "platform/render/image_source.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Color;
union SDL_Event;

namespace platform {

class Camera;
class SpriteRenderer;
struct ScaledCopy;
class TextureCache;

struct RendererConfig {
    bool headless = true;
    std::string title = "Dress Up";
    int width = 720, height = 1280;  // the game's screen; also set on engine.Screen()
    // A window has no vertical sync on the software renderer: frames are paced to this rate
    // so an idle game does not spin. 0: no pacing. Headless runs are never paced.
    int maxFramesPerSecond = 60;
    std::string iconPath;  // the window's icon (PNG or SVG); none when empty
    // A window's screen takes the window's shape (width over height) within this range, at
    // the configured height; beyond it the picture is letterboxed. Both 0: the screen keeps
    // the configured size and is letterboxed into any window.
    float minAspect = 0, maxAspect = 0;
};

/// The game's screen for a window of `outW` x `outH` pixels: `configW` x `configH` when the
/// window has that shape (within a pixel) or no range is given; otherwise the configured
/// height, as wide as the window's aspect clamped into [minAspect, maxAspect] asks.
struct ScreenSize {
    int width, height;
};
ScreenSize ScreenSizeForWindow(int outW, int outH, int configW, int configH, float minAspect,
                               float maxAspect);

// What an overlay draws onto: the frame's target, which is the game's screen scaled by
// `factor` (a capture at twice the resolution has factor 2).
struct DrawContext {
    SDL_Renderer* sdl = nullptr;
    int width = 0, height = 0;  // the target in pixels
    float factor = 1;           // target pixels per screen pixel
    const ScreenMapping* screen = nullptr;

    // Screen pixels (bottom-left origin, y up) to target pixels (top-left origin, y down).
    Vec2 ToTarget(Vec2 screenPoint) const {
        return {screenPoint.x * factor, height - screenPoint.y * factor};
    }
    Rect ToTarget(const Rect& screenRect) const {
        return {screenRect.x * factor, height - (screenRect.y + screenRect.h) * factor,
                screenRect.w * factor, screenRect.h * factor};
    }

    // An overlay that says RecordsDraws draws through these: with `record` set the calls are
    // listed (under the clip in force) for the renderer to draw, all or in part; without it
    // they are drawn at once.
    std::vector<DrawOp>* record = nullptr;
    void SetClip(const PixelRect& clip);
    void ClearClip();
    void Submit(DrawOp&& op);
    bool clipped = false;  // the clip in force (SetClip)
    PixelRect clip{};
};

// Drawn after the sprites, by OverlayOrder, then in the order they were added.
class OverlayDrawer {
  public:
    virtual ~OverlayDrawer() = default;
    virtual void DrawOverlay(DrawContext& context) = 0;
    // UI overlays can be left out of a screen capture.
    virtual bool IsUi() const { return true; }
    // False for views that others draw over the game (an ad service's banner and full-screen
    // ads): pictures the game saves of itself leave them out.
    virtual bool InGamePictures() const { return true; }
    virtual int OverlayOrder() const { return 0; }
    // True when it draws only through DrawContext::Submit (and SetClip): the renderer then
    // knows what it drew and can redraw the frame in part. Any other overlay in the frame
    // makes every frame a full redraw.
    virtual bool RecordsDraws() const { return false; }
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Renderer : public EngineModule {
  public:
    // Opens the window (or the offscreen surface) and sets engine.Screen()'s size; a failure
    // says why. Add the result with engine.AddModule.
    static Result<std::unique_ptr<Renderer>> Create(Engine& engine, const RendererConfig& config);
    ~Renderer() override;

    void Draw(Engine& engine) override;
    void EndFrame(Engine& engine) override;
    // Draws the next frame even if nothing changed.
    void RequestRedraw() { redraw_ = fullRedraw_ = true; }

    // Window events, for the module that polls SDL: resize and expose (present again), F11
    // (toggle desktop full screen). True when the event was the renderer's business.
    bool HandleEvent(const SDL_Event& event);
    void SetFullscreen(bool on);
    bool Fullscreen() const;

    // Overlays are not owned; remove one before it is destroyed. Both mark the frame changed.
    void AddOverlay(OverlayDrawer* overlay);
    void RemoveOverlay(OverlayDrawer* overlay);

    // The frame as drawn, as an ARGB8888 surface `factor` times the screen size (drawn again
    // for factor > 1, without the UI overlays, or without the views others draw over the
    // game). None on failure, with an error logged.
    SurfacePtr Capture(int factor = 1, bool includeUi = true, bool includeOthersViews = false);
    // The frame's present state drawn whole again into a target of its own, as a full redraw
    // draws it, the UI included and the others' views left out: what the frame must equal
    // however much of it the last frame drew. None on failure, with an error logged.
    SurfacePtr DrawnWhole();
    // Screen captures to files; false with an error naming the file when it cannot be written.
    bool SavePng(const std::string& path, int factor = 1, bool includeUi = true,
                 bool includeOthersViews = false);
    bool SaveJpeg(const std::string& path, int quality = 90, bool includeUi = true);

    bool Headless() const { return window_ == nullptr; }
    SDL_Renderer* Sdl() const { return sdl_; }
    SDL_Window* Window() const { return window_; }
    TextureCache& Textures() const { return *textures_; }
    // Where the frame sits in the window, in output pixels.
    Rect Letterbox() const { return letterbox_; }

    uint64_t FramesDrawn() const { return framesDrawn_; }  // frames drawn, whole or in part
    // The rectangles the last frame drew again (target pixels): the whole target for a full
    // redraw, less when only part of the picture changed, none when nothing seen did.
    const std::vector<PixelRect>& LastRedrawn() const { return lastRedrawn_; }
    long long LastRedrawnArea() const;
    // Whether a frame may be drawn in part (on by default; tests compare both ways).
    void SetPartialRedraws(bool on) { partialRedraws_ = on; }
    uint64_t Presents() const { return presents_; }     // pictures shown in the window
    int SpritesDrawn() const { return spritesDrawn_; }  // sprite draws of the last frame
    // Whether the last frame showed a raster not made for its size (a sharp one is coming).
    bool ShowsStandIns() const { return standIns_; }
    // Whether the last frame's sprites were drawn from composed pictures (a glide's frame).
    bool ShowsComposed() const { return composed_; }

  private:
    struct Target {
        int width, height;
        float factor;
    };

    Renderer(Engine& engine, const RendererConfig& config) : engine_(engine), config_(config) {}
    Result<> Open();
    Result<> MakeFrameTarget();
    // The frame's own surface and the software renderer over it (headless, and a window with
    // a software renderer), with the window's texture it is shown through.
    Result<> MakeFrameSurface();
    void FollowScreenSize();
    void UpdateWindowLayout();
    void DrawFrame();
    // One picture of the frame: which raster it wants and where it goes. Planned for the
    // whole frame first, so the missing rasters are made side by side, then drawn in order.
    struct Planned {
        const SpriteRenderer* renderer = nullptr;  // null for a camera's background
        ImageSource* image = nullptr;
        RasterKey key;
        float keyScale = 1;
        Affine2 m;  // source-local to target (sprites)
        bool upright = false;
        long originX = 0, originY = 0;  // the whole raster's corner in target pixels (upright)
        Color tint;
        bool draw = true;  // false: only prepared, for a view the camera is heading to
        bool waitHere = false;
    };
    // `frame`: drawing the frame itself, which may then be drawn in part over the last one.
    void DrawScene(const Target& target, bool includeUi, bool includeOthersViews = true,
                   bool frame = false);
    Affine2 ViewOf(const Camera& camera, const std::optional<CameraView>& view,
                   const Target& target) const;
    void PlanBackground(const Camera& camera, const Target& target, bool draw);
    void PlanSprite(const SpriteRenderer& renderer, const Affine2& view, const Target& target,
                    bool draw);
    void MakeRasters(bool wait);
    // Lists the calls that draw a planned picture in ops_.
    void DrawPlanned(const Planned& p, const Target& target);
    // Makes `op` a stand-in scaled by the engine itself into the headless frame (its corner
    // at x0, y0, k target pixels a pixel); false where it cannot.
    bool ScaledOp(SDL_Texture* texture, double x0, double y0, double k, DrawOp& op);
    void DrawScaledOp(const DrawOp& op, const PixelRect* clip);
    // Whether the frame's pixels can be reached directly (a software renderer drawing onto the
    // headless surface, unclipped and unscaled).
    bool DirectFrame() const;

    // Glide frames: while a camera moves and no sprite changes, a frame that would show
    // stand-ins is drawn from pictures of the sprites composed at other views instead (the
    // last sharp frame's, and the destination's once its rasters are ready), scaled, in one
    // or two opaque copies.
    struct Layer {  // one sprite as a composed picture shows it
        const SpriteRenderer* renderer;
        const void* sprite;
        const ImageSource* image;
        float tint[4];
        Affine2 world;
        bool operator==(const Layer& o) const;
    };
    struct Composed {
        std::vector<uint32_t> pixels;  // ARGB8888, the target's size
        int width = 0, height = 0;
        Affine2 view;               // world to the picture's pixels
        std::vector<Layer> layers;  // what it shows
        bool valid = false;
        uint64_t serial = 0;  // tells its pixels from an earlier picture's
        uint64_t pass = 0;    // the draw pass it was made in or last drawn from
    };
    void LayersOf(const std::vector<SpriteRenderer*>& sorted, std::vector<Layer>& out) const;
    // Draws the frame's sprites from composed pictures; false when they cannot stand in.
    bool DrawComposed(const Camera& camera, size_t first, const Target& target,
                      const SDL_Color& clear);
    void ComposeAhead(const Affine2& there, const Target& target, const SDL_Color& clear,
                      bool background);
    // Keeps the sharp frame just drawn (its sprites, before the overlays); at rest the
    // destination's picture goes.
    void KeepStill(const Affine2& view, const Target& target, bool gliding);
    void CopyFrameTo(Composed& picture, const Affine2& view, const Target& target);
    void CountComposedBytes() const;
    // Draws the listed calls: all of them, or only within `region`.
    // (Of the calls from `begin` to `end`.)
    void DrawOps(const std::vector<DrawOp>& ops, DrawContext& context, const PixelRect* region,
                 size_t begin = 0, size_t end = SIZE_MAX);
    // The frame's region: the whole target, or the rectangles that changed since the last.
    std::vector<PixelRect> region_;
    void PresentFrame();
    // Draws the views others draw over the game (an ad service's) onto the window's picture.
    void DrawOthersViews(const SDL_Rect& area);
    SurfacePtr ReadPixels(int width, int height);

    Engine& engine_;
    RendererConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;        // draws the frame
    SDL_Renderer* windowSdl_ = nullptr;  // the window's: sdl_ itself when it draws frame_
    SDL_Surface* surface_ = nullptr;     // what the frame is drawn on, headless or software
    SDL_Texture* frame_ = nullptr;       // accelerated window: the frame, copied into it to present
    SDL_Texture* shown_ = nullptr;       // software window: surface_ uploaded into it to present
    TextureCache* textures_ = nullptr;
    bool videoStarted_ = false;

    int frameWidth_ = 0, frameHeight_ = 0;
    bool haveFrame_ = false;
    bool redraw_ = false;
    bool fullRedraw_ = false;  // the next frame is drawn whole (asked for, or the target reset)
    bool partialRedraws_ = true;
    std::vector<DrawOp> ops_, lastOps_;  // this frame's calls and the frame's on the target
    bool lastOpsValid_ = false;          // lastOps_ drew exactly what the target holds
    std::vector<PixelRect> lastRedrawn_;
    bool needPresent_ = false;
    uint64_t drawnChange_ = 0;
    int outWidth_ = -1, outHeight_ = -1, windowWidth_ = -1, windowHeight_ = -1;
    Rect letterbox_{};
    uint64_t lastFrameTicks_ = 0;

    std::vector<OverlayDrawer*> overlays_;
    std::vector<const Camera*> warnedCameras_;
    bool warnedScreenSize_ = false;
    std::vector<SpriteRenderer*> sorted_;
    std::vector<Planned> plan_;
    std::vector<std::pair<const ImageSource*, RasterKey>> lastKeys_;  // the last frame's wants
    std::vector<Layer> layers_;  // the sprites of the frame being drawn, for composed pictures
    Composed still_, ahead_;
    bool gliding_ = false;  // the last frame's camera was on its way to a view
    uint64_t composedSerial_ = 0;
    bool standIns_ = false;  // the last frame showed a raster not made for its size
    bool composed_ = false;  // the last frame was drawn from composed pictures
    uint64_t jobsSeen_ = 0;  // finished rasterizing jobs when it was drawn

    uint64_t framesDrawn_ = 0, presents_ = 0;
    int spritesDrawn_ = 0;
};

// Lets scene files name Camera and SpriteRenderer.
void RegisterRenderComponents();

}  // namespace platform
