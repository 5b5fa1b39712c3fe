/*
 * Checks the music and sound switches, the listener list behind their notification, and one-shot
 * sound effects. The switches are read from the engine's stored preferences once and then kept
 * until Unload, which the fixture's Start calls, so each Start acts as a new run. The effect tests
 * go through a real mixer on SDL's dummy driver and read its channels for what is playing and how
 * loud. Where no audio source is given, the log is the evidence instead.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "game/audio/settings.h"
#include "game/audio/sound.h"
#include "music_fixture.h"
#include "platform/audio/audio.h"

using namespace music_test;
using Quarn::Audio::Notification;
using Quarn::Audio::Settings;
using Quarn::Audio::Sound;
using ::testing::ElementsAre;

namespace {

TEST_F(MusicTest, SwitchesAreOnUnlessStoredAsZeroAndReadOncePerRun) {
    struct Case {
        std::map<std::string, int> prefs;
        bool music, sound;
    };
    // Only a stored zero switches off: the last case has 5 and -1, and both count as on.
    for (const Case& c :
         {Case{{}, true, true}, Case{{{"music", 0}}, false, true},
          Case{{{"sound", 0}}, true, false}, Case{{{"music", 0}, {"sound", 0}}, false, false},
          Case{{{"music", 5}, {"sound", -1}}, true, true}}) {
        SCOPED_TRACE(::testing::PrintToString(c.prefs));
        Start(c.prefs);
        EXPECT_EQ(Settings::IsMusicOn(), c.music);
        EXPECT_EQ(Settings::IsSoundOn(), c.sound);
        // Later writes are not seen in this run.
        engine->Prefs().SetInt("music", c.music ? 0 : 1);
        engine->Prefs().SetInt("sound", c.sound ? 0 : 1);
        // The store now holds the opposite values, so an answer that still matches comes from the
        // first read.
        EXPECT_EQ(Settings::IsMusicOn(), c.music);
        EXPECT_EQ(Settings::IsSoundOn(), c.sound);
    }
}

TEST(NotificationTest, CallsInOrderAndCopesWithListenersThatChangeTheList) {
    Notification n;
    std::vector<std::string> calls;
    // Only the addresses matter, as keys for Add and Remove; the values are never read.
    int a, b, c;
    // Runs in the middle of Invoke: b is dropped before its turn, and c joins too late for this
    // round. The list is then a, c.
    n.Add(&a,
          [&] { calls.push_back("a"), n.Remove(&b), n.Add(&c, [&] { calls.push_back("c"); }); });
    n.Add(&b, [&] { calls.push_back("b"); });
    n.Invoke();
    EXPECT_THAT(calls, ElementsAre("a")) << "b was removed by a; c waits for the next call";
    calls.clear();
    // Without this, the next Invoke would run a's listener again ahead of c.
    n.Remove(&a);
    n.Invoke();
    EXPECT_THAT(calls, ElementsAre("c"));
    EXPECT_EQ(n.Count(), 1u);
}

// One-shots need a mixer to be seen: the dummy driver plays them in real time, and the test
// looks at the mixer's channels at once instead of waiting.
class SoundTest : public MusicTest {
  protected:
    void SetUp() override {
        // SDL picks its driver when audio is initialised, so the variable set below would have no
        // effect on audio already running.
        if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio is already running";
        MusicTest::SetUp();
        // Copied into a string because setenv may invalidate the pointer getenv returned.
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) oldDriver = d;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // The engine, and the audio module it owns, goes before the driver variable is put back.
        MusicTest::TearDown();
        if (oldDriver)
            setenv("SDL_AUDIODRIVER", oldDriver->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    // Returns null when no device could be opened; the caller then skips the test.
    platform::AudioSource* StartWithSource(const std::map<std::string, int>& prefs) {
        Start(prefs);
        audio =
            static_cast<platform::Audio*>(engine->AddModule(std::make_unique<platform::Audio>()));
        if (!audio->HasDevice()) return nullptr;
        auto* source = engine->CreateObject("Camera")->AddComponent<platform::AudioSource>();
        source->SetVolume(0.5f);
        return source;
    }
    static std::vector<int> PlayingVolumes() {
        std::vector<int> out;
        // An argument of -1 only queries: Mix_AllocateChannels returns the channel count and
        // Mix_Volume the current volume, on a scale up to 128. Results come in channel order.
        for (int i = 0, n = Mix_AllocateChannels(-1); i < n; ++i)
            if (Mix_Playing(i)) out.push_back(Mix_Volume(i, -1));
        return out;
    }

    std::optional<std::string> oldDriver;
    platform::Audio* audio = nullptr;
};

TEST_F(SoundTest, PlaysOneShotsAtTheScaledVolumeOnlyWhileSoundIsOn) {
    // Long enough that all three one-shots are still playing when the channels are read.
    Wav("shutter.wav", 5.0);
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound 0");
        platform::AudioSource* source = StartWithSource(
            soundOn ? std::map<std::string, int>{} : std::map<std::string, int>{{"sound", 0}});
        if (!source) GTEST_SKIP() << "no audio device on this machine";
        auto clip = platform::AudioClip::Load((dir / "audio/shutter.wav").string());
        ASSERT_TRUE(clip);
        Sound::Play(source, clip.get());        // the source's volume: 0.5 of 128
        Sound::Play(source, clip.get(), 0.5f);  // half of that
        platform::AssetRef<platform::AudioClip> field("audio/shutter.wav",
                                                      (dir / "audio/shutter.wav").string());
        // The asset reference form scales the same way: 0.25 x 0.5 x 128 = 16.
        Sound::Play(source, field, 0.25f);
        if (soundOn)
            EXPECT_THAT(PlayingVolumes(), ElementsAre(64, 32, 16));
        else
            EXPECT_TRUE(PlayingVolumes().empty());
        EXPECT_FALSE(source->IsPlaying()) << "one-shots leave the source's own clip alone";
    }
}

TEST_F(MusicTest, SoundWithoutASourceIsReportedOnlyWhenItWouldPlay) {
    Start();
    Sound::Play(nullptr, nullptr);
    // The path does not exist, so an attempt to load it could add an error line of its own and
    // break the exact match below.
    Sound::Play(nullptr, platform::AssetRef<platform::AudioClip>("audio/x.wav", "/nowhere/x.wav"));
    EXPECT_THAT(Lines(platform::LogLevel::Error),
                ElementsAre("[Sound] 오디오 소스가 없어 효과음을 재생할 수 없습니다: (no clip)",
                            "[Sound] 오디오 소스가 없어 효과음을 재생할 수 없습니다: audio/x.wav"))
        << "the clip is not loaded for a missing source";
    log->Clear();
    // With sound off even a missing source goes unreported, so the switch is what decides first.
    Start({{"sound", 0}});
    Sound::Play(nullptr, nullptr, 1.0f);
    EXPECT_TRUE(log->Messages().empty());
}

}  // namespace
