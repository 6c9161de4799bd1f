/*
 * Joins two picture containers so that a pan or zoom on one is copied to the other, and turns taps
 * on either into answers for the play scene. Both pictures report to a single handler, which
 * remembers where the last gesture began and mirrors only that picture's moves. A tap only goes
 * out to the scene; marks are drawn when performAnswer comes back with the finder. The pictures
 * share one zone list, so answers, hints and the driver's coordinates are matched between them by
 * zone id. The pictures exist once build has run, and the calls here rely on that.
 */
#include "GameViews/GameView.h"

#include "GameViews/GamePlayer.h"
#include "GameViews/GameQuestion.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include <cmath>

namespace {

constexpr double pictureGap = 10;       // between the two viewports
constexpr double cancelTapAfterMs = 50; // taps off the zones count again this long after a pinch

std::weak_ptr<GameView> shownView; // the newest pair view, for the driver's state

// Draws one element at random; mathRandom counts from 1, hence the -1 for the index. An empty list
// gives a default T, which for a zone pointer is null.
template <class T> T pickOne(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<size_t>(mathRandom(static_cast<int64_t>(list.size())) - 1)];
}

} // namespace

std::shared_ptr<GameView> GameView::newGame(const GameViewNewGameArgs& args) {
    std::shared_ptr<GameView> v(new GameView());
    v->gameScene_ = args.gameScene;
    // build takes weak_from_this, which stays empty until a shared_ptr owns the object, so it is
    // called here and not in the constructor.
    v->build();
    // The hook below captures nothing and asks for this pointer on each call, so it follows the
    // newest view and does nothing once that view is destroyed.
    shownView = v;
    // The driver's state shows the zones where the player sees them now.
    designScene::setPlayStateHook([](nlohmann::json& play) {
        if (auto shown = GameView::shown()) shown->extendPlayState(play);
    });
    return v;
}

std::shared_ptr<GameView> GameView::shown() {
    return shownView.lock();
}

GameView::~GameView() {
    times::cancelTimer(cancelTapTimer_);
    zoom_1_.reset();
    zoom_2_.reset();
    if (view_) view_->removeSelf();
}

void GameView::build() {
    const auto field = designScene::gameFieldSizeAndBorders().fieldSize;
    // If the scene gives no usable size, the default 743 × 442 stays.
    if (field.width > 0 && field.height > 0) {
        fieldWidth_ = field.width;
        fieldHeight_ = field.height;
    }
    view_ = newPlayGroup(gameScene_);

    // The view owns the pictures and the pictures own these callbacks; a strong pointer in them
    // would be a cycle that keeps the view alive for good.
    std::weak_ptr<GameView> weak = weak_from_this();
    auto make = [&](int picture, double y, const char* name) {
        return std::make_unique<GamePictureView>(GamePictureViewArgs{
            .group = view_,
            .x = 0,
            .y = y,
            .width = fieldWidth_,
            .height = fieldHeight_,
            .picture = picture,
            .name = name,
            .callback =
                [weak](GamePictureView& p, const GamePictureEvent& e) {
                    if (auto self = weak.lock()) self->pictureEvent(p, e);
                },
            .onTapAnswer =
                [weak](GamePictureView&, const GameZoneObjectPtr& zone) {
                    if (auto self = weak.lock()) self->pictureTap(zone);
                },
        });
    };
    zoom_1_ = make(1, fieldHeight_ / 2, "game.top");
    // With a field 442 high the top centre is at 221 and this one at 221 + 442 + 10 = 673.
    zoom_2_ = make(2, fieldHeight_ / 2 + fieldHeight_ + pictureGap, "game.bottom");
}

void GameView::startQuestion(const GameViewStartQuestionArgs& args) {
    if (!args.gameQuestion) return;
    const auto& zones = args.gameQuestion->questionZones();
    zoom_1_->setScrollView(args.gameQuestion->questionImageFile(true), zones);
    zoom_2_->setScrollView(args.gameQuestion->questionImageFile(false), zones);
}

GamePictureView* GameView::other(const GamePictureView& picture) const {
    // The comparison is by address, so the argument must be one of the two owned pictures;
    // anything else would give the top one.
    return &picture == zoom_1_.get() ? zoom_2_.get() : zoom_1_.get();
}

void GameView::pictureEvent(GamePictureView& picture, const GamePictureEvent& e) {
    if (e.t == "began") {
        currentZoom_ = &picture;
    } else if (e.t == "moved") {
        // Moves of the picture that is not current are dropped, so a move reported by the mirrored
        // picture cannot bounce back to the one under the finger.
        if (currentZoom_ == &picture) other(picture)->setViewParams(e.x, e.y, e.scale);
    } else if (e.t == "scaleBegan") {
        // A second pinch may begin within the 50 ms after the first; the old timer would then
        // clear cancelTap in the middle of it.
        times::cancelTimer(cancelTapTimer_);
        cancelTapTimer_ = 0;
        zoom_1_->cancelTap = true;
        zoom_2_->cancelTap = true;
    } else if (e.t == "scaleEnded") {
        // Restarting the timer keeps a single one pending, counted from the latest end of a pinch.
        times::cancelTimer(cancelTapTimer_);
        std::weak_ptr<GameView> weak = weak_from_this();
        cancelTapTimer_ =
            times::newTimer({.delay = cancelTapAfterMs, .onComplete = [weak](const times::TimerEvent&) {
                                 auto self = weak.lock();
                                 if (!self) return;
                                 self->cancelTapTimer_ = 0;
                                 self->zoom_1_->cancelTap = false;
                                 self->zoom_2_->cancelTap = false;
                             }});
    }
    // The observer hears events of other types too, and after the mirroring, so both pictures are
    // already in step when it runs.
    if (zoomListener_) zoomListener_({.t = e.t, .zoom = picture.picture()});
}

void GameView::pictureTap(const GameZoneObjectPtr& zone) {
    // A null zone means the tap hit none, and it is sent on as a wrong answer.
    if (!gameScene_) return;
    gameScene_->gameViewTapAnswer({.isRight = zone != nullptr, .rightObject = zone});
}

void GameView::performAnswer(const GameViewPerformAnswerArgs& args) {
    // The zone and the finder are dereferenced below, so a right answer lacking either is ignored,
    // like a wrong one.
    if (!args.isRight || !args.rightObject || !args.player) return;
    zoom_1_->hideHint();
    zoom_2_->hideHint();
    zoom_1_->setRightAnswer(args.rightObject->id, *args.player);
    zoom_2_->setRightAnswer(args.rightObject->id, *args.player);
}

void GameView::onEnterFrame() {
    zoom_1_->onEnterFrame();
    zoom_2_->onEnterFrame();
}

void GameView::addZoomListener(std::function<void(const GameViewZoomEvent&)> listener) {
    zoomListener_ = std::move(listener);
}

GameZoneObjectPtr GameView::getFreeObject() {
    GamePictureView& picture = mathRandom(2) == 1 ? *zoom_1_ : *zoom_2_;
    return pickOne(picture.getAnswered(false));
}

CanPerformLoupeResult GameView::canPerformLoupe() {
    // Asking the top picture is enough, because hints are shown and hidden on both together.
    if (zoom_1_->isHintShowing()) return {};
    // Each call draws anew, so two calls may name different zones; a caller must use the zones of
    // the result it tested, as performLoupe does.
    auto zone1 = pickOne(zoom_1_->getAnswered(false));
    if (!zone1) return {};
    auto zone2 = zoom_2_->rightObject(zone1->id);
    if (!zone2) return {};
    return {.value = true,
            .positionZoom_1 = {zone1->x, zone1->y},
            .rightObjectZoom_1 = zone1,
            .positionZoom_2 = {zone2->x, zone2->y},
            .rightObjectZoom_2 = zone2};
}

bool GameView::performLoupe() {
    const CanPerformLoupeResult pick = canPerformLoupe();
    if (!pick.value) return false;
    zoom_1_->createHintView(pick.rightObjectZoom_1);
    zoom_2_->createHintView(pick.rightObjectZoom_2);
    return true;
}

void GameView::release() {
    zoom_1_->release();
    zoom_2_->release();
}

void GameView::enableTouchIteraction(bool on) {
    zoom_1_->enableTouchIteraction(on);
    zoom_2_->enableTouchIteraction(on);
}

nlohmann::json GameView::zonesOnCanvas() const {
    auto point = [](const engine::Point& p) { return nlohmann::json{{"x", p.x}, {"y", p.y}}; };
    nlohmann::json zones = nlohmann::json::array();
    // The top picture's zones lead and the bottom's are looked up by id; a zone missing there gets
    // a default point for "b". The radius follows the top zoom: 30 at scale 2 is given as 60.
    for (const auto& [id, zone] : zoom_1_->rightObjects()) {
        const auto bottom = zoom_2_->rightObject(id);
        zones.push_back({{"id", id},
                         {"a", point(zone->getPosition())},
                         {"b", point(bottom ? bottom->getPosition() : engine::Point{})},
                         {"r", zone->r * zoom_1_->scale()}});
    }
    return zones;
}

void GameView::extendPlayState(nlohmann::json& play) const {
    if (!play.is_object() || !play.contains("zones") || !play["zones"].is_array()) return;
    const nlohmann::json shown = zonesOnCanvas();
    for (auto& zone : play["zones"]) {
        if (!zone.is_object() || !zone.contains("id")) continue;
        // Zones are paired by id, not by position in the arrays, and one that is not shown keeps
        // the values it came with.
        for (const auto& s : shown) {
            if (s["id"] != zone["id"]) continue;
            zone["a"] = s["a"];
            zone["b"] = s["b"];
            zone["r"] = s["r"];
        }
    }
}
