#pragma once
// An engine with the Audio module on a chosen SDL driver, a content folder for generated sounds,
// and the log captured.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "test_sounds.h"

namespace audio_test {

namespace fs = std::filesystem;
using namespace platform;

enum class Device {
    RealTime,  // the dummy driver: sounds take as long as they last
    Fast,      // the disk driver into /dev/null: sounds finish far faster than real time
    Missing,   // a driver that does not exist: the open fails, the game runs silent
    NoModule,  // no Audio module in the engine at all
};

class AudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The driver is chosen when SDL's audio starts; someone else holding it open would
        // make the choice meaningless.
        if (SDL_WasInit(SDL_INIT_AUDIO))
            GTEST_SKIP() << "SDL audio is already running in this process";
        char pattern[] = "/tmp/audio_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        engine.reset();
        env.clear();
        if (!dir.empty()) fs::remove_all(dir);
    }

    // An engine stepping 0.1 s a frame, with audio as `device` says.
    void StartEngine(Device device, AudioConfig config = {}) {
        const char* driver = device == Device::RealTime ? "dummy"
                             : device == Device::Fast   ? "disk"
                                                        : "nonexistent";
        env.push_back(std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", driver));
        env.push_back(std::make_unique<ScopedEnv>("SDL_DISKAUDIOFILE", "/dev/null"));
        env.push_back(std::make_unique<ScopedEnv>("SDL_DISKAUDIODELAY", "0"));
        EngineConfig c;
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        engine = std::make_unique<Engine>(c);
        if (device != Device::NoModule)
            audio = static_cast<Audio*>(engine->AddModule(std::make_unique<Audio>(config)));
    }

    // Writes a generated WAV under the content folder; gives its full path.
    std::string Wav(const std::string& name, double seconds, int rate = 22050, int channels = 1,
                    int bits = 16) {
        std::string path = (dir / name).string();
        WriteFile(path, WavBytes(seconds, rate, channels, bits));
        return path;
    }
    static AssetRef<AudioClip> Asset(const std::string& fullPath) {
        return AssetRef<AudioClip>(fs::path(fullPath).filename().string(), fullPath);
    }
    AudioSource* Source(const std::string& name, const std::string& clipPath, bool loop = false) {
        auto* s = engine->CreateObject(name)->AddComponent<AudioSource>();
        s->SetClip(Asset(clipPath));
        s->SetLoop(loop);
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step();
    }
    // Waits in real time (at most `limit` seconds) for `done`; false if it never came.
    static bool WaitFor(const std::function<bool()>& done, double limit = 3) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Mixer volumes (0..128) of the channels playing now.
    static std::vector<int> PlayingVolumes() {
        std::vector<int> out;
        for (int i = 0, n = Mix_AllocateChannels(-1); i < n; ++i)
            if (Mix_Playing(i)) out.push_back(Mix_Volume(i, -1));
        return out;
    }

    ScopedLogCapture log;
    fs::path dir;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::unique_ptr<Engine> engine;
    Audio* audio = nullptr;
};

}  // namespace audio_test
