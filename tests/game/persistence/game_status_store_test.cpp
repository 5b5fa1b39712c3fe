// The save record's store on its own: a plain component as its host, a data folder in /tmp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/persistence/save_game_status.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "support/bound_engine.h"
#include "support/test_components.h"

namespace {

namespace fs = std::filesystem;
using namespace Quarn::SlotDecorator;
using platform::LogLevel;

// Each call to Store builds a new engine, host and store, while the folder and the captured log
// last for the whole test. What one store saves can therefore reach the next only through the
// disk.
class GameStatusStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::RegisterComponent<testing_support::Probe>();
        char pattern[] = "/tmp/game_status_store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // The engine goes before the folder, so nothing it does while shutting down happens after
        // the folder is removed.
        engine.reset();
        fs::remove_all(dir);
    }
    // A store whose host lives in an engine with this data folder ("" for none).
    GameStatusStore& Store(const std::string& dataDir) {
        platform::EngineConfig config;
        config.dataDir = dataDir;
        engine = std::make_unique<platform::Engine>(config);
        auto* host = engine->CreateObject("Closet")->AddComponent<testing_support::Probe>();
        store = std::make_unique<GameStatusStore>(*host);
        return *store;
    }
    std::string SaveFile() const { return (dir / "DressUpSaveData").string(); }
    // Collects the messages of one level in the order they were logged, across all engines the
    // test has built since the log was last cleared.
    std::vector<std::string> Lines(LogLevel level) {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == level) out.push_back(e.message);
        return out;
    }

    fs::path dir;
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    std::unique_ptr<GameStatusStore> store;
};

TEST_F(GameStatusStoreTest, WhatIsWrittenIsReadBackWhole) {
    GameStatusStore& first = Store(dir.string());
    EXPECT_EQ(first.SaveFilePath(), SaveFile());
    first.savedProperties.highScore = 7;
    first.savedProperties.equippedItems = {{"Hat", "Cap"}, {"Hair", "Bob"}};
    first.SaveGameStatus();
    EXPECT_TRUE(fs::exists(SaveFile()));
    // A copy is needed: the next call to Store destroys the store that first refers to.
    const SavedProperties written = first.savedProperties;

    GameStatusStore& second = Store(dir.string());  // a new engine, as at the next start
    second.LoadGameStatus();
    EXPECT_EQ(second.savedProperties, written);
    EXPECT_EQ(Lines(LogLevel::Error), std::vector<std::string>{});
}

// One state of the save file before a load, with the level and opening words of the log line
// expected from it.
struct LoadCase {
    const char* name;
    const char* fileText;  // null: no file
    LogLevel level;
    const char* line;  // the start of the line the load logs
};

TEST_F(GameStatusStoreTest, ANothingOrBrokenFileStartsAFreshRecord) {
    // A missing file and an unreadable one both warn, while an empty file is an ordinary first
    // start and logs at Info. The last case is valid JSON with text where a number belongs.
    const LoadCase cases[] = {
        {"no file", nullptr, LogLevel::Warning,
         "[LoadDone] 저장된 데이터 로드 실패: File does not exists "},
        {"empty file", "", LogLevel::Info, "[LoadDone] 저장된 데이터가 없습니다. 새로 시작합니다."},
        {"not JSON", "{\"highScore\": ", LogLevel::Warning, "[LoadDone] 저장된 데이터 로드 실패: "},
        {"wrong kind", "{\"highScore\": \"many\"}", LogLevel::Warning,
         "[LoadDone] 저장된 데이터 로드 실패: "},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left; when there is no file this does nothing.
        fs::remove(SaveFile());
        // Only a null pointer skips the write; an empty text still creates a file. The temporary
        // stream closes at the end of the statement, so the text is on disk before the load.
        if (c.fileText) std::ofstream(SaveFile(), std::ios::binary) << c.fileText;
        log->Clear();
        GameStatusStore& s = Store(dir.string());
        s.savedProperties.highScore = 99;  // whatever was there before goes
        s.LoadGameStatus();
        // A load that failed but left the record alone would still show 99 here.
        EXPECT_EQ(s.savedProperties, SavedProperties());
        std::vector<std::pair<LogLevel, std::string>> done;
        for (auto& e : log->Entries())
            if (e.message.rfind("[LoadDone]", 0) == 0) done.emplace_back(e.level, e.message);
        // Other log lines are ignored, but the outcome must be reported exactly once. The
        // assertion also guards the done[0] accesses below.
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].first, c.level);
        EXPECT_EQ(done[0].second.rfind(c.line, 0), 0u) << done[0].second;
    }
}

TEST_F(GameStatusStoreTest, WithoutADataFolderTheSaveFailsAloudAndNothingIsWritten) {
    GameStatusStore& s = Store("");
    EXPECT_EQ(s.SaveFilePath(), "");
    s.SaveGameStatus();
    const std::vector<std::string> errors = Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("[SaveComplete] 저장 실패: ", 0), 0u) << errors[0];
    // The temporary folder was never given to this store, so a file in it would mean a path was
    // made up.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
