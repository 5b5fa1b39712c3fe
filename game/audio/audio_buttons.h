#pragma once
// Two small controls of the audio switches:
//
// AudioSwitch, on a UI button: each press turns the music or the sound effects ("music" or
// "sound" in `setting`) on or off through Settings, at once and for the next start, and its
// image shows `onSprite` or `offSprite`.
//
// ButtonSound, on a UI button (a pooled template's copies carry it too): each press plays
// `clip` once through Sound, so only while sound effects are on.
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/loop/engine.h"
#include "platform/reflect/asset.h"
#include "platform/reflect/field_table.h"
#include "platform/render/sprite.h"

namespace Quarn::Audio {

class AudioSwitch : public platform::Component {
    PLATFORM_COMPONENT(AudioSwitch, platform::Component)
    static void Describe(platform::FieldTable<AudioSwitch>& t);

    /// Turns the switch over, as a press does.
    void Toggle();
    /// Shows the switch's present state.
    void ShowState();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool IsMusic() const { return setting == "music"; }

    std::string setting = "music";
    platform::SpritePtr onSprite;
    platform::SpritePtr offSprite;
    int listener_ = 0;
};

class ButtonSound : public platform::Component {
    PLATFORM_COMPONENT(ButtonSound, platform::Component)
    static void Describe(platform::FieldTable<ButtonSound>& t);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    platform::AssetRef<platform::AudioClip> clip;
    int listener_ = 0;
};

}  // namespace Quarn::Audio
