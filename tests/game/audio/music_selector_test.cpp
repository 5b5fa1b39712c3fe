/*
 * Loads scenes holding a music selector and a track player, and checks whose track list the player
 * ends up with. Each test writes short tones, starts an engine and loads the scene; the list is
 * checked before any frame is stepped, so the handover has to be finished by the end of loading.
 * The frames stepped afterwards show whether playback carries on or stays silent. The engine's
 * routine count stands for the player's pending track switch: one while music runs, zero when it
 * is silent.
 */
#include "game/audio/music_selector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "music_fixture.h"

using namespace music_test;
using Quarn::Audio::RandomAudiotrackPlayer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class SelectorTest : public MusicTest {
  protected:
    // Looks the player up on every call, since each Start replaces the engine and its objects.
    std::vector<std::string> PlayerTracks() {
        std::vector<std::string> out;
        auto* player = engine->FindObject("Music")->GetComponent<RandomAudiotrackPlayer>();
        for (auto& t : player->Tracks()) out.push_back(t.Path());
        return out;
    }
};

// The selector may be created before the player has linked its source or run its own start-up;
// either way the scene's list plays with a single pending switch, each track to its end, also
// when the player would not start by itself.
TEST_F(SelectorTest, HandsItsListToThePlayerAndStartsIt) {
    Wav("a.wav", 1.0);
    Wav("b.wav", 0.5);
    for (bool selectorFirst : {false, true})
        for (bool playOnAwake : {true, false}) {
            SCOPED_TRACE(std::string(selectorFirst ? "selector first" : "player first") +
                         (playOnAwake ? "" : ", playOnAwake false"));
            Start();
            Load(PlayerScene(std::string(R"("tracks": ["audio/a.wav"], "playOnAwake": )") +
                                 (playOnAwake ? "true" : "false"),
                             SelectorObject(R"(["audio/b.wav"])"), selectorFirst));
            EXPECT_THAT(PlayerTracks(), ElementsAre("audio/b.wav"));
            EXPECT_EQ(Playing(), "audio/b.wav");
            EXPECT_EQ(engine->RoutineCount(), 1u);
            // 1.2 s: the 0.5 s track has restarted at 0.5 s and 1.0 s and is partway through its
            // third run.
            Frames(12);
            EXPECT_EQ(Playing(), "audio/b.wav");
            EXPECT_EQ(engine->RoutineCount(), 1u);
            EXPECT_THAT(Lines(platform::LogLevel::Error), IsEmpty());
        }
}

TEST_F(SelectorTest, WithMusicOffReplacesTheListWithoutPlaying) {
    Wav("a.wav", 1.0);
    Wav("b.wav", 0.5);
    Start({{"music", 0}});
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])", SelectorObject(R"(["audio/b.wav"])")));
    EXPECT_THAT(PlayerTracks(), ElementsAre("audio/b.wav"));
    // 1 s is twice the length of b.wav, enough for a late start to show.
    Frames(10);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(engine->RoutineCount(), 0u);
}

TEST_F(SelectorTest, EmptyListOrNoPlayerChangesNothingSilently) {
    Wav("a.wav", 1.0);
    Start();
    Load(PlayerScene(R"("tracks": ["audio/a.wav"])", SelectorObject("[]"), true));
    EXPECT_THAT(PlayerTracks(), ElementsAre("audio/a.wav"));
    EXPECT_EQ(Playing(), "audio/a.wav");
    EXPECT_EQ(engine->RoutineCount(), 1u);

    // Clearing before Start limits the final check to the scene without a player.
    log->Clear();
    Start();
    Load(R"({"objects": [)" + SelectorObject(R"(["audio/a.wav"])") + R"(], "templates": []})");
    Frames(3);
    EXPECT_THAT(log->Messages(), IsEmpty());
}

}  // namespace
