#pragma once
// The audio components scene files name: AudioSource plays clips from its object, AudioListener
// marks the listener and carries the master volume.
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/reflect/field_table.h"

namespace platform {

// Plays one clip (Play/Stop/IsPlaying) and any number of one-shots layered over it. Switching
// the source or its object off, or destroying either, stops everything it plays.
class AudioSource : public Component {
    PLATFORM_COMPONENT(AudioSource, Component)
    static void Describe(FieldTable<AudioSource>& t);

    /// Plays the clip from its start, replacing what Play started before. A clip that cannot
    /// be loaded logs an error once and plays nothing; a switched-off source plays nothing.
    void Play();
    /// Stops the clip Play started; one-shots play on to their end.
    void Stop();
    /// Whether the clip Play started still plays (one-shots do not count).
    bool IsPlaying() const;
    /// Plays `clip` once over whatever plays, at the source's volume times `volumeScale`.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);
    void PlayOneShot(const AssetRef<AudioClip>& clip, float volumeScale = 1) {
        PlayOneShot(clip.Get(), volumeScale);
    }

    /// One-shots still playing.
    int OneShotsPlaying() const;

    /// A different clip stops the one playing.
    void SetClip(AssetRef<AudioClip> clip);
    const AssetRef<AudioClip>& Clip() const { return clip_; }
    /// 0..1 (clamped); applies at once to what plays.
    void SetVolume(float volume);
    float Volume() const;
    /// Takes effect at the next Play.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    void SetPlayOnStart(bool play) { playOnStart_ = play; }
    bool PlayOnStart() const { return playOnStart_; }

  protected:
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Playing {
        Sound sound;
        std::shared_ptr<AudioClip> clip;  // kept alive while it plays
        float scale = 1;
    };
    double Now() const;
    bool Start(Playing& slot, AudioClip* clip, float scale, bool loop);
    void StopAll();

    AssetRef<AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnStart_ = false;
    Playing main_;
    std::vector<Playing> oneShots_;
};

// The ear of the scene. Its volume (0..1) scales every sound; with no listener enabled sounds
// play at their own volume.
class AudioListener : public Component {
    PLATFORM_COMPONENT(AudioListener, Component)
    static void Describe(FieldTable<AudioListener>& t);

    float Volume() const;
    /// 0..1 (clamped); applies at once to what plays.
    void SetVolume(float volume);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    float volume_ = 1;
};

/// Lets scene files name AudioSource and AudioListener.
void RegisterAudioComponents();

}  // namespace platform
