/*
 * Holds the list of games in memory, mirrors it to the preference store and turns its entries into
 * store links. OnCreate registers the instance, settles the web host and then loads the list;
 * AddGame, RemoveGame and ClearAllGames change the list and write it back whole through SaveGames.
 * Opening a page goes from lookup to a StoreLinks builder to OpenStoreLink, which checks the
 * address before the device gets it. Web pages also need storeWebHost, while store-app links work
 * without it.
 */
#include "game/more_games/more_games_manager.h"

#include <nlohmann/json.hpp>
#include <string_view>

#include "game/framework/game_engine.h"
#include "game/more_games/store_links.h"
#include "game/persistence/async_prefs_helper.h"
#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/loop/engine.h"
#include "platform/services/services.h"
#include "platform/storage/paths.h"
#include "platform/storage/prefs.h"

namespace Velmora {

using platform::Engine;
using platform::Log;

namespace {

// Splits at every `sep`, keeping empty pieces (the reading rules decide about those).
std::vector<std::string_view> Split(std::string_view text, char sep) {
    // The pieces are views into `text`, which must outlive them. "a;;b" gives "a", "" and "b"; an
    // empty text gives one empty piece, so the result is never empty and fields[0] always exists.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t at; (at = text.find(sep, start)) != std::string_view::npos; start = at + 1)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

}  // namespace

// --- GameInfo -------------------------------------------------------------------------------

MoreGamesManager::GameInfo::GameInfo(std::string packageName, std::string gameName)
    : packageName(std::move(packageName)), gameName(std::move(gameName)) {
    // Both members are already initialised here, which matters because GetAppStoreUrl reads the
    // packageName member; the parameter of the same name has been moved from.
    storeUrl = GetAppStoreUrl();
}

std::string MoreGamesManager::GameInfo::GetAppStoreUrl() const {
    return StoreLinks::AppPage(packageName);
}

std::string MoreGamesManager::GameInfo::GetWebStoreUrl() const {
    MoreGamesManager* registry = _instance.Get();
    return StoreLinks::WebPage(registry ? registry->StoreWebHost() : std::string(), packageName);
}

// --- the instance ---------------------------------------------------------------------------

void MoreGamesManager::Describe(platform::FieldTable<MoreGamesManager>& t) {
    t.PrivateField("storeWebHost", &MoreGamesManager::storeWebHost);
}

MoreGamesManager* MoreGamesManager::Instance() {
    if (_instance) return _instance.Get();
    Engine* engine = Velmora::GameEngine();
    if (!engine) {
        Log::Error("[MoreGamesManager] 엔진이 실행 중이 아니어서 인스턴스를 만들 수 없습니다.");
        return nullptr;
    }
    platform::SceneObject* object = engine->CreateObject("MoreGamesManager");
    // Its creation step runs at once: it registers itself and loads the list.
    auto* created = object->AddComponent<MoreGamesManager>();
    _instance = created;
    engine->KeepAcrossLoads(object);
    return created;
}

void MoreGamesManager::OnCreate() {
    // A duplicate must leave before the lines below, or it would take over _instance and load a
    // second list.
    if (_instance && _instance.Get() != this) {
        GetEngine().Destroy(&Object());
        return;
    }
    _instance = this;
    GetEngine().KeepAcrossLoads(&Object());
    // The scene's value wins over the file. If that value is refused it is cleared, and the
    // settings file is not consulted in its place.
    if (storeWebHost.empty())
        ReadSettingsFile();
    else
        RefuseBadWebHost("MoreGamesManager on " + Object().Path());
    LoadGames();
}

void MoreGamesManager::OnDestroy() {
    // Only the registered instance clears the reference; a duplicate on its way out must leave the
    // first one registered.
    if (_instance.Get() == this) _instance = nullptr;
}

void MoreGamesManager::ReadSettingsFile() {
    const std::string& content = GetEngine().Config().contentDir;
    if (content.empty()) return;
    const std::string path = content + "/" + SETTINGS_FILE;
    // A missing file is reported when a web link is wanted, not here: plenty of runs never
    // open one.
    platform::Result<std::string> text = platform::ReadWholeFile(path);
    if (!text) return;
    const std::string where = std::string("[MoreGamesManager] ") + SETTINGS_FILE + ": ";
    platform::JsonDoc file;
    platform::JsonValue doc;
    // The root is taken only after a successful parse, so broken JSON and a root of another type
    // share the error below.
    if (file.ParseFile(std::move(text).value())) doc = file.Root();
    if (!doc.IsObject()) {
        Log::Error(where + "not a JSON object such as {\"storeWebHost\": \"store.example.com\"}");
        return;
    }
    // A bad entry is logged and the loop goes on, so an unknown key does not stop a good
    // storeWebHost beside it from being used.
    for (const platform::JsonValue& value : doc.MembersByName()) {
        std::string key(value.Key());
        if (key != "storeWebHost") {
            Log::Error(where + "unknown key \"" + key + "\"");
        } else if (!value.IsString()) {
            Log::Error(where + "\"storeWebHost\" must be a text, got " + value.Dump());
        } else {
            storeWebHost = std::string(value.AsString());
            RefuseBadWebHost(SETTINGS_FILE);
        }
    }
}

// The host is logged through nlohmann's dump with the replace handler because the default handler
// throws on invalid UTF-8, and a malformed host should end in a log line, not an exception.
void MoreGamesManager::RefuseBadWebHost(const std::string& source) {
    if (storeWebHost.empty()) return;
    platform::Result<> host = StoreLinks::IsValidWebHost(storeWebHost);
    if (host) return;
    // A host that is not a host name could turn a link into someone else's page; no link is
    // made from it (asking for one then reports the host as not set).
    const std::string quoted =
        nlohmann::json(storeWebHost).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Log::Error("[MoreGamesManager] " + source + ": \"storeWebHost\" is not a host name (" +
               host.error() + "), so no store web link is opened: " + quoted);
    storeWebHost.clear();
}

// --- the stored list ------------------------------------------------------------------------

void MoreGamesManager::LoadGames() {
    // Emptied first so that loading replaces the list instead of adding to it.
    games.clear();
    const std::string text = GetEngine().Prefs().GetString(GAMES_LIST_KEY, "");
    if (!text.empty()) {
        // "a.b|One;;c.d;e.f|Two|x" loads two games: the empty record and "c.d", which has no name
        // field, are skipped, and the third field "x" is ignored. Package names are not compared
        // here, so stored duplicates stay in the list; Find then returns the first of them.
        for (std::string_view piece : Split(text, ';')) {
            if (piece.empty()) continue;
            std::vector<std::string_view> fields = Split(piece, '|');
            if (fields.size() < 2) continue;
            games.push_back(
                std::make_shared<GameInfo>(std::string(fields[0]), std::string(fields[1])));
        }
    }
    Log::Info("[MoreGamesManager] " + std::to_string(games.size()) + "개의 게임을 로드했습니다.");
}

void MoreGamesManager::SaveGames() {
    // Nothing is escaped: a ";" or "|" inside a name goes in as it is.
    std::string text;
    // The separator goes before each record but the first, giving "a.b|One;e.f|Two". An empty list
    // becomes an empty text, which LoadGames reads back as no games. storeUrl is left out because
    // the GameInfo constructor rebuilds it.
    for (size_t i = 0; i < games.size(); ++i) {
        if (i) text += ';';
        text += games[i]->packageName + "|" + games[i]->gameName;
    }
    AsyncPrefsHelper::SetStringAsync(GAMES_LIST_KEY, std::move(text));
    Log::Info("[MoreGamesManager] " + std::to_string(games.size()) + "개의 게임을 저장했습니다.");
}

std::shared_ptr<MoreGamesManager::GameInfo> MoreGamesManager::Find(
    const std::string& packageName) const {
    // The returned pointer shares ownership, so the entry stays valid for the caller even if it is
    // removed from the list meanwhile.
    for (auto& game : games)
        if (game->packageName == packageName) return game;
    return nullptr;
}

// --- changes --------------------------------------------------------------------------------

std::string MoreGamesManager::DeveloperAccountName() const {
    return GetEngine().Prefs().GetString(DEV_ACCOUNT_KEY, "");
}

void MoreGamesManager::SetDeveloperAccountName(const std::string& name) {
    GetEngine().Prefs().SetString(DEV_ACCOUNT_KEY, name);
}

void MoreGamesManager::AddGame(const std::string& packageName, const std::string& gameName) {
    // The first registration stands: adding the same package under another display name neither
    // renames the entry nor saves.
    if (Find(packageName)) {
        Log::Warning("[MoreGamesManager] 게임 " + packageName + "은 이미 등록되어 있습니다.");
        return;
    }
    games.push_back(std::make_shared<GameInfo>(packageName, gameName));
    SaveGames();
    Log::Info("[MoreGamesManager] 게임 추가: " + gameName + " (" + packageName + ")");
}

void MoreGamesManager::RemoveGame(const std::string& packageName) {
    // Lists handed out earlier by Games() keep their own shared entries; only the registry's list
    // shrinks.
    std::erase_if(games, [&](const auto& game) { return game->packageName == packageName; });
    SaveGames();
    Log::Info("[MoreGamesManager] 게임 제거: " + packageName);
}

void MoreGamesManager::ClearAllGames() {
    games.clear();
    SaveGames();
    Log::Info("[MoreGamesManager] 모든 게임을 제거했습니다.");
}

// --- store links ----------------------------------------------------------------------------

void MoreGamesManager::OpenGameStore(const std::string& packageName) {
    // `game` holds a share of the entry while the overload works with the raw pointer.
    if (auto game = Find(packageName))
        OpenGameStore(game.get());
    else
        Log::Error("[MoreGamesManager] 게임을 찾을 수 없습니다: " + packageName);
}

void MoreGamesManager::OpenGameStore(const GameInfo* game) {
    if (!game) {
        Log::Error("[MoreGamesManager] 게임 정보가 null입니다.");
        return;
    }
    // Built afresh: storeUrl is a public field anyone may have changed.
    if (OpenStoreLink(game->GetAppStoreUrl()))
        Log::Info("[MoreGamesManager] 스토어 열기: " + game->gameName);
}

void MoreGamesManager::OpenGameInBrowser(const std::string& packageName) {
    auto game = Find(packageName);
    // The lookup comes first, so an unknown package returns without the missing-host error.
    if (!game || !RequireWebHost()) return;
    if (OpenStoreLink(StoreLinks::WebPage(storeWebHost, game->packageName)))
        Log::Info("[MoreGamesManager] 브라우저에서 스토어 열기: " + game->gameName);
}

void MoreGamesManager::OpenDeveloperPage() {
    const std::string name = DeveloperAccountName();
    if (name.empty()) {
        Log::Error("[MoreGamesManager] 개발자 계정이 설정되지 않았습니다.");
        return;
    }
    if (!RequireWebHost()) return;
    if (OpenStoreLink(StoreLinks::DeveloperPage(storeWebHost, name)))
        Log::Info("[MoreGamesManager] 개발자 페이지 열기: " + name);
}

std::string MoreGamesManager::DeveloperGamesPageUrl(const std::string& developerId) const {
    // The empty result lets callers test for a missing host before they try to open the link.
    if (!RequireWebHost()) return {};
    return StoreLinks::DeveloperGamesPage(storeWebHost, developerId);
}

// The links this class opens all pass through here. True means the address was handed to the
// device, not that a page appeared.
bool MoreGamesManager::OpenStoreLink(const std::string& url) {
    if (!StoreLinks::IsOpenable(url)) {
        Log::Error("[MoreGamesManager] 스토어 링크가 아니어서 열지 않습니다: " + url);
        return false;
    }
    GetEngine().GetServices().OpenURL(url);
    return true;
}

bool MoreGamesManager::RequireWebHost() const {
    // An empty host also covers one that RefuseBadWebHost cleared, so a refused host is reported
    // here as not set.
    if (!storeWebHost.empty()) return true;
    Log::Error(std::string("[MoreGamesManager] 스토어 웹 호스트가 설정되지 않았습니다: ") +
               "MoreGamesManager의 storeWebHost 또는 " + SETTINGS_FILE +
               "의 \"storeWebHost\"를 설정하세요.");
    return false;
}

}  // namespace Velmora
