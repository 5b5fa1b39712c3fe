#pragma once
// MoreGamesManager: the registry of the maker's other games, kept in the preference store
// under "MoreGamesList" (records joined by ";", package and display name by "|"), and the
// opener of their store pages and of the developer's page. One instance per run, created on
// demand and kept across scene loads.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/reflect/field_table.h"
#include "platform/scene/component.h"

namespace Velmora {

class MoreGamesManager : public platform::Component {
    PLATFORM_COMPONENT(MoreGamesManager, platform::Component)
    static void Describe(platform::FieldTable<MoreGamesManager>& t);

    struct GameInfo {
        std::string packageName;  // the registry's key, compared exactly
        std::string gameName;
        std::string storeUrl;  // the store-app link, as built at construction
        std::string iconName;  // never set

        GameInfo() = default;
        GameInfo(std::string packageName, std::string gameName);
        /// The store-app link of packageName as it is now.
        std::string GetAppStoreUrl() const;
        /// The store web page, on the registered registry's web host.
        std::string GetWebStoreUrl() const;
    };
    using GameList = std::vector<std::shared_ptr<GameInfo>>;

    static constexpr const char* GAMES_LIST_KEY = "MoreGamesList";
    static constexpr const char* DEV_ACCOUNT_KEY = "DeveloperAccountName";
    // Where the web host comes from when the scene does not set storeWebHost.
    static constexpr const char* SETTINGS_FILE = "settings/more_games.json";

    /// The registry, created on a new object kept across loads if there is none; none (with
    /// an error line) when no engine runs.
    static MoreGamesManager* Instance();

    /// The preference "DeveloperAccountName"; empty when absent.
    std::string DeveloperAccountName() const;
    /// Stores the name at once, without flushing the store.
    void SetDeveloperAccountName(const std::string& name);
    /// A new list sharing the registry's entries.
    GameList Games() const { return games; }

    /// Appends a game unless its package name is registered, and saves.
    void AddGame(const std::string& packageName, const std::string& gameName);
    /// Removes every entry of the package name and saves, also when there was none.
    void RemoveGame(const std::string& packageName);
    void ClearAllGames();
    /// Opens the store-app page of the first entry with that package name.
    void OpenGameStore(const std::string& packageName);
    void OpenGameStore(const GameInfo* game);
    /// Opens the store web page of the first entry with that package name; silent if none.
    void OpenGameInBrowser(const std::string& packageName);
    /// Opens the developer's page by the stored account name.
    void OpenDeveloperPage();

    /// The store's web host: the scene's storeWebHost, else the settings file's; may be empty.
    const std::string& StoreWebHost() const { return storeWebHost; }
    /// The developer's page by numeric id on this registry's web host; empty (with an error
    /// line) when no host is set.
    std::string DeveloperGamesPageUrl(const std::string& developerId) const;
    /// Hands `url` to the device if it is a store link (IsOpenable); otherwise an error line.
    bool OpenStoreLink(const std::string& url);

  protected:
    // The single-instance rule: a second registry removes its own object and loads nothing.
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void LoadGames();
    void SaveGames();
    void ReadSettingsFile();
    // False, with the error line saying how to set it, when there is no web host.
    bool RequireWebHost() const;
    std::shared_ptr<GameInfo> Find(const std::string& packageName) const;

    static inline platform::Ref<MoreGamesManager> _instance;

    GameList games;
    std::string storeWebHost;
    // Logs and clears a storeWebHost that is not a host name; `source` says where it came from.
    void RefuseBadWebHost(const std::string& source);
};

}  // namespace Velmora
