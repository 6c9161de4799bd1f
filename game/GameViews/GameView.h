// GameView.h — the picture pair view: the two pictures of a level stacked in their zoom
// containers, kept in step while the player pans and zooms, turning taps into right or wrong
// answers for the play scene, drawing found and wrong marks, and showing the loupe hint.
//
// Layout: both viewports have the play field's size (743 × 442 on the 750 canvas); the top one's
// centre is half a field height below the top of view(), the bottom one's a field height plus 10
// further down. The scene positions view().
#pragma once

#include "GameViews/GamePictureView.h"
#include "GameViews/GamePlayScene.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

class GameQuestion;
class GamePlayer;

struct GameViewNewGameArgs {
    GamePlayScene* gameScene = nullptr;
};
struct GameViewStartQuestionArgs {
    std::shared_ptr<GameQuestion> gameQuestion;
};
struct GameViewPerformAnswerArgs {
    bool isRight = false;
    GameZoneObjectPtr rightObject;
    std::shared_ptr<GamePlayer> player; // the finder
};
// A container event of either picture, for an observer (the tutorial's zoom step).
struct GameViewZoomEvent {
    std::string t;
    int zoom = 1; // 1 top picture, 2 bottom
};
struct CanPerformLoupeResult {
    bool value = false;
    engine::Point positionZoom_1; // field points of the zone, top picture
    GameZoneObjectPtr rightObjectZoom_1;
    engine::Point positionZoom_2;
    GameZoneObjectPtr rightObjectZoom_2;
};

class GameView : public std::enable_shared_from_this<GameView> {
public:
    static std::shared_ptr<GameView> newGame(const GameViewNewGameArgs& args);
    ~GameView();

    void startQuestion(const GameViewStartQuestionArgs& args);
    // A right answer hides the hint on both pictures and marks the zone of the same id on both.
    void performAnswer(const GameViewPerformAnswerArgs& args);
    void onEnterFrame();
    void addZoomListener(std::function<void(const GameViewZoomEvent&)> listener);
    // The bot's pick: a random picture, then a random unfound zone on it; null when none is left.
    GameZoneObjectPtr getFreeObject();
    CanPerformLoupeResult canPerformLoupe();
    bool performLoupe();
    void release();
    void enableTouchIteraction(bool on);

    const engine::GroupPtr& view() const { return view_; }
    GamePictureView& zoom_1() { return *zoom_1_; }
    GamePictureView& zoom_2() { return *zoom_2_; }
    GamePictureView* currentZoom() const { return currentZoom_; }
    double fieldWidth() const { return fieldWidth_; }
    double fieldHeight() const { return fieldHeight_; }

    // The zones as shown now, for the driver: [{id, a: {x, y}, b: {x, y}, r}] in canvas units
    // (r as shown on the top picture).
    nlohmann::json zonesOnCanvas() const;
    // Adds "a", "b" and the shown "r" to the zones of a play state made by the game scene model.
    void extendPlayState(nlohmann::json& play) const;
    // The pair view of the play scene in front, if any (for the driver's state).
    static std::shared_ptr<GameView> shown();

private:
    GameView() = default;
    void build();
    void pictureEvent(GamePictureView& picture, const GamePictureEvent& e);
    void pictureTap(const GameZoneObjectPtr& zone);
    GamePictureView* other(const GamePictureView& picture) const;

    GamePlayScene* gameScene_ = nullptr;
    engine::GroupPtr view_;
    std::unique_ptr<GamePictureView> zoom_1_, zoom_2_;
    GamePictureView* currentZoom_ = nullptr;
    std::function<void(const GameViewZoomEvent&)> zoomListener_;
    double fieldWidth_ = 743, fieldHeight_ = 442;
    uint64_t cancelTapTimer_ = 0; // clears cancelTap 50 ms after a pinch
};
