// The decorator's more-games operations: the developer account handed to the registry at
// start-up, the developer's page by numeric id, and the forwarded store page and game list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/decorator/slot_decorator.h"
#include "game/more_games/more_games_manager.h"
#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/render/renderer.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "support/bound_engine.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using Quarn::SlotDecorator::SlotDecorator;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::MoreGamesManager;
using V = std::vector<std::string>;

// Nineteen digits is more than a double holds exactly, so an id that passed through a number on
// its way would come out changed. It stays text from scene field to link.
constexpr const char* kId = "1234567890123456789";

class DecoratorMoreGamesTest : public ::testing::Test {
  protected:
    // Components are registered before any scene is loaded, because the scene text refers to them
    // by name.
    void SetUp() override {
        game::RegisterGameComponents();
        RegisterRenderComponents();
        // A writable array, not a pointer to a literal: mkdtemp replaces the six X characters in
        // place.
        char pattern[] = "/tmp/decorator_more_games-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "settings");
    }
    // The engine goes first, so nothing is still using the folder when it is deleted.
    void TearDown() override {
        engine.reset();
        fs::remove_all(dir);
    }
    // The decorator with this developerAccountId; the store holds `stored` before start-up.
    void Start(const std::string& developerAccountId, const std::string& webHost,
               const std::optional<std::string>& storedAccount = std::nullopt,
               const std::string& storedGames = "") {
        // An empty webHost writes no settings file but does not delete one from an earlier Start
        // either; a test that needs it gone removes it itself.
        engine.reset();
        if (!webHost.empty())
            std::ofstream(dir / "settings/more_games.json")
                << R"({"storeWebHost": ")" + webHost + R"("})";
        EngineConfig c;
        c.contentDir = dir.string();
        c.fixedDeltaTime = 0.1;
        engine = std::make_unique<Engine>(c);
        // The prefs are filled between building the engine and loading the scene, since the
        // decorator starts up during the load. With nullopt the key is left unset, which is not
        // the same as storing an empty name.
        if (storedAccount)
            engine->Prefs().SetString(MoreGamesManager::DEV_ACCOUNT_KEY, *storedAccount);
        engine->Prefs().SetString(MoreGamesManager::GAMES_LIST_KEY, storedGames);
        // The temporary stream closes at the end of the statement, so the loader sees a complete
        // file. The id is pasted in unescaped and must hold no quote or backslash.
        std::ofstream(dir / "scene.json") << R"({"objects": [{"name": "Main Camera", "components": [
            {"component": "Camera"}, {"component": "TouchScreen"},
            {"component": "SlotDecorator", "fields": {"developerAccountId": ")" +
                                                 developerAccountId + R"("}}]}], "templates": []})";
        // A failed assertion returns from Start alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        auto r = engine->LoadScene((dir / "scene.json").string());
        ASSERT_TRUE(r.ok()) << r.errors().front();
    }
    // Looked up afresh on each call, because every Start replaces the engine and its components.
    // It needs a scene that loaded.
    SlotDecorator& D() { return *engine->FindComponent<SlotDecorator>(); }
    std::string StoredAccount() {
        // The fallback tells a missing key from one that holds an empty text.
        return engine->Prefs().GetString(MoreGamesManager::DEV_ACCOUNT_KEY, "#absent");
    }
    const std::vector<std::string>& Opened() { return engine->GetServices().OpenedUrls(); }
    // Lines of these tags, with their level.
    V Lines(std::initializer_list<const char*> tags) {
        // A message counts only when it begins with a tag, and the result keeps log order. An
        // entry that matched two tags would be listed twice, so tags should not be prefixes of
        // each other.
        V out;
        for (auto& e : log->Entries())
            for (const char* tag : tags)
                if (e.message.starts_with(tag))
                    out.push_back(std::string(LogLevelWord(e.level)) + " " + e.message);
        return out;
    }

    fs::path dir;
    // The capture spans every engine of a test, so tests clear it before a restart whose lines
    // they compare.
    ScopedLogCapture log;
    game_test::BoundEngine engine;
};

const std::string kInfo = LogLevelWord(LogLevel::Info);
const std::string kError = LogLevelWord(LogLevel::Error);

TEST_F(DecoratorMoreGamesTest, StartUpHandsTheIdToTheRegistryOnlyWhenThereIsOne) {
    // The old name is stored first so that the hand-over shows as an overwrite.
    ASSERT_NO_FATAL_FAILURE(Start(kId, "", "Old Name"));
    ASSERT_NE(engine->FindByPath("/MoreGamesManager"), nullptr);
    EXPECT_EQ(StoredAccount(), kId);
    EXPECT_THAT(Lines({"[InitializeMoreGames]"}),
                ElementsAre(kInfo + " [InitializeMoreGames] 개발자 ID 설정: " + kId));
    // The registry then uses the id as its account name.
    EXPECT_EQ(MoreGamesManager::Instance()->DeveloperAccountName(), kId);

    log->Clear();
    ASSERT_NO_FATAL_FAILURE(Start("", "", "Old Name"));
    EXPECT_NE(engine->FindByPath("/MoreGamesManager"), nullptr) << "made all the same";
    // An empty id must not wipe an account that is already stored.
    EXPECT_EQ(StoredAccount(), "Old Name");
    EXPECT_THAT(Lines({"[InitializeMoreGames]"}), IsEmpty());
}

TEST_F(DecoratorMoreGamesTest, DeveloperPageByNumericIdAndWhatStopsIt) {
    ASSERT_NO_FATAL_FAILURE(Start(kId, "store.example.com"));
    // Called by its name as text, the way a scene control reaches it; the later cases call the
    // method directly.
    ASSERT_TRUE(D().Invoke("OpenDeveloperGamesPage")) << "a control can call it";
    const std::string url = std::string("https://store.example.com/store/apps/dev?id=") + kId;
    EXPECT_THAT(Opened(), ElementsAre(url));
    EXPECT_THAT(Lines({"[OpenDeveloperGamesPage]"}),
                ElementsAre(kInfo + " [OpenDeveloperGamesPage] 개발자 페이지 열기: " + url));

    log->Clear();
    // The host is valid here, so the missing id alone can stop the page.
    ASSERT_NO_FATAL_FAILURE(Start("", "store.example.com"));
    D().OpenDeveloperGamesPage();
    EXPECT_THAT(Opened(), IsEmpty());
    EXPECT_THAT(Lines({"[OpenDeveloperGamesPage]"}),
                ElementsAre(kError + " [OpenDeveloperGamesPage] 개발자 ID가 설정되지 않았습니다."));

    // No web host: the registry says so, and nothing claims a page was opened.
    fs::remove(dir / "settings/more_games.json");
    log->Clear();
    ASSERT_NO_FATAL_FAILURE(Start(kId, ""));
    D().OpenDeveloperGamesPage();
    EXPECT_THAT(Opened(), IsEmpty());
    EXPECT_THAT(Lines({"[OpenDeveloperGamesPage]"}), IsEmpty());
    // The registry may log while it is being created, so only the last line is compared.
    const V registry = Lines({"[MoreGamesManager]"});
    ASSERT_FALSE(registry.empty());
    EXPECT_THAT(registry.back(),
                ::testing::StartsWith(kError + " [MoreGamesManager] 스토어 웹 호스트가 설정되지"));
}

TEST_F(DecoratorMoreGamesTest, StorePagesAndTheListComeFromTheRegistry) {
    // Entries are split at the semicolon and package from name at the bar, which gives (p, Fun)
    // and (q, Quest).
    ASSERT_NO_FATAL_FAILURE(Start(kId, "", std::nullopt, "p|Fun;q|Quest"));
    D().OpenGameStore("q");
    // Package lookup is case-sensitive: "Q" finds nothing, opens nothing and logs an error.
    D().OpenGameStore("Q");
    EXPECT_THAT(Opened(), ElementsAre("market://details?id=q"));
    EXPECT_THAT(Lines({"[MoreGamesManager] 스토어", "[MoreGamesManager] 게임을"}),
                ElementsAre(kInfo + " [MoreGamesManager] 스토어 열기: Quest",
                            kError + " [MoreGamesManager] 게임을 찾을 수 없습니다: Q"));

    MoreGamesManager::GameList games = D().GetRegisteredGames();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0]->packageName, "p");
    EXPECT_EQ(games[1]->gameName, "Quest");
    games.clear();
    EXPECT_EQ(D().GetRegisteredGames().size(), 2u) << "the caller's list is its own";
    // Added to the registry directly, so a count of three shows the decorator asks it each time
    // and keeps no list of its own.
    MoreGamesManager::Instance()->AddGame("r", "Race");
    EXPECT_EQ(D().GetRegisteredGames().size(), 3u);
}

}  // namespace
