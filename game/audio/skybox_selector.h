#pragma once
// SkyboxSelector: puts the scene's chosen picture into the sky material's "_FrontTex" at
// start-up. The material itself changes, so everything drawn with it (the camera's background)
// shows the new picture.
#include "game/framework/checked_behaviour.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"

namespace Quarn::SlotDecorator {

class SkyboxSelector : public CheckedBehaviour {
    PLATFORM_COMPONENT(SkyboxSelector, CheckedBehaviour)
    static void Describe(platform::FieldTable<SkyboxSelector>& t);

  protected:
    void OnAwake() override;

  private:
    platform::MaterialPtr skyboxMaterial;
    platform::SpritePtr skyboxTexture;
};

}  // namespace Quarn::SlotDecorator
