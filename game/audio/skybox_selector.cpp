#include "game/audio/skybox_selector.h"

namespace Quarn::SlotDecorator {

void SkyboxSelector::Describe(platform::FieldTable<SkyboxSelector>& t) {
    t.PrivateField("skyboxMaterial", &SkyboxSelector::skyboxMaterial);
    t.PrivateField("skyboxTexture", &SkyboxSelector::skyboxTexture);
}

void SkyboxSelector::OnAwake() {
    // Either one left unset: the material keeps the picture it was authored with.
    if (skyboxMaterial && skyboxTexture)
        skyboxMaterial->SetTexture(GetEngine(), "_FrontTex", skyboxTexture);
}

}  // namespace Quarn::SlotDecorator
