// gameServicesStandin.h — the platform game services, as our own stand-in.
//
// One object offers both platforms' shapes: the Google client (connection check, silent sign-in,
// current player, loading the player's image into a file, saved-game snapshots) and the Apple
// service (start with a listener that hears the sign-in, local player, player photo by id).
// The player is configurable: signed in or not, name, id and a photo file. Snapshots are files in
// a folder beside the cloud folder.
// Steering ("gameservices"): signin on|off, connected on|off, name TEXT, id TEXT, photo PATH, state.
#pragma once

#include "Standins/serviceStandins.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standins {

// A display image the screens make from a file: its path and its size in canvas units.
struct PlayerPhoto {
    std::string path;
    double width = 0;
    double height = 0;
};

struct GameServicesOptions {
    bool connected = true;
    bool signedIn = false;
    std::string name = "Kestrel Player";
    std::string id = "player-0001";
    std::string photoFile;       // the player's photo (a PNG); empty: the service has none
    std::string snapshotsFolder; // where saved-game snapshots live
};

struct GamePlayerInfo {
    std::string name;
    std::string id;
    std::string imageUri; // the small profile image's address
};

// Apple listener notifications: "showSignIn" (the service wants to show its sign-in) or
// "signedIn" (carries the player data).
struct GameCenterEvent {
    std::string type;
    std::optional<Json> data;
};

class GameServicesStandin {
public:
    explicit GameServicesStandin(GameServicesOptions options) : options_(std::move(options)) {}

    // Google client.
    void start(bool debugOutput);
    bool started() const { return started_; }
    bool debugOutput() const { return debugOutput_; }
    void isConnected(const std::function<void(bool)>& answer) const;
    void signInSilently(const std::vector<std::string>& scopes, const std::function<void(bool)>& answer);
    void loadCurrentPlayer(const std::function<void(const std::vector<GamePlayerInfo>&)>& answer) const;
    // Copies the image at `uri` into `path`; answers whether it worked.
    void loadImage(const std::string& uri, const std::string& path, const std::function<void(bool)>& answer);
    struct SnapshotAnswer {
        bool isError = false;
        std::optional<std::string> contents;
    };
    void readSnapshot(const std::string& name, bool create,
                      const std::function<void(const SnapshotAnswer&)>& answer);
    void writeSnapshot(const std::string& name, const std::string& contents,
                       const std::function<void(bool)>& answer);

    // Apple service.
    void init(std::function<void(const GameCenterEvent&)> listener);
    void requestLocalPlayer(
        const std::function<void(const std::string& alias, const std::string& id)>& answer) const;
    void requestPhoto(const std::string& playerId, const std::string& size,
                      const std::function<void(std::optional<PlayerPhoto>)>& answer);

    Json steer(const Args& args);
    GameServicesOptions& options() { return options_; }
    int imageLoads() const { return imageLoads_; }
    int photoRequests() const { return photoRequests_; }
    const std::vector<std::string>& grantedScopes() const { return scopes_; }

private:
    std::optional<std::string> snapshotPath(const std::string& name) const;

    GameServicesOptions options_;
    std::function<void(const GameCenterEvent&)> listener_;
    std::vector<std::string> scopes_;
    bool started_ = false;
    bool debugOutput_ = false;
    int imageLoads_ = 0;
    int photoRequests_ = 0;
};

} // namespace standins
