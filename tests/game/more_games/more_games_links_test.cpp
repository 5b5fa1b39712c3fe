// The more-games links on their own: no decorator, no scene, only an engine for the registry.
#include "game/more_games/more_games_links.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/register.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/storage/prefs.h"
#include "support/bound_engine.h"

namespace {

using Quarn::SlotDecorator::MoreGamesLinks;
using Velmora::MoreGamesManager;

// Walks the links object through both states of its account, empty and then set, on one engine.
TEST(MoreGamesLinksTest, TheAccountGoesToTheRegistryAndAMissingOneIsSaidAloud) {
    game::RegisterGameComponents();
    platform::ScopedLogCapture log;
    game_test::BoundEngine engine;
    engine = std::make_unique<platform::Engine>();

    MoreGamesLinks links;
    // Called while no registry exists yet: the empty account stops it with an error line.
    links.OpenDeveloperGamesPage();
    links.InitializeMoreGames();  // the registry is made even without an account
    EXPECT_NE(engine->FindComponent<MoreGamesManager>(), nullptr);
    // HasKey is asked because a stored empty text would also be wrong here: without an account
    // nothing may be written.
    EXPECT_FALSE(engine->Prefs().HasKey(MoreGamesManager::DEV_ACCOUNT_KEY));

    links.developerAccountId = "1234567890123456789";
    links.InitializeMoreGames();
    EXPECT_EQ(engine->Prefs().GetString(MoreGamesManager::DEV_ACCOUNT_KEY, "#absent"),
              "1234567890123456789");
    EXPECT_TRUE(links.GetRegisteredGames().empty());
    std::vector<std::string> errors;
    for (auto& e : log->Entries())
        if (e.level == platform::LogLevel::Error) errors.push_back(e.message);
    // Exactly one error in the whole run, so initializing without an account is not treated as a
    // failure; only opening the page is.
    EXPECT_EQ(errors, std::vector<std::string>{
                          "[OpenDeveloperGamesPage] 개발자 ID가 설정되지 않았습니다."});
}

}  // namespace
