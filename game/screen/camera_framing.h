#pragma once
// Camera framing: each item group may carry a camera as a marker of the view it wants; selecting
// the group glides the decorator's camera there, linearly in game time. The glide is a routine
// of the host component, so a new glide ends every routine of that component.
#include "game/dressup/item.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/result.h"
#include "platform/render/camera.h"
#include "platform/scene/routine.h"

namespace Quarn::SlotDecorator {

class CameraFraming {
  public:
    /// `host` is the object that moves (it carries `camera`) and runs the glide.
    CameraFraming(platform::Component& host, const platform::Ref<platform::Camera>& camera)
        : host_(host), camera_(camera) {}

    /// Start-up: the framing of a group without a marker is the one the scene starts with.
    void RecordDefaultFraming();
    /// Glides to the group's marker, or to the default framing for none or no marker.
    void FrameItemGroup(const ItemGroup* group);
    void LerpCameraToPosAndSize(platform::Vec3 reqPos, float reqSize);
    void SetCameraPosAndSize(platform::Vec3 reqPos, float reqSize);
    /// For a scene that was not started: the host's object must carry the camera itself.
    platform::Result<> Check(const std::string& where) const;

    float cameraTransitionDurationSec = 0;  // zero: the camera jumps to a group's framing
    platform::Vec3 defaultCameraPos{0, 0, -10};
    float defaultCameraOrthoSize = 8;

  private:
    platform::Routine LerpCameraToPosAndSizeRoutine(platform::Vec3 reqPos, float reqSize);

    platform::Component& host_;
    const platform::Ref<platform::Camera>& camera_;
};

}  // namespace Quarn::SlotDecorator
