/*
 * Answers name, flag and photo questions for the local player from the game services, and for bots
 * from their level-data record, with a fixed fallback where a name or flag is missing. Both kinds
 * read one shared context. Photos arrive through a callback: a path is chosen, newImage turns it
 * into an image, and deliver passes it on or removes it. Since that can happen long after the
 * request, the callbacks hold weak pointers and copies of the arguments, and a request whose
 * context or bot is gone ends without a call.
 */
#include "BusinessLayer/Player.h"

#include "Utils/files.h"

#include <cctype>

namespace {
std::string lower(std::string s) {
    // tolower accepts only unsigned char values or EOF, and bytes of accented letters are negative
    // where char is signed, hence the cast.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Numbers count from 1, so 1 reads element 0; with five bots, 0 and 6 both give nothing. The
// result points into the level data.
const Json* botRecord(const PlayersContext& c, int number) {
    if (!c.players || !c.players->is_object()) return nullptr;
    const auto other = c.players->find("other");
    if (other == c.players->end() || !other->is_array()) return nullptr;
    if (number < 1 || number > static_cast<int>(other->size())) return nullptr;
    return &(*other)[static_cast<size_t>(number - 1)];
}

// Missing record, missing field and wrong type all become "", so callers test for one case only.
std::string textField(const Json* record, const char* field) {
    if (!record || !record->is_object()) return "";
    const auto it = record->find(field);
    return it != record->end() && it->is_string() ? it->get<std::string>() : "";
}
} // namespace

std::string Player::flagFile(const std::string& code) {
    // Plain ASCII ranges, independent of the locale. "US" gives flags/us.jpg, while "USA", "u1"
    // and "" give flags/en.jpg.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const bool valid = code.size() == 2 && letter(code[0]) && letter(code[1]);
    return std::string(filesPath::resource) + "flags/" + (valid ? lower(code) : "en") + ".jpg";
}

const Json* Player::baseObject() const {
    const auto& c = *context_;
    if (!c.players || !c.players->is_object()) return nullptr;
    const auto me = c.players->find("me");
    if (me == c.players->end() || !me->is_object()) return nullptr;
    const auto it = me->find(id_);
    return it == me->end() ? nullptr : &*it;
}

std::string Player::name() const {
    const auto& s = context_->services;
    // An unset service, no name and an empty name all end in the same fallback.
    if (s.playerName)
        if (auto n = s.playerName(); n && !n->empty()) return *n;
    return "Player 1";
}

std::string Player::flagPath() const {
    const auto& s = context_->services;
    return flagFile(s.countryId ? s.countryId() : "");
}

// When the service is unset or reports no path, onComplete is never called, so a caller must be
// able to do without the photo.
void Player::loadPhoto(const LoadPhotoArgs& args) {
    const auto& s = context_->services;
    if (!s.loadPlayerPhoto) return;
    // The context outlives the call: players share it with their manager.
    std::weak_ptr<const PlayersContext> weak = context_;
    const double width = args.width;
    PhotoCallback onComplete = args.onComplete;
    const std::string id = id_;
    s.loadPlayerPhoto(width, [weak, width, onComplete, id](std::optional<std::string> path) {
        const auto context = weak.lock();
        if (!context || !path) return;
        // The player that asked may be gone by now, so a temporary one with the same id makes the
        // image from the shared context.
        deliver(Player(id, context).newImage(*path, width), onComplete);
    });
}

void Player::deliver(const std::shared_ptr<PlayerPhoto>& photo, const PhotoCallback& onComplete) {
    if (onComplete)
        onComplete(photo);
    else
        photo->removeSelf();
}

// Never returns null: a missing or failing image service yields a plain PlayerPhoto, and deliver
// relies on that when it calls removeSelf.
std::shared_ptr<PlayerPhoto> Player::newImage(const std::string& path, double width) const {
    const auto& s = context_->services;
    if (s.newImage)
        if (auto image = s.newImage(path, width)) return image;
    return std::make_shared<PlayerPhoto>(path, width);
}

const Json* PlayerEnemy::baseObject() const {
    return botRecord(*context_, number_);
}

std::string PlayerEnemy::name() const {
    if (DebugVideo) return "Player 2";
    const std::string n = textField(baseObject(), "n");
    return n.empty() ? "Player 2" : n;
}

std::string PlayerEnemy::flagPath() const {
    return flagFile(textField(baseObject(), "f"));
}

std::string PlayerEnemy::photoPath() const {
    // With DebugVideo every bot shows the first bot's photo.
    const std::string n = textField(DebugVideo ? botRecord(*context_, 1) : baseObject(), "n");
    // The name comes from the level data and names a file of the players folder: like an id, it
    // may not reach outside it. Such a bot shows the empty image.
    if (n.empty()) return "";
    // The test covers the exact file name used in the path below, after lowering and with its
    // extension; testing the raw name would check a different string.
    if (!filesPath::isPlainFileName(lower(n) + ".jpg")) {
        utils::printLine("bot photo refused for the name " + n);
        return "";
    }
    return std::string(filesPath::resource) + "players/" + lower(n) + ".jpg";
}

void PlayerEnemy::loadPhoto(const LoadPhotoArgs& args) {
    if (DebugVideo) {
        // The callback runs before loadPhoto returns here, but later in the normal case, so
        // callers must cope with both.
        deliver(newImage(photoPath(), args.width), args.onComplete);
        return;
    }
    // One request at a time: a second call during the wait drops the first, whose onComplete is
    // then never called.
    times::cancelTimer(photoTimer_);
    const auto delay = mathRandom(photoDelayMinMs, photoDelayMaxMs);
    // Works only for a bot owned by a shared_ptr; otherwise this pointer is empty and the photo
    // never arrives.
    std::weak_ptr<PlayerEnemy> weak = weak_from_this();
    const double width = args.width;
    PhotoCallback onComplete = args.onComplete;
    photoTimer_ = times::newTimer({.delay = static_cast<double>(delay),
                                   .tag = "playerEnemyPhoto",
                                   .onComplete = [weak, width, onComplete](const times::TimerEvent&) {
                                       const auto self = weak.lock();
                                       if (!self) return; // the duel ended before the photo came
                                       // The timer has fired, so its handle is cleared before the
                                       // callback, which may ask for another photo.
                                       self->photoTimer_ = 0;
                                       deliver(self->newImage(self->photoPath(), width), onComplete);
                                   }});
}
