#pragma once
// The decorator's more-games links: the maker's store account handed to the registry at
// start-up, the developer's page by numeric id, and the registry's games for UI controls.
#include <string>

#include "game/more_games/more_games_manager.h"

namespace Quarn::SlotDecorator {

class MoreGamesLinks {
  public:
    /// Start-up: makes sure the more-games registry exists and hands it developerAccountId.
    void InitializeMoreGames();
    /// Opens the developer's store page by the numeric developerAccountId.
    void OpenDeveloperGamesPage();
    /// Opens the store-app page of a registered game.
    void OpenGameStore(const std::string& packageName);
    /// The registry's games: a new list sharing its entries; empty without a registry.
    Velmora::MoreGamesManager::GameList GetRegisteredGames();

    // Set by the scene's author.
    std::string developerAccountId;    // the maker's store developer account
    std::string developerAccountName;  // nothing reads it
};

}  // namespace Quarn::SlotDecorator
