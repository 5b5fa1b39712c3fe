#include "platform/audio/audio_clip.h"

#include <SDL2/SDL_mixer.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "audio_fixture.h"

namespace audio_test {
namespace {

std::string DeviceName(const ::testing::TestParamInfo<Device>& info) {
    return info.param == Device::RealTime ? "WithDevice" : "Silent";
}

// Clips behave the same whether decoded for the device or only measured without one.
class AudioClipTest : public AudioTest, public ::testing::WithParamInterface<Device> {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        if (!IsSkipped()) StartEngine(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, AudioClipTest,
                         ::testing::Values(Device::RealTime, Device::NoModule), DeviceName);

TEST_P(AudioClipTest, LengthOfWavInAnySampleFormat) {
    struct Case {
        int rate, channels, bits;
    };
    for (Case c : {Case{22050, 1, 16}, Case{48000, 2, 16}, Case{8000, 1, 8}, Case{44100, 2, 32},
                   Case{11025, 2, 8}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                     std::to_string(c.bits) + " bit");
        std::string path = Wav("tone" + std::to_string(c.rate) + "_" + std::to_string(c.channels) +
                                   "_" + std::to_string(c.bits) + ".wav",
                               0.25, c.rate, c.channels, c.bits);
        auto loaded = AudioClip::LoadAsset(path);
        ASSERT_TRUE(loaded) << loaded.error();
        auto clip = *loaded;
        EXPECT_NEAR(clip->Length(), 0.25, 0.002);
        EXPECT_EQ(clip->Chunk() != nullptr, GetParam() == Device::RealTime);
    }
}

#ifdef __GLIBC__
// A decoded track holds its samples and no more: the mixer's conversion buffer is several
// times that for a 22 kHz mono file, megabytes a track.
TEST_F(AudioTest, DecodedSamplesKeepNoConversionSlack) {
    StartEngine(Device::RealTime);
    ASSERT_TRUE(audio->HasDevice());
    auto loaded = AudioClip::LoadAsset(Wav("slack.wav", 1.0, 22050, 1, 16));
    ASSERT_TRUE(loaded) << loaded.error();
    auto clip = *loaded;
    Mix_Chunk* chunk = clip->Chunk();
    ASSERT_NE(chunk, nullptr);
    EXPECT_LT(malloc_usable_size(chunk->abuf), chunk->alen + 4096u);
}
#endif

TEST_P(AudioClipTest, LengthOfOggVorbis) {
    std::string bytes = OggVorbisBytes(0.25);
    if (bytes.empty()) GTEST_SKIP() << "no Vorbis encoder on this machine to make a test file";
    std::string path = (dir / "tone.ogg").string();
    WriteFile(path, bytes);
    auto loaded = AudioClip::LoadAsset(path);
    ASSERT_TRUE(loaded) << loaded.error();
    auto clip = *loaded;
    EXPECT_NEAR(clip->Length(), 0.25, 0.005);
}

TEST_P(AudioClipTest, BadFilesGiveAnErrorAndPlayNothing) {
    std::string wav = WavBytes(0.25);
    std::string ogg = OggVorbisBytes(0.25);
    struct Case {
        const char* name;
        std::string bytes;  // empty name: no file at all
        bool write = true;
    };
    std::vector<Case> cases = {
        {"missing.wav", "", false},
        {"empty.wav", ""},
        {"words.wav", "these are words, not samples, and there are quite a few of them"},
        {"cut_header.wav", wav.substr(0, 30)},
        {"not_vorbis.ogg", std::string("OggS\0\x02", 6) + std::string(200, 'x')},
    };
    if (!ogg.empty()) cases.push_back({"cut_headers.ogg", ogg.substr(0, 40)});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (dir / c.name).string();
        if (c.write) WriteFile(path, c.bytes);
        auto clip = AudioClip::LoadAsset(path);
        EXPECT_FALSE(clip);
        EXPECT_FALSE(clip.error().empty());

        // Through a source: one error naming the file, however often it is asked to play.
        log->Clear();
        AudioSource* source = Source(std::string("Speaker ") + c.name, path);
        source->Play();
        source->Play();
        source->PlayOneShot(source->Clip());
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(log->Count(c.name), 1) << ::testing::PrintToString(log->Messages());
        if (audio) {
            EXPECT_EQ(audio->PlayingCount(), 0);
        }
    }
}

TEST_P(AudioClipTest, EmptyClipPlaysNothingEvenLooped) {
    AudioSource* source = Source("Speaker", Wav("empty.wav", 0), true);
    ASSERT_TRUE(source->Clip().Get());
    EXPECT_EQ(source->Clip().Get()->Length(), 0);
    source->Play();
    source->PlayOneShot(source->Clip());
    Frames(1);
    EXPECT_FALSE(source->IsPlaying());
    if (audio) {
        EXPECT_EQ(audio->PlayingCount(), 0);
    }
}

TEST_P(AudioClipTest, OneFileIsDecodedOnceForAllItsUsers) {
    std::string path = Wav("shared.wav", 0.1);
    auto a = AudioClip::LoadAsset(path);
    auto b = AudioClip::LoadAsset(path);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
}

// A music track decodes on a worker thread when it is played: it is timed at once from its
// headers, a sound asked for meanwhile counts as playing and reaches a channel on the first
// frame after the samples are ready; stopping it before then keeps it silent. Once nothing
// plays it, its samples are freed, and the next play decodes it again.
TEST_F(AudioTest, LongClipsDecodeInTheBackgroundAndStartWhenReady) {
    StartEngine(Device::RealTime);
    ASSERT_TRUE(audio->HasDevice());
    // 30 s of 22 kHz mono (1.3 MB): converting it to the device's format takes the worker far
    // longer than the next few lines take here.
    std::string path = Wav("track.wav", 30.0);
    ASSERT_GE(fs::file_size(path), AudioClip::kBackgroundDecodeBytes);
    auto loaded = AudioClip::LoadAsset(path);
    ASSERT_TRUE(loaded) << loaded.error();
    auto clip = *loaded;
    EXPECT_FALSE(clip->Decoding()) << "a track is decoded when it plays, not when it loads";
    EXPECT_NEAR(clip->Length(), 30.0, 0.01);

    Sound kept = Sound::Start(*clip, 0.5f, false, 0);
    EXPECT_TRUE(clip->Decoding()) << "starting returned before the samples were made";
    Sound dropped = Sound::Start(*clip, 1, false, 0);
    EXPECT_EQ(audio->PlayingCount(), 0) << "nothing reaches a channel before its samples exist";
    EXPECT_TRUE(kept.IsPlaying(0));
    dropped.Stop();
    EXPECT_FALSE(dropped.IsPlaying(0));
    kept.SetVolume(0.25f);

    ASSERT_TRUE(WaitFor([&] { return !clip->Decoding(); }));
    Frames(1);
    EXPECT_TRUE(kept.IsPlaying(0.1));
    EXPECT_EQ(audio->PlayingCount(), 1) << "only the sound still wanted starts";
    EXPECT_EQ(PlayingVolumes(), std::vector<int>{32}) << "at the volume set while it waited";
    ASSERT_NE(clip->Chunk(), nullptr);
    kept.Stop();
    EXPECT_EQ(audio->PlayingCount(), 0);
    Frames(1);
    EXPECT_FALSE(clip->HoldsSamples()) << "a track nothing plays keeps no samples";

    [[maybe_unused]] Sound again = Sound::Start(*clip, 1, false, 0);  // kept playing
    ASSERT_TRUE(WaitFor([&] { return !clip->Decoding(); }));
    Frames(1);
    EXPECT_EQ(audio->PlayingCount(), 1);
    EXPECT_TRUE(clip->HoldsSamples());
    for (auto& e : log->Entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

// Closing the device while a track still decodes takes the late samples back with it.
TEST_F(AudioTest, DeviceClosingDuringABackgroundDecodeLosesNothing) {
    StartEngine(Device::RealTime);
    std::string path = Wav("track.wav", 30.0);
    auto loaded = AudioClip::LoadAsset(path);
    ASSERT_TRUE(loaded) << loaded.error();
    auto clip = *loaded;
    Sound s = Sound::Start(*clip, 1, true, 0);
    engine.reset();  // the Audio module closes the mixer now
    EXPECT_FALSE(clip->Decoding());
    EXPECT_EQ(clip->Chunk(), nullptr);
    EXPECT_FALSE(s.IsPlaying(0));
}

// A clip made without a device outlives devices that open and close around it.
TEST_F(AudioTest, ClipFollowsTheDeviceOpeningAndClosing) {
    StartEngine(Device::NoModule);
    auto clip = AudioClip::Load(Wav("tone.wav", 0.25));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Chunk(), nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
            Audio device;
            ASSERT_TRUE(device.HasDevice());
            EXPECT_NE(clip->Chunk(), nullptr);
            EXPECT_NEAR(clip->Length(), 0.25, 0.002);
            Sound s = Sound::Start(*clip, 1, true, 0);
            EXPECT_TRUE(s.IsPlaying(0));
            EXPECT_EQ(device.PlayingCount(), 1);
        }
        EXPECT_EQ(clip->Chunk(), nullptr);  // released with the device
    }
}

}  // namespace
}  // namespace audio_test
