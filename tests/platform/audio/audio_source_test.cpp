/*
 * Drives AudioSource and AudioListener through a stepping engine and checks both what a source
 * reports and what the mixer's channels hold. Fixture tests choose a driver with StartEngine
 * before creating objects, since the engine must exist first. Tests that look at a sound midway
 * use the real-time driver with long or looped clips, and those that need a sound to end use the
 * fast driver and poll with WaitFor. The silent suite has no channels to look at, so it moves time
 * on with Frames and reads IsPlaying and the log.
 */
#include "platform/audio/audio_source.h"

#include <fstream>

#include "audio_fixture.h"

namespace audio_test {
namespace {

// Long enough that nothing ends by itself while a real-time test looks at it.
constexpr double kLong = 5;

TEST_F(AudioTest, PlayRestartsAndStopEnds) {
    StartEngine(Device::RealTime);
    AudioSource* source = Source("Speaker", Wav("long.wav", kLong));
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->Play();  // from the start again, not a second copy
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 1);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0);
    source->Stop();  // stopping twice is harmless
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    source->SetClip(source->Clip());
    EXPECT_TRUE(source->IsPlaying()) << "the same clip again goes on playing";
    // The new file has the same length and contents as the first, so only its being a different
    // file can end the sound.
    source->SetClip(Asset(Wav("other.wav", kLong)));
    EXPECT_FALSE(source->IsPlaying()) << "another clip ends the one playing";
    EXPECT_EQ(audio->PlayingCount(), 0);
}

// The fast driver lets a 0.25 s clip run out well inside WaitFor's 3 s limit, so natural endings
// can be tested without stepping the engine.
TEST_F(AudioTest, ClipsEndOneShotsEndAndLoopsPlayOn) {
    StartEngine(Device::Fast);
    std::string tone = Wav("tone.wav", 0.25);
    AudioSource* once = Source("Once", tone);
    AudioSource* looped = Source("Looped", tone, true);
    once->Play();
    looped->Play();
    looped->PlayOneShot(AudioClip::Load(tone).get());
    ASSERT_TRUE(WaitFor([&] { return !once->IsPlaying(); })) << "a 0.25 s clip never ended";
    // Three sounds were started and the source named Once has already ended, so a count of 1 means
    // the one-shot is gone too and just the loop is left.
    ASSERT_TRUE(WaitFor([&] { return audio->PlayingCount() == 1; })) << "the one-shot never ended";
    // The disk driver mixes the loop many times over while this waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(looped->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 1);
}

// Channels are reused: a source whose sound ended must not reach the next sound on its channel.
TEST_F(AudioTest, EndedSoundLetsGoOfItsChannel) {
    StartEngine(Device::Fast);
    AudioSource* first = Source("First", Wav("tone.wav", 0.25));
    first->Play();
    ASSERT_TRUE(WaitFor([&] { return !first->IsPlaying(); }));
    // Created only after the first sound has ended, so that channel 0 is free to be taken again.
    AudioSource* second = Source("Second", Wav("loop.wav", 0.25), true);
    second->Play();
    // The checks below mean something only if the loop really sits on the channel the first sound
    // used. Mix_Playing gives 1 for a busy channel.
    ASSERT_EQ(audio->ChannelCount() > 0 && Mix_Playing(0), 1)
        << "the second sound took another channel";
    EXPECT_FALSE(first->IsPlaying());
    // Both calls go to the source whose sound has ended. If it still held channel 0, the loop's
    // volume would drop to 0 here and Stop would then cut it off.
    first->SetVolume(0);
    first->Stop();
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_EQ(PlayingVolumes(), std::vector<int>{128});
}

// A source's own clip and its one-shots are counted apart: Stop and IsPlaying concern the clip
// alone, while PlayingCount sees them all.
TEST_F(AudioTest, OneShotsLayerOverTheClipAndOutliveStop) {
    StartEngine(Device::RealTime);
    AudioSource* source = Source("Speaker", Wav("music.wav", 1), true);
    auto click = AudioClip::Load(Wav("click.wav", kLong));
    source->PlayOneShot(click.get());
    EXPECT_FALSE(source->IsPlaying()) << "a one-shot is not the source's clip";
    source->Play();
    source->PlayOneShot(click.get());
    EXPECT_TRUE(source->IsPlaying());
    // The click from before Play, the looped music and the second click make 3. Stop then removes
    // just the music, which leaves 2.
    EXPECT_EQ(audio->PlayingCount(), 3);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 2);
    source->PlayOneShot(nullptr);  // a clip that failed to load
    EXPECT_EQ(audio->PlayingCount(), 2);
}

TEST_F(AudioTest, SwitchingOffOrDestroyingStopsEverythingItPlays) {
    StartEngine(Device::RealTime);
    std::string path = Wav("long.wav", kLong);
    // One way of silencing a source. The engine is passed as well because destroying goes through
    // it, while switching off needs only the source.
    struct Case {
        const char* what;
        std::function<void(Engine&, AudioSource&)> act;
    };
    const Case cases[] = {
        {"object switched off", [](Engine&, AudioSource& s) { s.Object().SetActive(false); }},
        {"parent switched off",
         [](Engine&, AudioSource& s) { s.Object().Parent()->SetActive(false); }},
        {"source disabled", [](Engine&, AudioSource& s) { s.SetEnabled(false); }},
        {"object destroyed", [](Engine& e, AudioSource& s) { e.Destroy(&s.Object()); }},
        {"parent destroyed", [](Engine& e, AudioSource& s) { e.Destroy(s.Object().Parent()); }},
        {"source destroyed", [](Engine& e, AudioSource& s) { e.Destroy(&s); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* parent = engine->CreateObject("Parent");
        // The source sits on a child object, so the cases that act on the parent show that the
        // effect reaches down the hierarchy.
        auto* source = engine->CreateObject("Speaker", parent)->AddComponent<AudioSource>();
        source->SetClip(Asset(path));
        source->SetLoop(true);
        source->Play();
        source->PlayOneShot(source->Clip());
        // The looped clip and the one-shot. Objects from earlier switched-off cases are still in
        // the engine but silent, so each round starts again from zero.
        ASSERT_EQ(audio->PlayingCount(), 2);
        c.act(*engine, *source);
        // Checked before any frame is stepped: the sounds must stop within the call itself, not at
        // the next update.
        EXPECT_EQ(audio->PlayingCount(), 0);
        Frames(1);  // frees what was destroyed
    }
}

TEST_F(AudioTest, SwitchedOffSourcePlaysNothingAndSaysSo) {
    StartEngine(Device::RealTime);
    AudioSource* source = Source("Speaker", Wav("long.wav", kLong));
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(source->Clip());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0);
    // One message for Play and one for PlayOneShot; the object is named by its path in the scene.
    EXPECT_EQ(log->Count("[audio] the AudioSource on /Speaker is switched off"), 2);
}

TEST_F(AudioTest, ChannelsGrowOnDemandThenExtraSoundsAreTimedSilently) {
    AudioConfig config;
    // Starts with 2 channels and may grow to 4, so the third one-shot forces growth and the fourth
    // reaches the limit.
    config.channels = 2;
    config.maxChannels = 4;
    StartEngine(Device::RealTime, config);
    EXPECT_EQ(audio->ChannelCount(), 2);
    std::string path = Wav("long.wav", kLong);
    AudioSource* source = Source("Speaker", path);
    for (int i = 0; i < 4; ++i) source->PlayOneShot(source->Clip());
    EXPECT_EQ(audio->PlayingCount(), 4);
    EXPECT_EQ(audio->ChannelCount(), 4);

    AudioSource* late = Source("Late", path);
    late->Play();
    // A second sound over the limit, after the one from Late. The log is still expected to hold a
    // single message about it.
    source->PlayOneShot(source->Clip());
    EXPECT_TRUE(late->IsPlaying()) << "timed silently, so waiting for it still works";
    EXPECT_EQ(audio->PlayingCount(), 4);
    EXPECT_EQ(log->Count("sounds already play at once"), 1);
}

// The mixer volume is listener times source times one-shot scale times 128. PlayingVolumes lists
// by channel, so the clip comes first and the one-shot second.
TEST_F(AudioTest, VolumesMultiplyWithTheListener) {
    StartEngine(Device::RealTime);
    auto* listener = engine->CreateObject("Ears")->AddComponent<AudioListener>();
    listener->SetVolume(0.5);
    AudioSource* source = Source("Speaker", Wav("long.wav", kLong), true);
    source->SetVolume(0.5);
    source->Play();
    source->PlayOneShot(source->Clip(), 0.5);
    // 0.5 * 0.5 * 128 = 32 for the clip, and the one-shot's extra 0.5 halves that to 16. The later
    // checks change one factor at a time on sounds already playing.
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{32, 16}));
    listener->SetVolume(1);
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{64, 32}));
    source->SetVolume(3);  // clamped to 1
    // The one-shot moves from 32 to 64 as well, so a source's volume also reaches the one-shots it
    // has already started.
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{128, 64}));
    listener->SetVolume(0.25);
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{32, 16}));
    listener->SetEnabled(false);  // no listener: sounds at their own volume
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{128, 64}));

    listener->SetEnabled(true);
    engine->CreateObject("More ears")->AddComponent<AudioListener>();
    EXPECT_EQ(log->Count("more than one AudioListener is enabled; the one on /Ears is used"), 1);
    // The first listener still has its 0.25, so the clip is back at 0.25 * 128 = 32; the second
    // one changes nothing.
    EXPECT_EQ(PlayingVolumes(), (std::vector<int>{32, 16}));
}

TEST_F(AudioTest, SceneFileSetsFieldsAndPlayOnStart) {
    StartEngine(Device::RealTime);
    RegisterAudioComponents();
    // Writing a file does not create its folder, so the folder has to be there before Wav runs.
    fs::create_directories(dir / "sounds");
    Wav("sounds/theme.wav", kLong);
    // Builds the same three-object scene around a given clip path, relative to the content folder.
    // Each call overwrites scene.json, so a scene must be loaded before the next is made.
    auto scene = [&](const std::string& clip) {
        std::string path = (dir / "scene.json").string();
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before LoadScene reads it.
        std::ofstream(path) << R"({"objects": [
          {"name": "Ears", "components": [{"component": "AudioListener", "fields": {"volume": 0.5}}]},
          {"name": "Music", "components": [{"component": "AudioSource", "fields":
            {"clip": ")" + clip + R"(", "volume": 0.5, "loop": true, "playOnStart": true}}]},
          {"name": "Idle", "components": [{"component": "AudioSource", "fields": {"clip": ")" +
                                   clip + R"("}}]}
        ], "templates": []})";
        return path;
    };
    // A clip that cannot be found fails the load, and the error has to name its path so the
    // mistake can be traced.
    auto bad = engine->LoadScene(scene("sounds/none.wav"));
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(::testing::PrintToString(bad.errors()).find("sounds/none.wav"), std::string::npos)
        << ::testing::PrintToString(bad.errors());

    auto r = engine->LoadScene(scene("sounds/theme.wav"));
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors());
    auto* music = engine->FindObject("Music")->GetComponent<AudioSource>();
    auto* idle = engine->FindObject("Idle")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->Loop());
    EXPECT_FALSE(music->IsPlaying()) << "plays from its start step, not from loading";
    Frames(1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FALSE(idle->IsPlaying());
    // 0.5 from the listener times 0.5 from the source times 128 is 32. A single entry also shows
    // that Idle, which leaves playOnStart out, took no channel.
    EXPECT_EQ(PlayingVolumes(), std::vector<int>{32});
}

std::string SilentName(const ::testing::TestParamInfo<Device>& info) {
    return info.param == Device::Missing ? "NoDevice" : "NoModule";
}

// Adds only the parameter; each test calls StartEngine itself.
class SilentAudioTest : public AudioTest, public ::testing::WithParamInterface<Device> {};

INSTANTIATE_TEST_SUITE_P(Modes, SilentAudioTest,
                         ::testing::Values(Device::Missing, Device::NoModule), SilentName);

// Without sound the game runs on: sounds last as long as their clips on the engine's clock.
TEST_P(SilentAudioTest, SoundsAreTimedOnTheEngineClock) {
    StartEngine(GetParam());
    // The pointer stays null when the engine has no Audio module, so the device checks apply to
    // the failed open alone.
    if (audio) {
        EXPECT_FALSE(audio->HasDevice());
        EXPECT_EQ(audio->ChannelCount(), 0);
    }
    engine->CreateObject("Ears")->AddComponent<AudioListener>()->SetVolume(0.5);
    std::string path = Wav("tone.wav", 0.25);
    AudioSource* once = Source("Once", path);
    AudioSource* looped = Source("Looped", path, true);
    once->Play();
    looped->Play();
    once->PlayOneShot(once->Clip());
    // A volume change midway must not disturb the timing of a sound that has no channel.
    once->SetVolume(0.3);
    // Steps are 0.1 s, so a 0.25 s clip is still on after two (0.2 s) and over after three (0.3
    // s).
    Frames(2);  // 0.2 s
    EXPECT_TRUE(once->IsPlaying());
    Frames(1);  // 0.3 s
    EXPECT_FALSE(once->IsPlaying());
    once->Play();
    EXPECT_TRUE(once->IsPlaying()) << "restarts from the current time";
    // 3 s, or twelve times the clip's length, so a loop that was timed like a single play would
    // have ended long before.
    Frames(30);
    EXPECT_TRUE(looped->IsPlaying());
    looped->Stop();
    EXPECT_FALSE(looped->IsPlaying());

    int warnings = 0;
    // The comparison adds 1 for each entry that is not Info.
    for (auto& e : log->Entries()) warnings += e.level != LogLevel::Info;
    // A failed open warns once, however many sounds are then played; leaving the module out is a
    // choice and warns of nothing.
    EXPECT_EQ(warnings, GetParam() == Device::Missing ? 1 : 0)
        << ::testing::PrintToString(log->Messages());
    if (audio) {
        EXPECT_EQ(log->Count("[audio] no audio device: "), 1);
    }
}

// Unset and empty both count as no choice and become "dummy", while "disk" is left alone. The
// return value tells whether the variable was changed.
TEST(AudioDriverTest, SilentDriverOnlyWhenNoneIsChosen) {
    struct Case {
        std::optional<std::string> before;
        bool changes;
        std::string after;
    };
    for (const Case& c : {Case{std::nullopt, true, "dummy"}, Case{"", true, "dummy"},
                          Case{"disk", false, "disk"}}) {
        SCOPED_TRACE(c.before.value_or("(unset)"));
        // Also undoes what UseSilentAudioDriver sets, so no case leaks into the next or into other
        // tests.
        ScopedEnv env("SDL_AUDIODRIVER", c.before);
        EXPECT_EQ(UseSilentAudioDriver(), c.changes);
        EXPECT_EQ(std::string(std::getenv("SDL_AUDIODRIVER")), c.after);
    }
}

}  // namespace
}  // namespace audio_test
