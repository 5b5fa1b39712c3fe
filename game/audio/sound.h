#pragma once
// One-shot sound effects that follow the sound switch of Settings.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/reflect/asset.h"

namespace Quarn::Audio {

class Sound {
  public:
    /// Plays `audioClip` once over whatever `audioSource` plays, at its volume; only while
    /// sound effects are on.
    static void Play(platform::AudioSource* audioSource, platform::AudioClip* audioClip);
    /// The same at `volumeScale` times the source's volume.
    static void Play(platform::AudioSource* audioSource, platform::AudioClip* audioClip,
                     float volumeScale);
    /// For clip fields: the clip is loaded on first use.
    static void Play(platform::AudioSource* audioSource,
                     const platform::AssetRef<platform::AudioClip>& audioClip,
                     float volumeScale = 1.0f);
};

}  // namespace Quarn::Audio
