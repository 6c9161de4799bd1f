// menu.h — the main menu, the hub every screen returns to: the logo and the start button of the main
// sequence, the daily and bonus cards side by side, the duel card hanging from the top. It also
// announces a new daily picture and the first opening of the bonus groups with an alert.
//
// Made anew at every visit, so the logo opening, the duel card's drop-in and the bonus alert check
// run at every return; the texts are refreshed on a change of language only.
#pragma once

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designEmitter.h"
#include "Utils/Design/designScene.h"

#include "engine/display_objects.h"

#include <array>
#include <memory>
#include <string>

class MenuScene final : public DesignScene {
public:
    static constexpr double duelWaitMinMs = 1000, duelWaitMaxMs = 3000;
    static constexpr double driftMs = 2000;
    static constexpr double logoButtonW = 600, logoButtonH = 320;
    // Where the logo stands on the current screen (the start-up screen shows its first frame there).
    static engine::Point logoCentre();

    // A card: the artwork with an invisible button over it, a title image, a description and a
    // small button. The refresh remakes the title, description and button.
    struct Card {
        engine::GroupPtr group;
        std::shared_ptr<engine::Image> image;
        DesignButtonPtr cardButton; // invisible, over the whole card
        engine::DisplayObjectPtr title;
        engine::DisplayObjectPtr description;
        DesignButtonPtr button;
        double width = 0, height = 0;
    };

    void onCreate(const CreateEvent& event) override;
    bool coversStageBackground() const override { return true; } // its own background drifts over it
    void onShow(const PhaseEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    void onEnterFrame(const FrameRecord& frame) override;
    void modelCallback(const ModelEvent& event) override;
    // "menu": {"bonus": the bonus card's count as it reads}.
    void extendDriverState(nlohmann::json& state) const override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;
    bool hasShowSettings() const override { return true; }
    void showSettings() override;

    // Read from the model when the menu is made.
    static int dailyDayNumber(const GameModel& model);
    static bool isBonusAvailable(const GameModel& model);
    static bool isFirstBonusGroupOpen(const GameModel& model);
    static std::string bonusCountLabel(const GameModel& model);

    // Taps of the four game types.
    void startMain();
    void startDaily();
    void startBonus();
    void startDuel();
    bool duelStarting() const { return duelStarting_; }

    std::shared_ptr<engine::Image> background;
    Card dailyCard, bonusCard, duelCard;
    engine::GroupPtr logoGroup;
    std::shared_ptr<designAnimation::Sunbeam> sunbeam;
    designEmitter::EmitterPtr fallenStars;
    std::array<std::shared_ptr<engine::Image>, 3> logoFrames;
    DesignButtonPtr logoButton;
    DesignButtonPtr startButton;
    std::shared_ptr<designAnimation::ScaleLoop> startLoop;

private:
    void createBackground();
    void createCard(Card& card, double x, double y, double scale, const std::string& artwork);
    void createDuelCard();
    void createLogo();
    void createStartButton();
    void refreshDailyCard();
    void refreshBonusCard();
    void refreshDuelCard();
    void clearCardContent(Card& card);
    // The card's text, shrunk to `maxLines` lines of its width.
    void setCardDescription(Card& card, const std::string& text, double fontSize, double y, int maxLines);
    struct CardButtonParams {
        double y = 0, width = 0, height = 0;
        std::string image; // of the interface folder
        std::string label;
        double fontSize = 24;
        std::string name; // for the driver
        void (MenuScene::*action)() = nullptr;
    };
    void setCardButton(Card& card, const CardButtonParams& params);

    void drift();
    // The reduced-motion setting, applied to a menu already shown: the background comes to rest, the
    // stars go and the sunbeam stops turning, or all of it starts again.
    void applyMotion();
    void dropDuelCard();
    void playLogoOpening();
    void showStartButton();
    void checkBonusAlert();
    void onTimeEvent(const std::shared_ptr<TimeEvent>& event, bool isFinished);
    bool openDailyAlert();

    void openGame(const std::string& gameType, const std::string& sceneName);
    designScene::SceneCreateParams params(designScene::ParentCallback callback = {});
    std::weak_ptr<MenuScene> weakSelf();

    double duelRestY_ = 0;
    double backgroundX_ = 0, backgroundY_ = 0;
    bool duelStarting_ = false; // never cleared: the menu goes when the duel opens
    std::string bonusLabel_;    // the bonus card button's label
    uint64_t duelTimer_ = 0;
};
