/*
 * Runs the more-games registry through real engine lifetimes and compares what it stores, logs and
 * opens. The registry reads its saved list and web host when it comes into being, so a test seeds
 * prefs or settings first, then calls Start, and only then Instance() or Load. Prefs live in a
 * temporary folder that outlasts each engine, which lets a second Start act as a restart of the
 * game. List changes reach the prefs during the next Step, so tests step before reading the stored
 * text. The tests at the end call the link helpers alone, with no engine.
 */
#include "game/more_games/more_games_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "game/more_games/store_links.h"
#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "support/bound_engine.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::MoreGamesManager;
namespace fs = std::filesystem;
namespace links = Velmora::StoreLinks;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class MoreGamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/more_games-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir / "content/settings");
        game::RegisterGameComponents();
    }
    void TearDown() override {
        // Released before its content and data folders are deleted.
        engine.reset();
        fs::remove_all(dir);
    }
    // A run of the game: the same data folder each time, so the store outlives the engine.
    platform::Engine& Start(const std::string& storedList = "", bool storeIt = false) {
        // The old engine is gone before the new one is built, so two runs never share the data
        // folder and the new one reads what the old one left.
        engine.reset();
        platform::EngineConfig c;
        c.contentDir = (dir / "content").string();
        c.dataDir = (dir / "data").string();
        c.fixedDeltaTime = 0.1;
        fs::create_directories(c.dataDir);
        engine = std::make_unique<platform::Engine>(c);
        // storedList is ignored unless storeIt is true. That lets a test tell an absent key from
        // an empty text, and lets a restart keep the list of the previous run.
        if (storeIt) engine->Prefs().SetString(MoreGamesManager::GAMES_LIST_KEY, storedList);
        return *engine;
    }
    // The argument goes inside the objects array, so several objects are passed separated by
    // commas.
    void Load(const std::string& objectsJson) {
        const std::string path = (dir / "content/scene.json").string();
        std::ofstream(path) << R"({"objects": [)" + objectsJson + R"(], "templates": []})";
        auto r = engine->LoadScene(path);
        ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors());
    }
    // The registry's own lines, level and text.
    std::vector<std::string> Ours() {
        // Filtering by prefix keeps lines from the engine and other components out of exact
        // comparisons.
        std::vector<std::string> out;
        for (auto& e : log->Entries())
            if (e.message.starts_with("[MoreGamesManager]"))
                out.push_back(std::string(platform::LogLevelWord(e.level)) + " " + e.message);
        return out;
    }
    // Turns shared pointers into plain pairs, in list order, so that lists compare by content;
    // comparing the pointers would only compare identity.
    static Pairs Entries(const MoreGamesManager::GameList& games) {
        Pairs out;
        for (auto& g : games) out.emplace_back(g->packageName, g->gameName);
        return out;
    }
    std::string Stored() {
        // The fallback separates "never saved" from "saved as an empty list".
        return engine->Prefs().GetString(MoreGamesManager::GAMES_LIST_KEY, "#absent");
    }
    const std::vector<std::string>& Opened() { return engine->GetServices().OpenedUrls(); }
    // Takes effect only for a registry created afterwards. The text is written as given, so
    // malformed JSON can be tested too.
    void WriteSettings(const std::string& text) {
        std::ofstream(dir / "content/settings/more_games.json") << text;
    }

    fs::path dir;
    platform::ScopedLogCapture log;
    // Declared after the log capture, so it is destroyed before it and anything logged while the
    // engine shuts down still has a capture to go to.
    game_test::BoundEngine engine;
};

const std::string kInfo = platform::LogLevelWord(platform::LogLevel::Info);
const std::string kWarning = platform::LogLevelWord(platform::LogLevel::Warning);
const std::string kError = platform::LogLevelWord(platform::LogLevel::Error);

TEST_F(MoreGamesTest, InstanceIsMadeOnceOnAnObjectThatOutlivesSceneLoads) {
    Start("a|A", true);
    MoreGamesManager* registry = MoreGamesManager::Instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->Object().Name(), "MoreGamesManager");
    EXPECT_EQ(MoreGamesManager::Instance(), registry);
    std::ofstream(dir / "content/empty.json") << R"({"objects": [], "templates": []})";
    // The request is only queued; the following Step carries out the scene change.
    engine->RequestSceneLoad((dir / "content/empty.json").string());
    engine->Step();
    EXPECT_EQ(MoreGamesManager::Instance(), registry);
    EXPECT_TRUE(registry->IsAlive());
    // One load line in all: neither the second Instance() nor the scene change read the list
    // again.
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 1개의 게임을 로드했습니다."));
}

TEST_F(MoreGamesTest, StoredListIsReadByItsRules) {
    struct Case {
        std::string text;
        // False leaves the key unset, which must give the same result as an empty text.
        bool stored;
        Pairs games;
    };
    // A piece without a bar is dropped, a third field is ignored, either side of the bar may be
    // empty, and repeated packages are kept on loading. So "a|A;;b|B;c" gives (a, A) and (b, B):
    // the empty piece and "c" both fall out.
    for (const Case& c : {
             Case{"", false, {}},
             Case{"", true, {}},
             Case{"a|A;;b|B;c", true, {{"a", "A"}, {"b", "B"}}},
             Case{"x|Name|more", true, {{"x", "Name"}}},
             Case{"|Anonymous;p|", true, {{"", "Anonymous"}, {"p", ""}}},
             Case{";;d|D;d|Again;", true, {{"d", "D"}, {"d", "Again"}}},
         }) {
        SCOPED_TRACE(c.stored ? "\"" + c.text + "\"" : "absent");
        log->Clear();
        Start(c.text, c.stored);
        MoreGamesManager* registry = MoreGamesManager::Instance();
        EXPECT_EQ(Entries(registry->Games()), c.games);
        // The logged count is of entries kept, not pieces found: "a|A;;b|B;c" has four pieces and
        // reports 2.
        EXPECT_THAT(Ours(),
                    ElementsAre(kInfo + " [MoreGamesManager] " + std::to_string(c.games.size()) +
                                "개의 게임을 로드했습니다."));
        // The store link is not part of the saved text; it is rebuilt from the package, even an
        // empty one.
        for (auto& g : registry->Games())
            EXPECT_EQ(g->storeUrl, "market://details?id=" + g->packageName);
    }
}

TEST_F(MoreGamesTest, AddingSavesLaterThisFrameAndKeepsTheFirstName) {
    Start();
    MoreGamesManager* registry = MoreGamesManager::Instance();
    log->Clear();
    registry->AddGame("com.quarn.a", "Alpha");
    // The list in memory has changed at this point but the prefs have not; a reader of the prefs
    // must wait for the frame to finish.
    EXPECT_EQ(Stored(), "#absent") << "written at the post-late-update stage";
    engine->Step();
    EXPECT_EQ(Stored(), "com.quarn.a|Alpha");
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 1개의 게임을 저장했습니다.",
                                    kInfo + " [MoreGamesManager] 게임 추가: Alpha (com.quarn.a)"));

    log->Clear();
    // A marker written straight into the prefs: if the rejected add saved anything, the marker
    // would be overwritten.
    engine->Prefs().SetString(MoreGamesManager::GAMES_LIST_KEY, "untouched");
    registry->AddGame("com.quarn.a", "Renamed");
    engine->Step();
    EXPECT_EQ(Stored(), "untouched") << "nothing saved for a registered package";
    EXPECT_THAT(
        Ours(),
        ElementsAre(kWarning + " [MoreGamesManager] 게임 com.quarn.a은 이미 등록되어 있습니다."));
    EXPECT_EQ(Entries(registry->Games()), (Pairs{{"com.quarn.a", "Alpha"}}));

    registry->AddGame("com.quarn.A", "Capital");  // another package: case counts
    engine->Step();
    // A save writes the whole list in the order of adding, so it also replaces the marker.
    EXPECT_EQ(Stored(), "com.quarn.a|Alpha;com.quarn.A|Capital");
}

TEST_F(MoreGamesTest, NamesAreStoredUnescapedAndReadBackByTheSameRules) {
    Start();
    // The name contains the very character that separates entries.
    MoreGamesManager::Instance()->AddGame("p", "Fun;Game");
    engine->Step();
    EXPECT_EQ(Stored(), "p|Fun;Game");
    log->Clear();
    Start();  // a restart: the store is read from the data folder
    // Read back, "p|Fun;Game" splits into "p|Fun" and "Game". The second piece has no bar and is
    // dropped, so the name comes back shortened.
    EXPECT_EQ(Entries(MoreGamesManager::Instance()->Games()), (Pairs{{"p", "Fun"}}));
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 1개의 게임을 로드했습니다."));
}

TEST_F(MoreGamesTest, RemovingAndClearingAlwaysSave) {
    // The package "d" is there twice, which loading permits although AddGame does not.
    Start("d|D;e|E;d|Again", true);
    MoreGamesManager* registry = MoreGamesManager::Instance();
    log->Clear();
    // Removes every entry of the package, the first and the third, not just the first match.
    registry->RemoveGame("d");
    // An unknown package changes nothing in the list but still saves and logs as a removal.
    registry->RemoveGame("nobody");
    engine->Step();
    EXPECT_EQ(Entries(registry->Games()), (Pairs{{"e", "E"}}));
    EXPECT_EQ(Stored(), "e|E");
    // Each call logs its save before its removal, and the pairs do not interleave although both
    // calls precede the one Step. The save line is therefore logged at the call, ahead of the text
    // reaching the prefs.
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 1개의 게임을 저장했습니다.",
                                    kInfo + " [MoreGamesManager] 게임 제거: d",
                                    kInfo + " [MoreGamesManager] 1개의 게임을 저장했습니다.",
                                    kInfo + " [MoreGamesManager] 게임 제거: nobody"));
    log->Clear();
    registry->ClearAllGames();
    engine->Step();
    // Clearing leaves the key in place with an empty text; it does not delete the key.
    EXPECT_EQ(Stored(), "");
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 0개의 게임을 저장했습니다.",
                                    kInfo + " [MoreGamesManager] 모든 게임을 제거했습니다."));
    log->Clear();
    Start();
    EXPECT_THAT(MoreGamesManager::Instance()->Games(), IsEmpty());
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 0개의 게임을 로드했습니다."));
}

TEST_F(MoreGamesTest, GamesIsANewListOfTheSameEntries) {
    Start("a|A;b|B", true);
    MoreGamesManager* registry = MoreGamesManager::Instance();
    MoreGamesManager::GameList copy = registry->Games();
    // Erasing and appending touch only the copy's own vector, so the registry still lists a and b.
    copy.erase(copy.begin());
    copy.push_back(std::make_shared<MoreGamesManager::GameInfo>("z", "Z"));
    EXPECT_EQ(Entries(registry->Games()), (Pairs{{"a", "A"}, {"b", "B"}}));
    // After the erase, copy[0] is the entry for b, the same object the registry holds at index 1.
    // Editing an entry through a copy therefore edits the registry's entry.
    copy[0]->gameName = "Shared";
    EXPECT_EQ(registry->Games()[1]->gameName, "Shared");
}

TEST_F(MoreGamesTest, OpensStorePagesOfRegisteredGames) {
    // The second package holds characters with a meaning in a URL: unescaped, "&" would start
    // another parameter and "#" would cut the query off.
    Start("com.quarn.a|Alpha;x&id=evil#|Hostile", true);
    Load(R"({"name": "Registry", "components": [{"component": "MoreGamesManager",
             "fields": {"storeWebHost": "shop.example.test"}}]})");
    MoreGamesManager* registry = MoreGamesManager::Instance();
    ASSERT_EQ(registry->Object().Name(), "Registry") << "the placed one registered itself";
    // Cleared after the load, because the placed registry has already logged its own list by then.
    log->Clear();

    registry->OpenGameStore("com.quarn.a");
    auto alpha = registry->Games()[0];
    alpha->storeUrl = "https://elsewhere.test/";  // the link is built afresh from the package
    // This overload takes the entry itself rather than looking a package up.
    registry->OpenGameStore(alpha.get());
    registry->OpenGameInBrowser("com.quarn.a");
    registry->OpenGameStore("x&id=evil#");
    registry->OpenGameInBrowser("x&id=evil#");
    registry->OpenGameStore("com.quarn.b");
    registry->OpenGameInBrowser("com.quarn.b");  // silent
    // A null pointer converts to the entry pointer in preference to a string, so this reaches the
    // entry overload and its null check.
    registry->OpenGameStore(nullptr);
    // Five links from eight calls: the two for the unknown package and the null entry open
    // nothing. In the escaped ones "&" becomes %26, "=" becomes %3d and "#" becomes %23.
    EXPECT_THAT(Opened(),
                ElementsAre("market://details?id=com.quarn.a", "market://details?id=com.quarn.a",
                            "https://shop.example.test/store/apps/details?id=com.quarn.a",
                            "market://details?id=x%26id%3devil%23",
                            "https://shop.example.test/store/apps/details?id=x%26id%3devil%23"));
    EXPECT_THAT(Ours(),
                ElementsAre(kInfo + " [MoreGamesManager] 스토어 열기: Alpha",
                            kInfo + " [MoreGamesManager] 스토어 열기: Alpha",
                            kInfo + " [MoreGamesManager] 브라우저에서 스토어 열기: Alpha",
                            kInfo + " [MoreGamesManager] 스토어 열기: Hostile",
                            kInfo + " [MoreGamesManager] 브라우저에서 스토어 열기: Hostile",
                            kError + " [MoreGamesManager] 게임을 찾을 수 없습니다: com.quarn.b",
                            kError + " [MoreGamesManager] 게임 정보가 null입니다."));
    // The entry builds its web link from its package and the registry's host, so the storeUrl
    // changed above plays no part.
    EXPECT_EQ(alpha->GetWebStoreUrl(),
              "https://shop.example.test/store/apps/details?id=com.quarn.a");
}

TEST_F(MoreGamesTest, DeveloperPagesUseTheStoredAccountNameAndTheNumericId) {
    WriteSettings(R"({"storeWebHost": "files.example.test"})");
    Start();
    MoreGamesManager* registry = MoreGamesManager::Instance();
    // No scene supplies a host here, so the one in the settings file is used.
    EXPECT_EQ(registry->StoreWebHost(), "files.example.test");
    EXPECT_EQ(registry->DeveloperAccountName(), "");
    log->Clear();
    // The host is already known, so the missing account is the only thing that stops the page.
    registry->OpenDeveloperPage();
    EXPECT_THAT(Opened(), IsEmpty());
    EXPECT_THAT(Ours(),
                ElementsAre(kError + " [MoreGamesManager] 개발자 계정이 설정되지 않았습니다."));

    log->Clear();
    // The space shows the escaping: "A B" appears as "A+B" in the link but unchanged in the prefs
    // and the log.
    registry->SetDeveloperAccountName("A B");
    EXPECT_EQ(engine->Prefs().GetString(MoreGamesManager::DEV_ACCOUNT_KEY), "A B");
    EXPECT_TRUE(engine->Prefs().Dirty()) << "stored at once, not flushed";
    registry->OpenDeveloperPage();
    EXPECT_THAT(Opened(), ElementsAre("https://files.example.test/store/apps/developer?id=A+B"));
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 개발자 페이지 열기: A B"));

    // Two different pages: the account name goes to "developer?id=" and the numeric id to
    // "dev?id=". This call only returns the link and opens nothing.
    EXPECT_EQ(registry->DeveloperGamesPageUrl("1234567890123456789"),
              "https://files.example.test/store/apps/dev?id=1234567890123456789");
}

TEST_F(MoreGamesTest, WebHostComesFromTheSceneElseTheSettingsFile) {
    WriteSettings(R"({"storeWebHost": "files.example.test"})");
    Start();
    // Both sources name a host, and the component's own field wins over the file.
    Load(R"({"name": "Registry", "components": [{"component": "MoreGamesManager",
             "fields": {"storeWebHost": "scene.example.test"}}]})");
    EXPECT_EQ(MoreGamesManager::Instance()->StoreWebHost(), "scene.example.test");

    struct Case {
        const char* file;   // null: no settings file
        const char* error;  // the line at creation, if any
    };
    // No file and an empty host are quiet at creation, while wrong JSON, a wrong type or a bad
    // host name gives one error line. In "user:pass@host" the colon starts a port, so the
    // complaint is about the port "pass@host". A line break in a host is printed as a backslash
    // and n, which keeps the error on one line.
    for (const Case& c : {
             Case{nullptr, nullptr},
             Case{"{\"storeWebHost\": ",
                  "not a JSON object such as {\"storeWebHost\": \"store.example.com\"}"},
             Case{"[\"store.example.test\"]",
                  "not a JSON object such as {\"storeWebHost\": \"store.example.com\"}"},
             Case{"{\"storeWebHost\": 7}", "\"storeWebHost\" must be a text, got 7"},
             Case{"{\"storeWebHost\": \"\"}", nullptr},
             // Hosts that would send a player elsewhere, or split the URL log, make no link.
             Case{R"({"storeWebHost": "evil.example/phish?x="})",
                  "\"storeWebHost\" is not a host name (a host name holds only letters, digits, "
                  "dots and hyphens), so no store web link is opened: \"evil.example/phish?x=\""},
             Case{R"({"storeWebHost": "user:pass@host"})",
                  "\"storeWebHost\" is not a host name (the port must be a number from 1 to "
                  "65535), so no store web link is opened: \"user:pass@host\""},
             Case{R"({"storeWebHost": "host:99999"})",
                  "\"storeWebHost\" is not a host name (the port must be a number from 1 to "
                  "65535), so no store web link is opened: \"host:99999\""},
             Case{R"({"storeWebHost": "store example.com"})",
                  "\"storeWebHost\" is not a host name (a host name holds only letters, digits, "
                  "dots and hyphens), so no store web link is opened: \"store example.com\""},
             Case{R"({"storeWebHost": "store.example.com\nfake line"})",
                  "\"storeWebHost\" is not a host name (a host name holds only letters, digits, "
                  "dots and hyphens), so no store web link is opened: "
                  "\"store.example.com\\nfake line\""},
         }) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        fs::remove(dir / "content/settings/more_games.json");
        if (c.file) WriteSettings(c.file);
        log->Clear();
        Start("a|A", true);
        MoreGamesManager* registry = MoreGamesManager::Instance();
        std::vector<std::string> expected = {kInfo +
                                             " [MoreGamesManager] 1개의 게임을 로드했습니다."};
        // The settings error comes ahead of the load line, since the host is read before the list.
        if (c.error)
            expected.insert(expected.begin(),
                            kError + " [MoreGamesManager] settings/more_games.json: " + c.error);
        EXPECT_EQ(Ours(), expected);

        log->Clear();
        // With an account set and "a" registered, the missing host is the one thing left that can
        // stop the calls below.
        registry->SetDeveloperAccountName("dev");
        registry->OpenGameInBrowser("a");
        registry->OpenDeveloperPage();
        EXPECT_EQ(registry->DeveloperGamesPageUrl("1234567890123456789"), "");
        EXPECT_THAT(Opened(), IsEmpty());
        const std::string noHost =
            kError +
            " [MoreGamesManager] 스토어 웹 호스트가 설정되지 않았습니다: MoreGamesManager의 "
            "storeWebHost 또는 settings/more_games.json의 \"storeWebHost\"를 설정하세요.";
        // One line for each of the three calls, the link builder included. A rejected host ends up
        // the same as no host at all.
        EXPECT_THAT(Ours(), ElementsAre(noHost, noHost, noHost));
    }
}

TEST_F(MoreGamesTest, ShippedSettingsGiveAPlaceholderHost) {
    // Built without Start, because the content folder must be the project's own and not the
    // temporary one.
    platform::EngineConfig c;
    c.contentDir = std::string(DRESSUP_SOURCE_DIR) + "/content";
    c.fixedDeltaTime = 0.1;
    engine = std::make_unique<platform::Engine>(c);
    MoreGamesManager* registry = MoreGamesManager::Instance();
    EXPECT_FALSE(registry->StoreWebHost().empty());
    EXPECT_TRUE(links::IsOpenable(links::WebPage(registry->StoreWebHost(), "a")));
    // The load line stands alone, so the shipped settings file was read without an error.
    EXPECT_THAT(Ours(), ElementsAre(kInfo + " [MoreGamesManager] 0개의 게임을 로드했습니다."));
}

TEST_F(MoreGamesTest, ALaterRegistryRemovesItsOwnObjectWithoutLoading) {
    Start("a|A", true);
    // Created before the scene loads, so both placed registries arrive second.
    MoreGamesManager* first = MoreGamesManager::Instance();
    Load(R"({"name": "Extra", "components": [{"component": "MoreGamesManager"}]},
            {"name": "Another", "components": [{"component": "MoreGamesManager"}]})");
    // Already gone when the load returns, with no Step in between.
    EXPECT_EQ(engine->FindObject("Extra"), nullptr);
    EXPECT_EQ(engine->FindObject("Another"), nullptr);
    EXPECT_EQ(MoreGamesManager::Instance(), first);
    // The extra registries step aside before reading the list, so its load line appears once and
    // not three times.
    EXPECT_EQ(log->Count("개의 게임을 로드했습니다."), 1);
}

TEST_F(MoreGamesTest, OnlyStoreLinksAreHandedToTheDevice) {
    Start();
    MoreGamesManager* registry = MoreGamesManager::Instance();
    log->Clear();
    for (const char* url : {"market://details?id=a", "https://h.test/store/apps/dev?id=1"})
        EXPECT_TRUE(registry->OpenStoreLink(url)) << url;
    // The scheme is compared exactly, so capitals, a leading space or a missing pair of slashes is
    // refused, and a web link also needs a host after its scheme.
    for (const char* url : {"http://h.test/", "javascript:alert(1)", "file:///etc/passwd",
                            "https:///store/apps/details?id=a", "https://", "market:details",
                            "MARKET://details?id=a", " https://h.test/", ""})
        EXPECT_FALSE(registry->OpenStoreLink(url)) << url;
    EXPECT_THAT(Opened(),
                ElementsAre("market://details?id=a", "https://h.test/store/apps/dev?id=1"));
    // Nine refusals, nine lines: even the empty link is reported.
    EXPECT_EQ(log->Count("[MoreGamesManager] 스토어 링크가 아니어서 열지 않습니다: "), 9);
    EXPECT_TRUE(
        log->Contains("[MoreGamesManager] 스토어 링크가 아니어서 열지 않습니다: http://h.test/"));
}

TEST_F(MoreGamesTest, ASceneHostThatIsNoHostNameMakesNoLink) {
    // No Instance() call before the load, so the placed registry is the first one and keeps its
    // field.
    Start();
    log->Clear();
    Load(R"({"name": "Registry", "components": [{"component": "MoreGamesManager",
             "fields": {"storeWebHost": "user:pass@host"}}]})");
    MoreGamesManager* registry = MoreGamesManager::Instance();
    // The bad host is discarded rather than kept, so callers need only test for an empty text.
    EXPECT_EQ(registry->StoreWebHost(), "");
    // The message gives the component and object path, where the same fault in the file gives the
    // file name.
    EXPECT_TRUE(
        log->Contains("[MoreGamesManager] MoreGamesManager on /Registry: \"storeWebHost\" "
                      "is not a host name"));
    EXPECT_EQ(registry->DeveloperGamesPageUrl("1"), "");
}

TEST(StoreLinksTest, WebHostsAreHostNamesWithAnOptionalPort) {
    // Ports 1 and 65535 are the two ends of the allowed range. Capitals, digits and single-label
    // names are accepted.
    for (const char* good : {"play.example.com", "localhost", "a-b.c", "10.0.0.1", "h.test:8080",
                             "h.test:1", "h.test:65535", "A.B"})
        EXPECT_TRUE(links::IsValidWebHost(good)) << good;
    // A colon needs a whole number after it, so "host:" and "host:8o" fail. No label may be empty
    // or begin or end with a hyphen, and non-ASCII letters and bracketed addresses are refused.
    for (const char* bad : {"", "evil.example/phish?x=", "user:pass@host", "host:99999", "host:0",
                            "host:", "host:8o", "a b", "a\nb", "a..b", ".a", "a.", "-a.b", "a-.b",
                            "h\xc3\xa9.test", "[::1]", "a#b", "a%2fb"})
        EXPECT_FALSE(links::IsValidWebHost(bad)) << bad;
    // A label may have at most 63 characters; these two lines sit on either side of that limit.
    EXPECT_FALSE(links::IsValidWebHost(std::string(64, 'a') + ".b"));
    EXPECT_TRUE(links::IsValidWebHost(std::string(63, 'a') + ".b"));
    // The length is given because a plain literal would end at the zero byte, leaving just "a",
    // which is a valid host.
    EXPECT_FALSE(links::IsValidWebHost(std::string("a\0b", 3)));
}

TEST(StoreLinksTest, EscapingChangesOnlyWhatCouldReshapeALink) {
    struct Case {
        std::string in, out;
    };
    // A space becomes "+", so a real plus must become %2b or the two could not be told apart. Hex
    // digits are lower case, and text outside ASCII is escaped byte by byte: one Hangul syllable
    // is three bytes and gives three escapes.
    for (const Case& c : {
             Case{"com.quarn.dress_up2", "com.quarn.dress_up2"},
             Case{"1234567890123456789", "1234567890123456789"},
             Case{"A B", "A+B"},
             Case{"()*-._~", "()*-._~"},
             Case{"!\"#$%&'+,/", "%21%22%23%24%25%26%27%2b%2c%2f"},
             Case{":;<=>?@[\\]^`{|}", "%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d"},
             Case{std::string("\x01\x1f\x7f", 3), "%01%1f%7f"},
             Case{"\xea\xb0\x9c", "%ea%b0%9c"},  // a Hangul syllable in UTF-8
             Case{"", ""},
         }) {
        EXPECT_EQ(links::EscapeQueryValue(c.in), c.out) << c.in;
    }
    // The page builder escapes the name itself, so callers pass it raw; escaping it first would
    // turn each "%" into %25.
    EXPECT_EQ(links::DeveloperPage("h.test", "Quarn Studio/KR"),
              "https://h.test/store/apps/developer?id=Quarn+Studio%2fKR");
}

}  // namespace
