#pragma once
// An engine stepping 0.1 s frames with no audio device, so every sound is timed on the engine's
// real-time clock and a test steps through a track's length at once; tone files made in the
// content folder; the music switches forgotten between tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/audio/settings.h"
#include "game/register.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/storage/prefs.h"
#include "support/bound_engine.h"

namespace music_test {

namespace fs = std::filesystem;

// A mono 16-bit tone of `seconds` as WAV bytes.
inline std::string ToneWav(double seconds, int rate = 8000) {
    const auto frames = static_cast<uint32_t>(std::lround(seconds * rate));
    const uint32_t data = frames * 2;
    std::string out;
    auto u16 = [&](uint32_t v) { out += char(v & 0xff), out += char(v >> 8 & 0xff); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(data);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.3))));
    return out;
}

class MusicTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/music_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "audio");
        game::RegisterGameComponents();
        platform::RegisterAudioComponents();
        Quarn::Audio::Settings::Unload();
    }
    void TearDown() override {
        engine.reset();
        Quarn::Audio::Settings::Unload();
        fs::remove_all(dir);
    }

    void Wav(const std::string& name, double seconds) {
        std::ofstream(dir / "audio" / name, std::ios::binary) << ToneWav(seconds);
    }
    // A fresh engine whose store holds `prefs` before anything reads it.
    platform::Engine& Start(const std::map<std::string, int>& prefs = {}, uint64_t seed = 7) {
        engine.reset();
        Quarn::Audio::Settings::Unload();
        platform::EngineConfig c;
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        c.randomSeed = seed;
        engine = std::make_unique<platform::Engine>(c);
        for (auto& [key, value] : prefs) engine->Prefs().SetInt(key, value);
        return *engine;
    }
    void Load(const std::string& sceneJson) {
        const std::string path = (dir / "scene.json").string();
        std::ofstream(path) << sceneJson;
        auto r = engine->LoadScene(path);
        ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    // The music switch as another run would see it, then the notification if asked.
    void SetMusic(bool on, bool notify) {
        Quarn::Audio::Settings::Unload();
        engine->Prefs().SetInt("music", on ? 1 : 0);
        if (notify) Quarn::Audio::Settings::onMusicSettingChanged.Invoke();
    }
    platform::AudioSource* Source(const std::string& object = "Music") {
        return engine->FindObject(object)->GetComponent<platform::AudioSource>();
    }
    // The clip the music source plays now, "" when silent.
    std::string Playing(const std::string& object = "Music") {
        platform::AudioSource* s = Source(object);
        return s && s->IsPlaying() ? s->Clip().Path() : "";
    }
    std::vector<std::string> Lines(platform::LogLevel level) {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }

    fs::path dir;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
};

// An object "Music" with a source, a listener and the player; `playerFields` is the inside of
// its fields object; `more` adds objects after it (or before, with `moreFirst`).
inline std::string PlayerScene(const std::string& playerFields, const std::string& more = "",
                               bool moreFirst = false) {
    const std::string music = R"({"name": "Music", "components": [
        {"component": "AudioSource"}, {"component": "AudioListener"},
        {"component": "RandomAudiotrackPlayer", "fields": {)" +
                              playerFields + "}}]}";
    std::string objects = more.empty() ? music
                          : moreFirst  ? more + ", " + music
                                       : music + ", " + more;
    return R"({"objects": [)" + objects + R"(], "templates": []})";
}

inline std::string SelectorObject(const std::string& tracksJson) {
    return R"({"name": "Selector", "components": [{"component": "MusicSelector", "fields": {"musicTracks": )" +
           tracksJson + "}}]}";
}

}  // namespace music_test
