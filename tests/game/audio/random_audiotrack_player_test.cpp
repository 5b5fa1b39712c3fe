#include "game/audio/random_audiotrack_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/audio/settings.h"
#include "music_fixture.h"
#include "platform/services/services.h"

using namespace music_test;
using Quarn::Audio::RandomAudiotrackPlayer;
using Quarn::Audio::Settings;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PlayerTest : public MusicTest {
  protected:
    RandomAudiotrackPlayer* Player() {
        return engine->FindObject("Music")->GetComponent<RandomAudiotrackPlayer>();
    }
    static std::vector<std::string> Paths(const RandomAudiotrackPlayer::TrackList& list) {
        std::vector<std::string> out;
        for (auto& t : list) out.push_back(t.Path());
        return out;
    }
};

TEST_F(PlayerTest, PlaysAtStartUpAndRestartsEachTimeTheTrackEnds) {
    Wav("a.wav", 1.0);
    Start();
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])"));
    EXPECT_EQ(Playing(), "audio/a.wav") << "nothing under \"music\": music is on";
    EXPECT_EQ(engine->RoutineCount(), 1u);
    Frames(25);  // 2.5 s: restarted at 1 s and 2 s
    EXPECT_EQ(Playing(), "audio/a.wav");
    EXPECT_EQ(engine->RoutineCount(), 1u);

    // Off from now on: the switch due at 3 s ends without playing, after the track ran out.
    SetMusic(false, /*notify=*/false);
    Frames(4);  // 2.9 s
    EXPECT_EQ(Playing(), "audio/a.wav");
    Frames(2);  // 3.1 s
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(engine->RoutineCount(), 0u);
    Frames(20);
    EXPECT_EQ(Playing(), "");
    EXPECT_THAT(Lines(platform::LogLevel::Error), IsEmpty());
}

TEST_F(PlayerTest, StaysSilentWhenMusicIsOffOrPlayOnAwakeIsUnset) {
    Wav("a.wav", 1.0);
    for (bool musicOff : {true, false}) {
        SCOPED_TRACE(musicOff ? "music 0" : "playOnAwake false");
        Start(musicOff ? std::map<std::string, int>{{"music", 0}} : std::map<std::string, int>{});
        Load(PlayerScene(musicOff ? R"("tracks": ["audio/a.wav"])"
                                  : R"("tracks": ["audio/a.wav"], "playOnAwake": false)"));
        Frames(3);
        EXPECT_EQ(Playing(), "");
        EXPECT_EQ(engine->RoutineCount(), 0u);
    }
    // Played by hand (a UI binding), it starts like at start-up.
    Player()->Invoke("Play");
    EXPECT_EQ(Playing(), "audio/a.wav");
    EXPECT_EQ(engine->RoutineCount(), 1u);
}

// Each pick is the platform generator's next number in 0..count-1, made afresh at every switch.
TEST_F(PlayerTest, EverySwitchPicksWithThePlatformGenerator) {
    Wav("a.wav", 0.5);
    Wav("b.wav", 0.5);
    Wav("c.wav", 0.5);
    const uint64_t seed = 12345;
    Start({}, seed);
    Load(PlayerScene(R"("tracks": ["audio/a.wav", "audio/b.wav", "audio/c.wav"])"));
    platform::Services probe("linux", "", false, seed);
    const char* names[] = {"audio/a.wav", "audio/b.wav", "audio/c.wav"};
    std::vector<std::string> expected, heard;
    for (int k = 0; k < 12; ++k) {
        expected.push_back(names[probe.RandomRange(0, 3)]);
        Frames(k == 0 ? 2 : 5);  // the middle of each 0.5 s track
        heard.push_back(Playing());
    }
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(engine->RoutineCount(), 1u);
}

TEST_F(PlayerTest, AssigningTracksStopsTheMusicAndDoesNotRestartIt) {
    Wav("a.wav", 1.0);
    Wav("b.wav", 1.0);
    Start();
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])"));
    Frames(3);
    ASSERT_EQ(Playing(), "audio/a.wav");
    RandomAudiotrackPlayer::TrackList list = Player()->Tracks();
    list[0] =
        platform::AssetRef<platform::AudioClip>("audio/b.wav", (dir / "audio/b.wav").string());
    Player()->SetTracks(list);
    EXPECT_THAT(Paths(Player()->Tracks()), ElementsAre("audio/b.wav"));
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(engine->RoutineCount(), 0u);
    Frames(30);
    EXPECT_EQ(Playing(), "") << "the cancelled switch never comes due";
}

TEST_F(PlayerTest, MusicSwitchRestartsWithOnePendingSwitchOrStops) {
    Wav("a.wav", 1.0);
    Start();
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])"));
    Frames(5);                                 // 0.5 s
    Settings::onMusicSettingChanged.Invoke();  // music on: a fresh start at 0.5 s
    EXPECT_EQ(Playing(), "audio/a.wav");
    EXPECT_EQ(engine->RoutineCount(), 1u) << "the start-up switch was ended by the new Play";

    // Had the start-up switch stayed, it would have restarted the track at 1 s, cutting it;
    // the track started at 0.5 s plays to its end at 1.5 s and, with music off by then, stops.
    Frames(6);  // 1.1 s
    SetMusic(false, /*notify=*/false);
    Frames(3);  // 1.4 s
    EXPECT_EQ(Playing(), "audio/a.wav");
    Frames(2);  // 1.6 s
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(engine->RoutineCount(), 0u);

    SetMusic(true, /*notify=*/true);
    EXPECT_EQ(Playing(), "audio/a.wav");
    EXPECT_EQ(engine->RoutineCount(), 1u);
    Frames(3);
    SetMusic(false, /*notify=*/true);  // off: stopped at once, switch cancelled
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(engine->RoutineCount(), 0u);
    Frames(20);
    EXPECT_EQ(Playing(), "");
}

TEST_F(PlayerTest, EmptyOrUnplayableListsPlayNothingAndNeverCrash) {
    Wav("a.wav", 1.0);
    std::ofstream(dir / "audio/broken.wav") << "not a sound at all";
    struct Case {
        const char* tracks;
        int errorLines;
        bool endsPlayingA;
    };
    for (const Case& c :
         {Case{"[]", 0, false}, Case{"[null]", 0, false}, Case{R"(["audio/broken.wav"])", 1, false},
          Case{R"([null, "audio/broken.wav", "audio/a.wav"])", -1, true}}) {
        SCOPED_TRACE(c.tracks);
        log->Clear();
        Start();
        Load(PlayerScene(std::string(R"("tracks": )") + c.tracks));
        Frames(40);  // 4 s: an unplayable pick is followed by another at the next frame
        EXPECT_EQ(Playing(), c.endsPlayingA ? "audio/a.wav" : "");
        auto errors = Lines(platform::LogLevel::Error);
        if (c.errorLines >= 0) {
            EXPECT_EQ(errors.size(), static_cast<size_t>(c.errorLines))
                << ::testing::PrintToString(errors);
        }
        for (auto& e : errors)
            EXPECT_TRUE(e.starts_with("[assets] cannot load audio/broken.wav: ")) << e;
        EXPECT_LE(errors.size(), 1u) << "a broken file is reported once, not at every pick";
    }
}

TEST_F(PlayerTest, DestroyedPlayerLeavesTheNotificationAndItsSourcePlaying) {
    Wav("a.wav", 1.0);
    Start();
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])"));
    EXPECT_EQ(Settings::onMusicSettingChanged.Count(), 1u);
    Frames(2);
    engine->Destroy(Player());
    EXPECT_EQ(Settings::onMusicSettingChanged.Count(), 0u);
    EXPECT_EQ(engine->RoutineCount(), 0u);
    EXPECT_EQ(Playing(), "audio/a.wav") << "the destruction step does not stop the source";
    Settings::onMusicSettingChanged.Invoke();
    Frames(9);  // 1.1 s: the track ran out and nothing started another
    EXPECT_EQ(Playing(), "");

    // An engine going away takes its players out of the notification too.
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])"));
    EXPECT_EQ(Settings::onMusicSettingChanged.Count(), 1u);
    engine.reset();
    EXPECT_EQ(Settings::onMusicSettingChanged.Count(), 0u);
}

TEST_F(PlayerTest, MissingSourceIsReportedAndPlayDoesNothing) {
    Wav("a.wav", 1.0);
    Start();
    Load(R"({"objects": [{"name": "Music", "components": [
        {"component": "RandomAudiotrackPlayer", "fields": {"tracks": ["audio/a.wav"]}}]}],
        "templates": []})");
    auto errors = Lines(platform::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors, ::testing::Each(std::string(
                            "Component AudioSource is required by RandomAudiotrackPlayer on "
                            "object Music but the component is missing")));
    Player()->Play();
    Settings::onMusicSettingChanged.Invoke();
    Frames(15);
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

}  // namespace
