// SlotDecorator's more-games operations: the developer account handed to the registry at
// start-up, the developer's page by numeric id, and the registry's games for UI controls.
#include "game/dressup/slot_decorator.h"
#include "game/more_games/more_games_manager.h"
#include "platform/core/log.h"

namespace Quarn::SlotDecorator {

using platform::Log;
using Velmora::MoreGamesManager;

void SlotDecorator::InitializeMoreGames() {
    // The registry is made here even when there is no account to hand it.
    MoreGamesManager* registry = MoreGamesManager::Instance();
    if (developerAccountId.empty() || !registry) return;
    registry->SetDeveloperAccountName(developerAccountId);
    Log::Info("[InitializeMoreGames] 개발자 ID 설정: " + developerAccountId);
}

void SlotDecorator::OpenDeveloperGamesPage() {
    if (developerAccountId.empty()) {
        Log::Error("[OpenDeveloperGamesPage] 개발자 ID가 설정되지 않았습니다.");
        return;
    }
    MoreGamesManager* registry = MoreGamesManager::Instance();
    if (!registry) return;
    // Both steps name their own problem (no web host, not a store link) in the log.
    const std::string url = registry->DeveloperGamesPageUrl(developerAccountId);
    if (!url.empty() && registry->OpenStoreLink(url))
        Log::Info("[OpenDeveloperGamesPage] 개발자 페이지 열기: " + url);
}

void SlotDecorator::OpenGameStore(const std::string& packageName) {
    if (MoreGamesManager* registry = MoreGamesManager::Instance())
        registry->OpenGameStore(packageName);
}

MoreGamesManager::GameList SlotDecorator::GetRegisteredGames() {
    MoreGamesManager* registry = MoreGamesManager::Instance();
    return registry ? registry->Games() : MoreGamesManager::GameList{};
}

}  // namespace Quarn::SlotDecorator
