#include "game/audio/sound.h"

#include <string>

#include "game/audio/settings.h"
#include "platform/core/log.h"

namespace Quarn::Audio {

namespace {

// Sound on and somewhere to play it; a missing source is a scene mistake worth a line.
bool CanPlay(const platform::AudioSource* audioSource, const std::string& clipName) {
    if (!Settings::IsSoundOn()) return false;
    if (audioSource) return true;
    platform::Log::Error("[Sound] 오디오 소스가 없어 효과음을 재생할 수 없습니다: " +
                         (clipName.empty() ? std::string("(no clip)") : clipName));
    return false;
}

}  // namespace

void Sound::Play(platform::AudioSource* audioSource, platform::AudioClip* audioClip) {
    Play(audioSource, audioClip, 1.0f);
}

void Sound::Play(platform::AudioSource* audioSource, platform::AudioClip* audioClip,
                 float volumeScale) {
    if (CanPlay(audioSource, audioClip ? audioClip->Path() : std::string()))
        audioSource->PlayOneShot(audioClip, volumeScale);
}

void Sound::Play(platform::AudioSource* audioSource,
                 const platform::AssetRef<platform::AudioClip>& audioClip, float volumeScale) {
    // Checked before the clip is loaded, so a game with sound off never decodes its effects.
    if (CanPlay(audioSource, audioClip.Path()))
        audioSource->PlayOneShot(audioClip.IsSet() ? audioClip.Get() : nullptr, volumeScale);
}

}  // namespace Quarn::Audio
