/*
 * Both controls hook a listener onto the UiButton of their own object when enabled and take it off
 * when disabled, keeping its id in between. A press on the switch flips a value in Settings and
 * redraws the image from it; a press on the sound control goes to Sound, which decides whether
 * anything is heard.
 */
#include "game/audio/audio_buttons.h"

#include "game/audio/settings.h"
#include "game/audio/sound.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/visual.h"

namespace Quarn::Audio {

using namespace platform;

void AudioSwitch::Describe(FieldTable<AudioSwitch>& t) {
    t.Field("setting", &AudioSwitch::setting);
    t.Field("onSprite", &AudioSwitch::onSprite);
    t.Field("offSprite", &AudioSwitch::offSprite);
}

void AudioSwitch::OnEnable() {
    // IsMusic tests only for "music", so without this return a misspelt setting would flip the
    // sound effects.
    if (setting != "music" && setting != "sound") {
        Log::Error("[AudioSwitch] " + Object().Path() + ": setting \"" + setting +
                   "\" is neither \"music\" nor \"sound\"; the switch does nothing");
        return;
    }
    if (UiButton* button = GetComponent<UiButton>()) {
        Ref<AudioSwitch> self(this);
        listener_ = button->AddListener([self] {
            if (AudioSwitch* s = self.Get()) s->Toggle();
        });
    }
    ShowState();
}

void AudioSwitch::OnDisable() {
    if (UiButton* button = GetComponent<UiButton>(); button && listener_)
        button->RemoveListener(listener_);
    // Zero means no listener is held; enabling again adds a new one, so a press toggles once.
    listener_ = 0;
}

void AudioSwitch::Toggle() {
    if (IsMusic())
        Settings::SetMusicOn(!Settings::IsMusicOn());
    else
        Settings::SetSoundOn(!Settings::IsSoundOn());
    // Redraws this switch alone; another one for the same setting keeps its picture until its own
    // ShowState runs.
    ShowState();
}

void AudioSwitch::ShowState() {
    bool on = IsMusic() ? Settings::IsMusicOn() : Settings::IsSoundOn();
    if (UiImage* image = GetComponent<UiImage>()) image->SetSprite(on ? onSprite : offSprite);
}

void ButtonSound::Describe(FieldTable<ButtonSound>& t) {
    t.Field("clip", &ButtonSound::clip);
}

void ButtonSound::OnEnable() {
    UiButton* button = GetComponent<UiButton>();
    if (!button) return;
    Ref<ButtonSound> self(this);
    listener_ = button->AddListener([self] {
        ButtonSound* s = self.Get();
        if (!s) return;
        // Looked up at each press; with no source in the scene, null reaches Sound, which logs an
        // error if sound is on.
        std::vector<AudioSource*> sources = s->GetEngine().FindComponents<AudioSource>();
        Sound::Play(sources.empty() ? nullptr : sources.front(), s->clip);
    });
}

void ButtonSound::OnDisable() {
    if (UiButton* button = GetComponent<UiButton>(); button && listener_)
        button->RemoveListener(listener_);
    listener_ = 0;
}

}  // namespace Quarn::Audio
