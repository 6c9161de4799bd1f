// Player.h — the local player and the bot opponents of the duel.
//
// Both answer the same questions: name, flag, photo, whether they are a bot, and the colours and
// images that mark their finds. The local player's name and photo come from the game services, its
// flag from the country preference; a bot's come from its record in the level data. Photos are
// display images the screens make (newImage); the model only says which file and when.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "Utils/times.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A photo handed to the caller of loadPhoto. The screens' image derives from it; the model's own
// stand-in only names the file.
class PlayerPhoto {
public:
    PlayerPhoto(std::string path, double width) : path(std::move(path)), width(width) {}
    virtual ~PlayerPhoto() = default;
    virtual void removeSelf() { removed = true; }

    std::string path; // "GameResources/players/anna.jpg", or what the game services gave
    double width = 0; // points; the photo is a square
    bool removed = false;
};
using PhotoCallback = std::function<void(std::shared_ptr<PlayerPhoto>)>;

// What players ask of the rest of the game; each part may be left empty.
struct PlayerServices {
    std::function<std::optional<std::string>()> playerName; // the signed-in name, if any
    // The game services' photo of the local player at that width: its file, or nothing.
    std::function<void(double width, std::function<void(std::optional<std::string> path)>)> loadPlayerPhoto;
    std::function<std::string()> countryId; // locales.getCountryId
    // A square image of `width` points in a group of its own (the toolkit); a PlayerPhoto when unset.
    std::function<std::shared_ptr<PlayerPhoto>(const std::string& path, double width)> newImage;
};

// What the players of one manager share: the level data's `players` and the services.
struct PlayersContext {
    LevelData data;
    const Json* players = nullptr; // `players` of the level data, or nothing
    PlayerServices services;
};

class Player {
public:
    Player(std::string id, std::shared_ptr<const PlayersContext> context)
        : id_(std::move(id)), context_(std::move(context)) {}
    virtual ~Player() = default;

    const std::string& id() const { return id_; }
    // Its `players.me` record.
    virtual const Json* baseObject() const;
    virtual std::string name() const;
    virtual std::string flagPath() const;
    virtual bool isBot() const { return false; }
    virtual std::string tapRingColor() const { return "green"; }
    virtual std::string starImage() const { return "star-on.png"; }
    virtual std::string circleImage() const { return "circle.png"; }

    struct LoadPhotoArgs {
        double width = 100; // points
        PhotoCallback onComplete;
    };
    virtual void loadPhoto(const LoadPhotoArgs& args);

    Json savedRecord() const { return Json{{"id", id_}}; }

    // "GameResources/flags/" + the code in lower case + ".jpg"; a code that is not two letters
    // gives the fallback flag "en", so no saved or shipped text can name another file.
    static std::string flagFile(const std::string& code);

protected:
    // Hands the photo to onComplete, or removes it at once when nobody asked for it.
    static void deliver(const std::shared_ptr<PlayerPhoto>& photo, const PhotoCallback& onComplete);
    std::shared_ptr<PlayerPhoto> newImage(const std::string& path, double width) const;

    std::string id_;
    std::shared_ptr<const PlayersContext> context_;
};

// A bot opponent: `id` is its position (from 1) in `players.other`. Never saved.
class PlayerEnemy final : public Player, public std::enable_shared_from_this<PlayerEnemy> {
public:
    static constexpr int photoDelayMinMs = 1000;
    static constexpr int photoDelayMaxMs = 3000;

    PlayerEnemy(int id, std::shared_ptr<const PlayersContext> context)
        : Player(std::to_string(id), std::move(context)), number_(id) {}
    ~PlayerEnemy() override { times::cancelTimer(photoTimer_); }

    int number() const { return number_; }
    const Json* baseObject() const override;
    std::string name() const override; // `n`; with DebugVideo always "Player 2"
    std::string flagPath() const override;
    bool isBot() const override { return true; }
    std::string tapRingColor() const override { return "red"; }
    std::string starImage() const override { return "star-no.png"; }
    std::string circleImage() const override { return "circle-no.png"; }
    // After a random 1000..3000 ms: "GameResources/players/" + name in lower case + ".jpg". With
    // DebugVideo one fixed photo, at once.
    void loadPhoto(const LoadPhotoArgs& args) override;

    std::string photoPath() const;

private:
    int number_ = 0;
    times::TimerHandle photoTimer_ = 0;
};
