#include "game/more_games/more_games_links.h"

#include "platform/core/log.h"

namespace Quarn::SlotDecorator {

using platform::Log;
using Velmora::MoreGamesManager;

void MoreGamesLinks::InitializeMoreGames() {
    // The registry is made here even when there is no account to hand it.
    MoreGamesManager* registry = MoreGamesManager::Instance();
    if (developerAccountId.empty() || !registry) return;
    registry->SetDeveloperAccountName(developerAccountId);
    Log::Info("[InitializeMoreGames] 개발자 ID 설정: " + developerAccountId);
}

void MoreGamesLinks::OpenDeveloperGamesPage() {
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

void MoreGamesLinks::OpenGameStore(const std::string& packageName) {
    if (MoreGamesManager* registry = MoreGamesManager::Instance())
        registry->OpenGameStore(packageName);
}

MoreGamesManager::GameList MoreGamesLinks::GetRegisteredGames() {
    MoreGamesManager* registry = MoreGamesManager::Instance();
    return registry ? registry->Games() : MoreGamesManager::GameList{};
}

}  // namespace Quarn::SlotDecorator
