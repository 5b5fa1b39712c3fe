#pragma once
// A content folder in /tmp, an engine stepping frames of 0.1 s, scenes written from JSON strings,
// and the log captured for exact line checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "support/bound_engine.h"

namespace game_test {

struct SceneFixture : ::testing::Test {
    std::filesystem::path dir;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;

    void SetUp() override {
        char tmpl[] = "/tmp/game_scene_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dir);
    }

    platform::EngineConfig Config() {
        platform::EngineConfig c;
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        return c;
    }
    std::string Write(const std::string& text, const std::string& name = "scene.json") {
        std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    // A fresh engine with the scene loaded; a scene that fails to load fails the test.
    platform::Engine& Load(const std::string& sceneJson, bool runCreation = true) {
        engine.reset();
        engine = std::make_unique<platform::Engine>(Config());
        auto r = engine->LoadScene(Write(sceneJson), runCreation);
        EXPECT_TRUE(r.ok()) << (r.errors().empty() ? std::string() : r.errors()[0]);
        return *engine;
    }
    std::vector<std::string> Lines(platform::LogLevel level) {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }
    std::vector<std::string> Errors() { return Lines(platform::LogLevel::Error); }
};

}  // namespace game_test
