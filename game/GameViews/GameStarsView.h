// GameStarsView.h — the row of six star slots above the pictures of the single-player scene, with
// a title naming the picture and its number. A slot lights for each difference found.
#pragma once

#include "GameViews/GamePlayScene.h"

#include <memory>
#include <string>
#include <vector>

namespace designText {
class OutlineText;
}
class GameQuestion;
class GamePlayer;

struct GameStarsViewNewGameArgs {
    GamePlayScene* gameScene = nullptr;
};
struct GameStarsViewStartQuestionArgs {
    std::shared_ptr<GameQuestion> gameQuestion;
    std::vector<std::shared_ptr<GamePlayer>> players;
    int gameTime = 0;
};
struct GameStarsViewPerformAnswerArgs {
    bool isRight = false;
    int rights = 0; // the slot to light, from 1
};

class GameStarsView {
public:
    static constexpr int slots = 6;
    static constexpr double slotStep = 53; // 48-point star plus a 5-point gap

    static std::shared_ptr<GameStarsView> newGame(const GameStarsViewNewGameArgs& args);
    ~GameStarsView();

    // Title: the game type's word upper-cased, a blank and the picture index ("LEVEL 12").
    void startQuestion(const GameStarsViewStartQuestionArgs& args);
    // The slot's centre on the canvas (slot from 1).
    engine::Point starOnPosition(int slot) const;
    void performAnswer(const GameStarsViewPerformAnswerArgs& args);
    void release();

    const engine::GroupPtr& view() const { return view_; }
    const std::shared_ptr<designText::OutlineText>& title() const { return title_; }
    const std::string& titleText() const { return titleText_; }
    bool isLit(int slot) const;

private:
    GameStarsView() = default;

    GamePlayScene* gameScene_ = nullptr;
    engine::GroupPtr view_;
    std::shared_ptr<designText::OutlineText> title_;
    std::string titleText_;
    std::vector<engine::DisplayObjectPtr> starsOff_, starsOn_;
};
