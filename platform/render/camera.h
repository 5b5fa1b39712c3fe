#pragma once
// The orthographic camera. It looks at the world from its object's position (rotation and scale
// of the object are not used); its view is 2 * orthographicSize world units high (more on a
// screen narrower than minAspect), and as wide as the game's screen aspect asks.
#include <optional>
#include <vector>

#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/render/material.h"

namespace platform {

// Where a camera looks from and how much it shows.
struct CameraView {
    Vec3 position;
    float orthographicSize = 0;
};

class Camera : public Component {
    PLATFORM_COMPONENT(Camera, Component)
    static void Describe(FieldTable<Camera>& t);

    // The main camera: the enabled camera on an object named "Main Camera" (the lowest depth
    // if there are several), else the enabled camera with the lowest depth; ties go to scene
    // order. Null when no camera is enabled.
    static Camera* Main(const Engine& engine);
    // Enabled cameras of the live scene in drawing order: by depth, then scene order.
    static std::vector<Camera*> InDrawOrder(const Engine& engine);

    // Half the view height in world units.
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size);
    // What the first camera to draw clears to (the screen is opaque: alpha is not used).
    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color);
    // Lower depths draw first.
    float Depth() const { return depth_; }
    void SetDepth(float depth);
    // Drawn behind everything this camera shows: the "_FrontTex" texture, covering the view
    // (keeping its aspect, centred). Null: none.
    const MaterialPtr& BackgroundMaterial() const { return backgroundMaterial_; }
    void SetBackgroundMaterial(MaterialPtr material);

    // The view a glide is heading to: the renderer prepares its rasters while the camera
    // moves, so that arriving costs nothing. Cleared once the camera is there.
    void SetUpcomingView(CameraView view) { upcoming_ = view; }
    void ClearUpcomingView() { upcoming_.reset(); }
    std::optional<CameraView> UpcomingView() const;

    // Width over height of the game's screen.
    float Aspect() const;
    // The narrowest view: on a screen narrower than this aspect the view keeps this width and
    // grows taller, so a tall phone shows more above and below, never less at the sides.
    // 0: the view is always 2 * orthographicSize high.
    float MinAspect() const { return minAspect_; }
    void SetMinAspect(float aspect);
    // Half the view height as drawn: orthographicSize, or more on a screen narrower than
    // MinAspect.
    float ViewHalfHeight() const { return ViewHalfHeightFor(orthographicSize_); }
    // The same for a view of another orthographic size (a glide's destination).
    float ViewHalfHeightFor(float orthographicSize) const;
    Vec3 Position() const;
    // Screen pixels per world unit.
    float ScreenPixelsPerUnit() const;
    // The world rectangle in view.
    Rect ViewRect() const;
    // Screen pixels (bottom-left origin, y up, the game's screen size) to world and back; the
    // world point's z is 0, the screen point's z is the world point's.
    Vec3 ScreenToWorld(Vec3 screenPixel) const;
    Vec3 WorldToScreen(Vec3 world) const;

  private:
    float orthographicSize_ = 5;
    Color backgroundColor_{0, 0, 0, 1};
    float depth_ = 0;
    float minAspect_ = 0;
    MaterialPtr backgroundMaterial_;
    std::optional<CameraView> upcoming_;
};

}  // namespace platform
