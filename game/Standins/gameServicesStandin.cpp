/*
 * Answers game-service calls from one set of options, running the answer callback before the
 * method returns. The sign-in flag is read at the moment of the call, so a change made through
 * steer() or options() shows from the next call on. Snapshot calls also need started_, which
 * start() and init() both set, and reach their file through snapshotPath(). The listener kept by
 * init() hears sign-ins there and again from steer().
 */
#include "Standins/gameServicesStandin.h"

#include "engine/files.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace standins {

namespace {
// Accepts 1 to 128 letters, digits, '_', '-' or '.', with no dot in front. Since separators and a
// leading dot are refused, names like ".." or "a/b" fail and the joined path stays directly inside
// the snapshots folder.
bool isPlainName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    // The cast matters because isalnum is undefined for negative values other than EOF, and a
    // plain char may be signed.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}
} // namespace

void GameServicesStandin::start(bool debugOutput) {
    started_ = true;
    debugOutput_ = debugOutput;
}

void GameServicesStandin::isConnected(const std::function<void(bool)>& answer) const {
    if (answer) answer(options_.connected && options_.signedIn);
}

void GameServicesStandin::signInSilently(const std::vector<std::string>& scopes,
                                         const std::function<void(bool)>& answer) {
    const bool signedIn = options_.connected && options_.signedIn;
    // A failed sign-in leaves scopes_ as the last successful one set it.
    if (signedIn) scopes_ = scopes;
    if (answer) answer(signedIn);
}

void GameServicesStandin::loadCurrentPlayer(
    const std::function<void(const std::vector<GamePlayerInfo>&)>& answer) const {
    std::vector<GamePlayerInfo> players;
    // A signed-out player gives an empty list, not an error. The connected flag plays no part
    // here, unlike in signInSilently().
    if (options_.signedIn)
        players.push_back({.name = options_.name, .id = options_.id, .imageUri = options_.photoFile});
    if (answer) answer(players);
}

void GameServicesStandin::loadImage(const std::string& uri, const std::string& path,
                                    const std::function<void(bool)>& answer) {
    ++imageLoads_;
    bool done = false;
    // Only the configured photo can be loaded, which is the imageUri loadCurrentPlayer() hands
    // out. Without the empty check, an empty uri would match when no photo is configured.
    if (!uri.empty() && uri == options_.photoFile) {
        if (auto bytes = engine::files::readFile(uri)) {
            engine::files::makeDirectories(fs::path(path).parent_path().string());
            done = engine::files::writeFileAtomic(path, *bytes);
        }
    }
    if (answer) answer(done);
}

std::optional<std::string> GameServicesStandin::snapshotPath(const std::string& name) const {
    // Both callers turn nullopt into an error answer, so a refused name never reaches the disk.
    if (!isPlainName(name) || options_.snapshotsFolder.empty()) return std::nullopt;
    return (fs::path(options_.snapshotsFolder) / name).string();
}

void GameServicesStandin::readSnapshot(const std::string& name, bool create,
                                       const std::function<void(const SnapshotAnswer&)>& answer) {
    // Starting as an error covers the paths that touch no file: not started, signed out, a refused
    // name, or a missing file with create false.
    SnapshotAnswer out{.isError = true};
    auto path = snapshotPath(name);
    if (started_ && options_.signedIn && path) {
        if (engine::files::exists(*path)) {
            out.contents = engine::files::readFile(*path);
            out.isError = !out.contents.has_value();
        } else if (create) {
            engine::files::makeDirectories(options_.snapshotsFolder);
            // contents becomes an empty text whatever the write gave, so isError alone tells
            // whether the new file exists.
            out.isError = !engine::files::writeFileAtomic(*path, "");
            out.contents = std::string();
        }
    }
    if (answer) answer(out);
}

void GameServicesStandin::writeSnapshot(const std::string& name, const std::string& contents,
                                        const std::function<void(bool)>& answer) {
    // The answer is true on failure, the opposite sense to loadImage().
    bool isError = true;
    auto path = snapshotPath(name);
    if (started_ && options_.signedIn && path) {
        engine::files::makeDirectories(options_.snapshotsFolder);
        isError = !engine::files::writeFileAtomic(*path, contents);
    }
    if (answer) answer(isError);
}

void GameServicesStandin::init(std::function<void(const GameCenterEvent&)> listener) {
    listener_ = std::move(listener);
    // Set before the listener runs, so a listener that reads a snapshot inside its callback finds
    // the service started.
    started_ = true;
    if (!listener_) return;
    // The platform first offers its sign-in; a player who is signed in is reported at once.
    listener_({.type = "showSignIn"});
    if (options_.signedIn)
        listener_({.type = "signedIn", .data = Json{{"alias", options_.name}, {"playerID", options_.id}}});
}

void GameServicesStandin::requestLocalPlayer(
    const std::function<void(const std::string&, const std::string&)>& answer) const {
    if (!answer) return;
    if (options_.signedIn)
        answer(options_.name, options_.id);
    else
        answer("", "");
}

void GameServicesStandin::requestPhoto(const std::string& playerId, const std::string& size,
                                       const std::function<void(std::optional<PlayerPhoto>)>& answer) {
    ++photoRequests_;
    (void)size;
    std::optional<PlayerPhoto> photo;
    // The photo is given only for the current player's own id and only if the file exists now. The
    // 64 by 64 size is fixed, not read from the image.
    if (options_.signedIn && playerId == options_.id && !options_.photoFile.empty() &&
        engine::files::exists(options_.photoFile))
        photo = PlayerPhoto{.path = options_.photoFile, .width = 64, .height = 64};
    if (answer) answer(photo);
}

Json GameServicesStandin::steer(const Args& args) {
    if (args.empty() || args[0] == "state")
        return ok({{"signedIn", options_.signedIn},
                   {"connected", options_.connected},
                   {"name", options_.name},
                   {"id", options_.id},
                   {"photo", options_.photoFile},
                   {"imageLoads", imageLoads_}});
    // The conditional yields a reference to the flag to write: "signin off" clears signedIn and
    // leaves connected alone.
    if (args.size() == 2 && (args[0] == "signin" || args[0] == "connected") &&
        (args[1] == "on" || args[1] == "off")) {
        (args[0] == "signin" ? options_.signedIn : options_.connected) = args[1] == "on";
        // Sent for each "signin on", even if the player was already signed in. Turning sign-in off
        // sends nothing.
        if (args[0] == "signin" && options_.signedIn && listener_)
            listener_(
                {.type = "signedIn", .data = Json{{"alias", options_.name}, {"playerID", options_.id}}});
        return ok();
    }
    // The comma operator assigns first, then ok() is the value returned. No event goes to the
    // listener.
    if (args.size() == 2 && args[0] == "name") return options_.name = args[1], ok();
    if (args.size() == 2 && args[0] == "id") return options_.id = args[1], ok();
    if (args.size() == 2 && args[0] == "photo") return options_.photoFile = args[1], ok();
    return fail("gameservices: signin on|off, connected on|off, name TEXT, id TEXT, photo PATH, state");
}

} // namespace standins
