#include "game/screen/camera_framing.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/loop/engine.h"

namespace Quarn::SlotDecorator {

using namespace platform;

namespace {

// Squared distances below the float nearest 1e-10 count as no move.
constexpr float kSameSpotSquared = 9.9999994e-11f;

// The first camera on the group's object or below it, depth first in child order, among
// objects active in the hierarchy. Markers are usually disabled cameras so they draw nothing:
// only their object's activity counts.
const Camera* FramingMarker(const ItemGroup* group) {
    return group ? group->Object().GetComponentInTree<Camera>(/*includeInactive=*/false) : nullptr;
}

}  // namespace

void CameraFraming::RecordDefaultFraming() {
    defaultCameraPos = host_.Object().WorldPosition();
    if (const platform::Camera* cam = camera_.Get())
        defaultCameraOrthoSize = cam->OrthographicSize();
}

void CameraFraming::FrameItemGroup(const ItemGroup* group) {
    if (const Camera* marker = FramingMarker(group))
        LerpCameraToPosAndSize(marker->Object().WorldPosition(), marker->OrthographicSize());
    else
        LerpCameraToPosAndSize(defaultCameraPos, defaultCameraOrthoSize);
}

Result<> CameraFraming::Check(const std::string& where) const {
    // Linking has not run in a scene that was not started: look on the object itself.
    if (host_.Object().GetComponent<Camera>()) return Ok();
    return Fail(where + " has no Camera on its own object: the group framing has no view to move");
}

void CameraFraming::LerpCameraToPosAndSize(Vec3 reqPos, float reqSize) {
    Camera* cam = camera_.Get();
    if (!cam) {
        Log::Error("[LerpCameraToPosAndSize] camera is not set; the view stays as it is");
        return;
    }
    const Vec3 d = host_.Object().WorldPosition() - reqPos;
    // Already there: a glide in progress goes on.
    if (d.x * d.x + d.y * d.y + d.z * d.z < kSameSpotSquared && cam->OrthographicSize() == reqSize)
        return;
    if (cameraTransitionDurationSec == 0) {
        SetCameraPosAndSize(reqPos, reqSize);
        return;
    }
    // A new glide ends every routine of the component, not only an earlier glide.
    host_.StopAllRoutines();
    host_.StartRoutine(LerpCameraToPosAndSizeRoutine(reqPos, reqSize));
}

void CameraFraming::SetCameraPosAndSize(Vec3 reqPos, float reqSize) {
    host_.Object().SetWorldPosition(reqPos);
    if (Camera* cam = camera_.Get()) cam->SetOrthographicSize(reqSize);
}

Routine CameraFraming::LerpCameraToPosAndSizeRoutine(Vec3 reqPos, float reqSize) {
    const double transitionStartTimestamp = host_.GetEngine().Time().time;
    const float duration = cameraTransitionDurationSec;
    const double transitionEndTimestamp = transitionStartTimestamp + duration;
    const Vec3 initialPos = host_.Object().WorldPosition();
    Camera* cam = camera_.Get();
    const float initialSize = cam ? cam->OrthographicSize() : reqSize;
    // The renderer readies the destination's pictures during the glide.
    if (cam) cam->SetUpcomingView({reqPos, reqSize});
    for (;;) {
        const double now = host_.GetEngine().Time().time;
        // The last step lands exactly on the target, whatever the frame timing.
        if (!(now < transitionEndTimestamp)) {
            SetCameraPosAndSize(reqPos, reqSize);
            co_return;
        }
        const float t =
            std::clamp(static_cast<float>((now - transitionStartTimestamp) / duration), 0.0f, 1.0f);
        SetCameraPosAndSize(Lerp(initialPos, reqPos, t), Lerp(initialSize, reqSize, t));
        co_await NextFrame();
    }
}

}  // namespace Quarn::SlotDecorator
