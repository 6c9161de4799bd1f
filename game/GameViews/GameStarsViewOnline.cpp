/*
 * Draws the duel panel: a clock, a row of star slots and a portrait for each of the two
 * participants. Each slot stacks three images, and a find reveals the one that belongs to its
 * finder. Portraits start with a placeholder photo, which a callback replaces when the real one is
 * loaded. That callback can come after release() or destruction, so it carries a weak copy of
 * alive_ and tests it before touching the panel.
 */
#include "GameViews/GameStarsViewOnline.h"

#include "BusinessLayer/Player.h"
#include "GameViews/GamePlayer.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/times.h"

namespace {

constexpr double slotRowY = 66;  // the dark strip near the panel's bottom edge
// The bot's column uses the same -205; its group's x scale of -1 puts it at 205.
constexpr double playerX = -205; // the local player's column; the bot's is mirrored
constexpr double photoY = -42, nameY = 16, flagY = 56;

std::shared_ptr<engine::Image> interfaceImage(const engine::GroupPtr& group, const std::string& file,
                                              double w, double h, double x = 0, double y = 0) {
    return designImage::newImage(
        {.group = group, .image = designImage::interfacePath(file), .width = w, .height = h, .x = x, .y = y});
}

// A photo cut to the circle inscribed in its square, as the round mask image cuts it.
void maskPhoto(engine::DisplayObject& photo) {
    photo.setFillEffect("circleMask");
}

} // namespace

std::shared_ptr<GameStarsViewOnline> GameStarsViewOnline::newGame(const engine::GroupPtr& group, double x,
                                                                  double y) {
    std::shared_ptr<GameStarsViewOnline> v(new GameStarsViewOnline());
    v->view_ = engine::Group::create();
    v->view_->setPosition(x, y);
    if (group) group->insert(v->view_);
    interfaceImage(v->view_, "online-panel.png", width, height);
    for (int i = 0; i < slots; ++i) {
        const double sx = (i - (slots - 1) / 2.0) * slotStep;
        Slot s;
        s.off = interfaceImage(v->view_, "star-off.png", 48, 45, sx, slotRowY);
        s.on = interfaceImage(v->view_, "star-on.png", 48, 45, sx, slotRowY);
        // Revealed when the bot finds the zone, where the star-on image stands for the local
        // player's find.
        s.no = interfaceImage(v->view_, "star-no.png", 48, 45, sx, slotRowY);
        s.on->setVisible(false);
        s.no->setVisible(false);
        v->slots_.push_back(s);
    }
    // Reads zero until startQuestion() puts in the game time.
    v->clock_ = designText::newText({.group = v->view_,
                                     .text = times::secondsToTime(0),
                                     .x = 0,
                                     .y = -35,
                                     .font = designFont::titleFont,
                                     .fontSize = 40,
                                     .align = engine::TextAlign::Center});
    return v;
}

GameStarsViewOnline::~GameStarsViewOnline() {
    release();
}

void GameStarsViewOnline::buildPlayer(PlayerPanel& panel, const GamePlayer& player, bool mirrored) {
    panel.group = engine::Group::create();
    view_->insert(panel.group);
    // The bot's side is the local player's mirrored as a whole; its texts read normally again.
    if (mirrored) panel.group->setXScale(-1);
    panel.photo = interfaceImage(panel.group, "tempphoto.png", photoSize, photoSize, playerX, photoY);
    maskPhoto(*panel.photo);
    panel.name = designText::newText({.group = panel.group,
                                      .text = player.name(),
                                      .x = playerX,
                                      .y = nameY,
                                      .fontSize = 24,
                                      .align = engine::TextAlign::Center,
                                      .maxWidth = 200});
    panel.flag = designImage::newImage({.group = panel.group,
                                        .image = player.flagPath(),
                                        .width = 60,
                                        .height = 37.5,
                                        .x = playerX,
                                        .y = flagY});
    // A second flip cancels the group's, -1 times -1 being 1, so the name and flag face the right
    // way while their position stays mirrored.
    if (mirrored) {
        panel.name->setXScale(-1);
        panel.flag->setXScale(-1);
    }
}

void GameStarsViewOnline::startQuestion(const GameStarsViewOnlineStartArgs& args) {
    for (size_t i = 0; i < 2 && i < args.players.size(); ++i) {
        PlayerPanel& panel = players_[i];
        // Clears the portrait of an earlier start, so a repeated call does not stack two.
        if (panel.group) panel.group->removeSelf();
        buildPlayer(panel, *args.players[i], i == 1);
        // The callback below holds a bare this, so the token has to be tested first: once the
        // panel is destroyed, even reading view_ would be invalid.
        std::weak_ptr<bool> alive = alive_;
        args.players[i]->loadPhoto(
            {.width = photoSize, .onComplete = [this, alive, i](std::shared_ptr<PlayerPhoto> p) {
                 // A photo that comes after the panel went is thrown away.
                 if (alive.expired() || !view_) {
                     if (p) p->removeSelf();
                     return;
                 }
                 setPhoto(players_[i], p);
             }});
    }
    // Shows the full time at once instead of waiting for the first tick.
    timerTick(args.gameTime);
}

// Swaps the placeholder for the loaded photo; with no photo, or no portrait built, the present
// picture stays.
void GameStarsViewOnline::setPhoto(PlayerPanel& panel, const std::shared_ptr<PlayerPhoto>& photo) {
    if (!photo || !panel.group || !panel.photo) return;
    auto image = designImage::newImage({.image = photo->path,
                                        .width = photoSize,
                                        .height = photoSize,
                                        .x = panel.photo->x(),
                                        .y = panel.photo->y()});
    // The mask belongs to the image object, so the new one needs its own.
    maskPhoto(*image);
    // Inserting at the old photo's index keeps the new one beneath the name and flag. The old
    // photo must still be in the group at this point, because its index is looked up and
    // dereferenced; it is removed only afterwards.
    panel.group->insert(*panel.group->indexOf(panel.photo.get()), image);
    panel.photo->removeSelf();
    panel.photo = image;
}

void GameStarsViewOnline::timerTick(int seconds) {
    if (clock_) clock_->setText(times::secondsToTime(seconds < 0 ? 0 : seconds));
}

// Measured from the unlit star, whose place the other two share. A slot out of range gives the
// middle of the row, and a released panel a default point.
engine::Point GameStarsViewOnline::starOnPosition(int slot) const {
    if (slot < 1 || slot > slots || !view_)
        return view_ ? view_->localToContent(0, slotRowY) : engine::Point{};
    const auto& s = slots_[static_cast<size_t>(slot - 1)];
    return view_->localToContent(s.off->x(), s.off->y());
}

// Lights the slot numbered by the total of finds from both sides, so the row fills from the left
// in order of finding. An answer without a player is shown as the local player's.
void GameStarsViewOnline::performAnswer(const GameStarsViewOnlineAnswerArgs& args) {
    if (!args.isRight || args.rights < 1 || args.rights > slots) return;
    const auto& s = slots_[static_cast<size_t>(args.rights - 1)];
    const bool bot = args.player && args.player->isBot();
    s.no->setVisible(bot);
    s.on->setVisible(!bot);
}

// An empty string means either an unlit slot or a number out of range.
std::string GameStarsViewOnline::slotState(int slot) const {
    if (slot < 1 || slot > slots) return "";
    const auto& s = slots_[static_cast<size_t>(slot - 1)];
    return s.no->isVisible() ? "bot" : s.on->isVisible() ? "player" : "";
}

// Numbered from 1: the local player is 1, the bot 2.
engine::DisplayObjectPtr GameStarsViewOnline::photo(int player) const {
    return player == 1 || player == 2 ? players_[player - 1].photo : nullptr;
}

const std::shared_ptr<engine::Text>& GameStarsViewOnline::nameText(int player) const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::shared_ptr<engine::Text> none;
    return player == 1 || player == 2 ? players_[player - 1].name : none;
}

void GameStarsViewOnline::release() {
    // Replacing the token destroys the old one, and with it every weak copy held by pending photo
    // requests expires. The destructor may run this again, since view_ is tested and then cleared.
    alive_ = std::make_shared<bool>(true); // earlier photo requests see theirs gone
    if (view_) view_->removeSelf();
    view_.reset();
}
