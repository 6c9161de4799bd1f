// GameServices.h — the local player's identity from the platform's game services (`gamecenter`).
//
// Only the player's name, id and photo are used (for the duel screens); no leaderboard is
// configured. On the Google store the cloud layer may hand over the client it started for the
// saved-game snapshots; otherwise it is started here.
#pragma once

#include "Standins/gameServicesStandin.h"
#include "Utils/Utils.h"

#include <functional>
#include <optional>
#include <string>

class GameCenter {
public:
    struct InitArgs {
        standins::GameServicesStandin* gameServices = nullptr; // the cloud layer's client (Google)
    };
    struct PhotoArgs {
        double width = 100;
        std::function<void(const standins::PlayerPhoto& photo)> callback;
    };
    struct LocalPlayer {
        std::optional<std::string> name;
        std::optional<std::string> id;
        std::optional<std::string> imageUri; // Google only
    };
    struct Table {
        bool activate = false;
        std::optional<std::string> leaderBoardId;
        LocalPlayer localPlayer;
    };

    // The platform service, and the caches folder where the Google photo is kept.
    void setPlatform(standins::GameServicesStandin* platform, std::string cachesFolder);

    void initGamecenter(const InitArgs& args);
    std::string playerName() const;
    void doLoadPlayerPhoto(const PhotoArgs& args);
    void loadLocalPlayer();
    void loadPlayerPhoto(const PhotoArgs& args);

    Table _gameCenterTable;
    bool _gameNetworkLogged = false;

private:
    standins::GameServicesStandin* client() const { return handle_ ? handle_ : platform_; }
    std::string cachedPhotoPath() const;

    standins::GameServicesStandin* platform_ = nullptr;
    standins::GameServicesStandin* handle_ = nullptr;
    std::string cachesFolder_;
};

inline GameCenter gamecenter;
