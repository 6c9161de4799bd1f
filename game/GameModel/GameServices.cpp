/*
 * Finds out who the local player is and fetches their photo through the platform's game services,
 * with one branch for Google and one for Apple. initGamecenter waits for a connection and then
 * calls loadLocalPlayer, which fills the local player in _gameCenterTable. playerName and the
 * photo request read that table, so until the answers arrive the name is the default one.
 */
#include "GameModel/GameServices.h"

#include "GameModel/ServiceConfigs.h"
#include "Utils/files.h"
#include "engine/files.h"

#include <filesystem>

namespace {
constexpr const char* cachedPhotoName = "playerGCImage.png";
bool isApple() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::apple;
}
bool isGoogle() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::google;
}
} // namespace

// Call it before initGamecenter: the Apple branch gives up without platform_, and the Google
// branch falls back on it when no client is handed over.
void GameCenter::setPlatform(standins::GameServicesStandin* platform, std::string cachesFolder) {
    platform_ = platform;
    cachesFolder_ = std::move(cachesFolder);
}

std::string GameCenter::cachedPhotoPath() const {
    return (std::filesystem::path(cachesFolder_) / cachedPhotoName).string();
}

void GameCenter::initGamecenter(const InitArgs& args) {
    const GameCenterConfig config = serviceConfigs.gamecenter();
    if (!config.activate) return;
    _gameCenterTable.activate = config.activate;
    _gameCenterTable.leaderBoardId = config.leaderBoardId;
    if (isGoogle()) {
        handle_ = args.gameServices;
        auto* c = client();
        if (!c) return;
        // A client handed over by the cloud layer may already be running, so it is started only if
        // needed.
        if (!c->started()) c->start(DebugService);
        // No sign-in is started by the game: a player who is not connected stays "Player 1".
        c->isConnected([this](bool connected) {
            if (!connected) return;
            _gameNetworkLogged = true;
            loadLocalPlayer();
        });
    } else if (isApple()) {
        if (!platform_) return;
        platform_->init([this](const standins::GameCenterEvent& e) {
            // A request to show the sign-in and an event without data both leave the player
            // unknown; any other event counts as logged in.
            if (e.type == "showSignIn" || !e.data) return;
            _gameNetworkLogged = true;
            loadLocalPlayer();
        });
    }
}

void GameCenter::loadLocalPlayer() {
    auto* c = client();
    if (!c) return;
    auto& player = _gameCenterTable.localPlayer;
    if (isGoogle()) {
        // The answer may come later and writes through a reference into the table, so this object
        // must outlive the request.
        c->loadCurrentPlayer([&player](const std::vector<standins::GamePlayerInfo>& players) {
            if (players.empty()) return;
            player.name = players[0].name;
            player.id = players[0].id;
            player.imageUri = players[0].imageUri;
        });
    } else if (isApple()) {
        c->requestLocalPlayer([&player](const std::string& alias, const std::string& id) {
            // An empty answer keeps the value already held, unlike the Google branch, which
            // overwrites all three fields.
            if (!alias.empty()) player.name = alias;
            if (!id.empty()) player.id = id;
        });
    }
    // With no leaderboard configured there is no score to load.
}

std::string GameCenter::playerName() const {
    const auto& name = _gameCenterTable.localPlayer.name;
    return name && !name->empty() ? *name : "Player 1";
}

void GameCenter::doLoadPlayerPhoto(const PhotoArgs& args) {
    if (DebugMode) {
        // Debug mode answers at once with a picture from the interface folder and asks no client.
        if (args.callback)
            args.callback({.path = std::string(filesPath::interface) + "tempphoto.png",
                           .width = args.width,
                           .height = args.width});
        return;
    }
    loadPlayerPhoto(args);
}

void GameCenter::loadPlayerPhoto(const PhotoArgs& args) {
    auto* c = client();
    const auto& player = _gameCenterTable.localPlayer;
    // Each missing piece here and below (client, callback, image address, id, picture) ends the
    // request without an answer, so callers must not wait for one.
    if (!c || !args.callback) return;
    const double width = args.width;
    auto callback = args.callback;
    if (isGoogle()) {
        const std::string path = cachedPhotoPath();
        // Once cached the photo is never fetched again.
        if (engine::files::exists(path)) return callback({.path = path, .width = width, .height = width});
        if (!player.imageUri || player.imageUri->empty()) return;
        c->loadImage(*player.imageUri, path, [path, width, callback](bool loaded) {
            if (loaded) callback({.path = path, .width = width, .height = width});
        });
    } else if (isApple()) {
        if (!player.id) return;
        c->requestPhoto(*player.id, "small", [width, callback](std::optional<standins::PlayerPhoto> photo) {
            // The size reported is the one asked for, not the picture's own: a width of 100 gives
            // 100 by 100.
            if (!photo) return;
            photo->width = width;
            photo->height = width;
            callback(*photo);
        });
    }
}
