/*
 * Derives the camera's view from its object's position, its orthographic size and the engine's
 * current screen size, computing it anew on each call. ViewHalfHeightFor applies the minimum
 * aspect, and the pixel scale, view rectangle and point conversions all build on it, so they agree
 * with each other. The setters tell the engine only when a value really differs.
 */
#include "platform/render/camera.h"

#include <algorithm>

namespace platform {

// The upcoming view is not in this table, so scene loading and copying through it leave that out.
void Camera::Describe(FieldTable<Camera>& t) {
    t.PrivateField("orthographicSize", &Camera::orthographicSize_);
    t.PrivateField("backgroundColor", &Camera::backgroundColor_);
    t.PrivateField("depth", &Camera::depth_);
    t.PrivateField("backgroundMaterial", &Camera::backgroundMaterial_);
    t.PrivateField("minAspect", &Camera::minAspect_);
}

std::vector<Camera*> Camera::InDrawOrder(const Engine& engine) {
    std::vector<Camera*> cameras = engine.FindComponents<Camera>();
    // The sort must be stable: cameras of equal depth keep the order in which the engine listed
    // them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth_ < b->depth_; });
    return cameras;
}

Camera* Camera::Main(const Engine& engine) {
    std::vector<Camera*> cameras = InDrawOrder(engine);
    // The list is already sorted, so the first name match is also the one with the lowest depth.
    for (Camera* c : cameras)
        if (c->Object().Name() == "Main Camera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::SetOrthographicSize(float size) {
    if (size == orthographicSize_) return;
    orthographicSize_ = size;
    GetEngine().MarkChanged();
}

void Camera::SetBackgroundColor(Color color) {
    if (color == backgroundColor_) return;
    backgroundColor_ = color;
    GetEngine().MarkChanged();
}

void Camera::SetDepth(float depth) {
    if (depth == depth_) return;
    depth_ = depth;
    GetEngine().MarkChanged();
}

void Camera::SetBackgroundMaterial(MaterialPtr material) {
    if (material == backgroundMaterial_) return;
    backgroundMaterial_ = std::move(material);
    GetEngine().MarkChanged();
}

float Camera::Aspect() const {
    const ScreenMapping& s = GetEngine().Screen();
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.f;
}

void Camera::SetMinAspect(float aspect) {
    if (aspect == minAspect_) return;
    minAspect_ = aspect;
    GetEngine().MarkChanged();
}

// Keeps the half width at orthographicSize * minAspect. With size 5, minAspect 0.6 and a screen
// aspect of 0.5, the half height becomes 6 and the half width 6 * 0.5 = 3, the same as 5 * 0.6.
float Camera::ViewHalfHeightFor(float orthographicSize) const {
    float aspect = Aspect();
    if (minAspect_ > 0 && aspect > 0 && aspect < minAspect_)
        return orthographicSize * minAspect_ / aspect;
    return orthographicSize;
}

Vec3 Camera::Position() const {
    return Object().WorldPosition();
}

// A screen 1000 pixels high with a half height of 5 gives 100. A size of zero or less gives 0,
// which ScreenToWorld must test before dividing.
float Camera::ScreenPixelsPerUnit() const {
    const ScreenMapping& s = GetEngine().Screen();
    return orthographicSize_ > 0 ? static_cast<float>(s.height) / (2 * ViewHalfHeight()) : 0.f;
}

Rect Camera::ViewRect() const {
    Vec3 p = Position();
    float h = ViewHalfHeight(), w = h * Aspect();
    return {p.x - w, p.y - h, 2 * w, 2 * h};
}

Vec3 Camera::ScreenToWorld(Vec3 screen) const {
    const ScreenMapping& s = GetEngine().Screen();
    float k = ScreenPixelsPerUnit();
    if (k <= 0) return Position();
    Vec3 p = Position();
    return {(screen.x - s.width * 0.5f) / k + p.x, (screen.y - s.height * 0.5f) / k + p.y, 0};
}

Vec3 Camera::WorldToScreen(Vec3 world) const {
    const ScreenMapping& s = GetEngine().Screen();
    float k = ScreenPixelsPerUnit();
    Vec3 p = Position();
    return {(world.x - p.x) * k + s.width * 0.5f, (world.y - p.y) * k + s.height * 0.5f, world.z};
}

std::optional<CameraView> Camera::UpcomingView() const {
    if (!upcoming_) return std::nullopt;
    Vec3 p = Position();
    // The comparison is exact and ignores z, so a glide has to finish on the very same x, y and
    // size to count as arrived.
    if (p.x == upcoming_->position.x && p.y == upcoming_->position.y &&
        orthographicSize_ == upcoming_->orthographicSize)
        return std::nullopt;  // arrived
    return upcoming_;
}

}  // namespace platform
