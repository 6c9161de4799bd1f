// GameResultScene.h — what follows a completed picture in every game type: a victory title with six
// stars (or, in a lost duel, a defeat title), the completed picture with its differences circled,
// the progress within the set of six, and the reward of six coins flying one by one into the top
// panel. Replayed daily and bonus pictures pay only for a watched rewarded video. The picture is
// marked completed in its manager as the scene is built.
//
// resultVariant is the table of the seven cases on its own, tested without a screen.
#pragma once

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designProgress.h"
#include "Utils/Design/designScene.h"

#include "engine/display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameQuestion;
class GamePlayer;
class GameModel;

// What a play scene hands the result scene.
struct ResultViewData {
    std::shared_ptr<GameQuestion> gameQuestion;
    engine::Point starsPositions; // canvas centre of the play scene's star row (the duel: of its panel)
    std::shared_ptr<GamePlayer> winner;
};

struct ResultVariant {
    enum class AfterStars {
        payStars,           // pay the coins; the main button shows when the set progress has filled
        payStarsThenButton, // pay the coins, then show the main button
        replayOffer,        // "replayreward", then the main button and the video offer
        buttonOnly,         // show the main button; nothing is paid
    };
    enum class MainAction {
        nextPicture, // the set completion scene after the sixth picture of a set, else the next picture
        menu,        // save and back to the menu
    };
    bool showProgress = false;
    AfterStars afterStars = AfterStars::buttonOnly;
    bool mainButtonPulses = false;
    MainAction mainAction = MainAction::menu;
    bool defeat = false; // a lost duel: the defeat title takes the victory title's place
};

// `gameType` is the type's name ("default", "days", "bonus", "online").
ResultVariant resultVariant(const std::string& gameType, bool replay, bool botWon);

// Pieces the set completion scene draws the same way.
namespace resultScene {
// A localised header image record ({image, w, h, y}) drawn at half its size over a title.
void headerImage(const engine::GroupPtr& group, const std::string& key);
// The "_a" picture at field size with a circle at every zone: "circle.png", or the bot's circle for
// the zones the bot found.
engine::GroupPtr completedPicture(const GameQuestion& question,
                                  const std::vector<std::shared_ptr<GamePlayer>>& players);
// Records a completed picture whose result scene will not open (the player left while its last
// star flew) as that scene would: the picture marked completed in its manager and, where the result
// pays its stars, the six coins. Nothing is shown.
void keepCompletedPicture(GameModel& model, const GameQuestion& question,
                          const std::shared_ptr<GamePlayer>& winner);
inline constexpr int starsPaid = 6; // the coins of a completed picture, one per star
} // namespace resultScene

class GameResultScene final : public DesignScene {
public:
    static constexpr double starsDelayMs = 300;
    static constexpr double coinFirstDelayMs = 500, coinStepMs = 250;

    void onCreate(const CreateEvent& event) override;
    void onShow(const PhaseEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    // Saves and goes back to the menu.
    void deviceBackButtonCallback() override;

    // The main button's action (ignored while `pause`).
    void onTapNext();

    bool pause = true;
    engine::GroupPtr victoryGroup, defeatGroup, pictureGroup, progressGroup;
    engine::GroupPtr startButtonGroup, videoButtonGroup;
    std::vector<engine::DisplayObjectPtr> victoryStars;
    std::shared_ptr<designProgress::ProgressBar> progressBar;
    std::shared_ptr<engine::Text> replayText;
    engine::DisplayObjectPtr fasterText;

    const ResultVariant& variant() const { return variant_; }
    int setPosition() const { return setPosition_; } // 1..6 in its set; 0 for daily pictures
    bool isReplay() const { return replay_; }
    int coinsPaid() const { return coinsPaid_; }

private:
    void buildVictory(double rowY);
    void buildDefeat(double rowY);
    void buildPicture(double y);
    void buildProgress(double y);
    void buildButtons(double y);
    void runStars();
    void onCompleteStars();
    // Six coins fly from the stars into the top panel, one by one; `onComplete` after the sixth.
    // The sixth saves the game when the player has left meanwhile (the save on leaving came before
    // the coins) or when they pay for a watched video.
    void startStarsAnimation(std::function<void()> onComplete);
    void showButton(const engine::GroupPtr& group, bool pulse);
    void onTapVideo();

    ResultViewData data_;
    ResultVariant variant_;
    int setPosition_ = 0;
    bool replay_ = false;
    bool starsPaid_ = false;
    bool videoReward_ = false; // the coins in flight are a watched video's
    bool left_ = false;        // the player has left for the menu
    int coinsPaid_ = 0;
    std::vector<std::shared_ptr<designAnimation::ScaleLoop>> pulses_;
};
