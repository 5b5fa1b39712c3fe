/*
 * Runs deferred preference writes against a real engine with its data folder in a fresh temporary
 * directory. A write called through the helper waits in the engine until a frame's
 * post-late-update, so each test queues its calls first, then steps the engine once and inspects
 * the store, the file or the log. The helper calls take no engine argument, so every test binds
 * its engine before the first of them. Probes that await the same point in the frame show the
 * order in which queued writes land.
 */
#include "game/persistence/async_prefs_helper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/framework/game_engine.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/reflect/field_table.h"
#include "platform/storage/prefs.h"

using namespace platform;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace apw_test {

// Requests a write in its per-frame step and looks for it again in its late step.
class UnlockButton : public Component {
    PLATFORM_COMPONENT(UnlockButton, Component)
    bool pressed = false;
    std::vector<bool> seen;  // HasKey right after the request, then in the late step

  protected:
    void OnUpdate() override {
        // One request is enough: a second would queue another write and add a third entry to seen.
        if (pressed) return;
        pressed = true;
        AsyncPrefsHelper::SetIntAsync("unlock:hat", 1);
        seen.push_back(GetEngine().Prefs().HasKey("unlock:hat"));
    }
    void OnLateUpdate() override {
        if (seen.size() == 1) seen.push_back(GetEngine().Prefs().HasKey("unlock:hat"));
    }
};

// Queued between writes, it records what the store holds when its turn comes.
std::vector<std::string> g_snapshots;
// The key is taken by value because the coroutine outlives the call: the temporary string made
// from a literal is gone when it resumes.
Task Snapshot(Engine& engine, std::string key) {
    co_await PostLateUpdate{engine};
    PrefStore& p = engine.Prefs();
    // An integer entry read as a string yields the fallback, so "unlock:hat=#int" means the key is
    // present but holds no string.
    g_snapshots.push_back(p.HasKey(key) ? key + "=" + p.GetString(key, "#int") : key + " absent");
}

struct AsyncPrefsHelperTest : ::testing::Test {
    fs::path dir;
    ScopedLogCapture log;
    void SetUp() override {
        char tmpl[] = "/tmp/async_prefs_XXXXXX";
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        dir = mkdtemp(tmpl);
        // The list is global and would otherwise carry entries over from an earlier test.
        g_snapshots.clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    EngineConfig Config(fs::path data) {
        EngineConfig c;
        c.dataDir = data.string();
        c.fixedDeltaTime = 0.1;
        return c;
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.level == LogLevel::Error) out.push_back(e.message);
        return out;
    }
};

TEST_F(AsyncPrefsHelperTest, WriteLandsAtPostLateUpdateOfTheSameFrameAndIsFlushed) {
    Engine e(Config(dir));
    Velmora::GameEngineBinding bound(e);
    auto* button = e.CreateObject("Button")->AddComponent<UnlockButton>();
    e.Step();
    EXPECT_THAT(button->seen, ElementsAre(false, false)) << "not visible before post-late-update";
    EXPECT_TRUE(e.Prefs().HasKey("unlock:hat"));
    EXPECT_EQ(e.Prefs().GetInt("unlock:hat"), 1);
    // On disk too: a fresh store from the same folder reads it back.
    PrefStore reread((dir / "prefs.json").string());
    reread.Load();
    EXPECT_EQ(reread.GetInt("unlock:hat"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AsyncPrefsHelperTest, WritesRunInCallOrderUnmerged) {
    Engine e(Config(dir));
    Velmora::GameEngineBinding bound(e);
    AsyncPrefsHelper::SetStringAsync("MoreGamesList", "first");
    // Sits between the two writes to this key, so merging them would show up as "second" or
    // "absent" here instead of "first".
    Snapshot(e, "MoreGamesList");
    AsyncPrefsHelper::SetIntAsync("unlock:hat", 1);
    Snapshot(e, "unlock:hat");
    // Queued before the write to "late", so it must still find the key absent although that write
    // lands in the same frame.
    Snapshot(e, "late");
    AsyncPrefsHelper::SetStringAsync("MoreGamesList", "second");
    AsyncPrefsHelper::SetStringAsync("late", "x");
    EXPECT_FALSE(e.Prefs().HasKey("MoreGamesList"));
    e.Step();
    EXPECT_THAT(g_snapshots, ElementsAre("MoreGamesList=first", "unlock:hat=#int", "late absent"));
    EXPECT_EQ(e.Prefs().GetString("MoreGamesList"), "second");
    EXPECT_EQ(e.Prefs().GetString("late"), "x");
}

TEST_F(AsyncPrefsHelperTest, FailingSaveIsLoggedForEveryWrite) {
    // A data folder below a regular file cannot be written, even by root.
    std::ofstream(dir / "file") << "x";
    Engine e(Config(dir / "file" / "data"));
    Velmora::GameEngineBinding bound(e);
    std::string expectedError;
    {
        // A separate store on the same unwritable path supplies the expected error text, so the
        // test need not spell out a system message.
        PrefStore probe((dir / "file" / "data" / "prefs.json").string());
        probe.SetInt("k", 1);
        ScopedLogCapture quiet;
        platform::Result<> flushed = probe.Flush();
        ASSERT_FALSE(flushed);
        expectedError = flushed.error();
    }
    ASSERT_FALSE(expectedError.empty());

    AsyncPrefsHelper::SetStringAsync("MoreGamesList", "a");
    AsyncPrefsHelper::SetStringAsync("MoreGamesList", "b");
    AsyncPrefsHelper::SetIntAsync("unlock:hat", 1);
    EXPECT_NO_FATAL_FAILURE(e.Step());
    std::vector<std::string> ours;
    for (auto& line : Errors())
        if (line.starts_with("[AsyncPrefsHelper]")) ours.push_back(line);
    // Two failures for the same key give two lines: a failed write is neither merged with nor
    // hidden by the next one.
    EXPECT_THAT(ours, ElementsAre("[AsyncPrefsHelper] SetString 실패: " + expectedError,
                                  "[AsyncPrefsHelper] SetString 실패: " + expectedError,
                                  "[AsyncPrefsHelper] SetInt 실패: " + expectedError));
    // The value may stay in memory; the failure is only reported.
    EXPECT_EQ(e.Prefs().GetString("MoreGamesList"), "b");
}

TEST_F(AsyncPrefsHelperTest, PendingWriteDiesWithItsEngineUnwritten) {
    {
        Engine e(Config(dir));
        Velmora::GameEngineBinding bound(e);
        // No Step follows, so the write is still pending when the scope ends. The file is looked
        // for after the engine is gone, which also covers its shutdown.
        AsyncPrefsHelper::SetStringAsync("MoreGamesList", "never");
    }
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
}

}  // namespace apw_test
