// SlotDecorator's camera framing: each item group may carry a camera as a marker of the view it
// wants; selecting the group glides the decorator's own camera there, linearly in game time.
#include <algorithm>

#include "game/dressup/slot_decorator.h"
#include "platform/core/log.h"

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

void SlotDecorator::SetCameraParamsForItemGroup(int32_t groupIndex) {
    const ItemGroup* group =
        groupIndex >= 0 && static_cast<size_t>(groupIndex) < viewedItemGroups.size()
            ? viewedItemGroups[static_cast<size_t>(groupIndex)].Get()
            : nullptr;
    if (const Camera* marker = FramingMarker(group))
        LerpCameraToPosAndSize(marker->Object().WorldPosition(), marker->OrthographicSize());
    else
        LerpCameraToPosAndSize(defaultCameraPos, defaultCameraOrthoSize);
}

void SlotDecorator::LerpCameraToPosAndSize(Vec3 reqPos, float reqSize) {
    Camera* cam = camera.Get();
    if (!cam) {
        Log::Error("[LerpCameraToPosAndSize] camera is not set; the view stays as it is");
        return;
    }
    const Vec3 d = Object().WorldPosition() - reqPos;
    // Already there: a glide in progress goes on.
    if (d.x * d.x + d.y * d.y + d.z * d.z < kSameSpotSquared && cam->OrthographicSize() == reqSize)
        return;
    if (cameraTransitionDurationSec == 0) {
        SetCameraPosAndSize(reqPos, reqSize);
        return;
    }
    // A new glide ends every routine of the component, not only an earlier glide.
    StopAllRoutines();
    StartRoutine(LerpCameraToPosAndSizeRoutine(reqPos, reqSize));
}

void SlotDecorator::SetCameraPosAndSize(Vec3 reqPos, float reqSize) {
    Object().SetWorldPosition(reqPos);
    if (Camera* cam = camera.Get()) cam->SetOrthographicSize(reqSize);
}

Routine SlotDecorator::LerpCameraToPosAndSizeRoutine(Vec3 reqPos, float reqSize) {
    const double transitionStartTimestamp = GetEngine().Time().time;
    const float duration = cameraTransitionDurationSec;
    const double transitionEndTimestamp = transitionStartTimestamp + duration;
    const Vec3 initialPos = Object().WorldPosition();
    Camera* cam = camera.Get();
    const float initialSize = cam ? cam->OrthographicSize() : reqSize;
    // The renderer readies the destination's pictures during the glide.
    if (cam) cam->SetUpcomingView({reqPos, reqSize});
    for (;;) {
        const double now = GetEngine().Time().time;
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
