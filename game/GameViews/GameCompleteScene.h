// GameCompleteScene.h — celebrates a finished set of six pictures: the range of the set, its six
// pictures with their differences circled, and a bar that delivers the set's loupe (paid when the
// scene is built). The main button goes on through an interstitial: the next picture of the main
// sequence, or the menu after a bonus group; the second button opens the shop.
#pragma once

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designProgress.h"
#include "Utils/Design/designScene.h"

#include "engine/display.h"

#include <memory>
#include <vector>

// The pictures of the set just finished: the manager has already moved on to the next one.
struct CompleteRange {
    int previous = 1; // the set's first picture
    int current = 6;  // the picture just completed
};
CompleteRange completeRange(int questionIndexNow);

// What the result scene hands the set completion scene: where its victory title stood.
struct CompleteViewData {
    engine::Point victoryPositions; // canvas centre of the victory title
};

class GameCompleteScene final : public DesignScene {
public:
    static constexpr double thumbFadeMs = 200, thumbStepMs = 150;

    void onCreate(const CreateEvent& event) override;
    void onShow(const PhaseEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    void onEnterFrame(const FrameRecord& frame) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    // Saves and goes back to the menu.
    void deviceBackButtonCallback() override;

    // The main button: an interstitial, then the next picture (or the menu after a bonus group).
    void onTapNext();

    CompleteRange range;
    engine::GroupPtr victoryGroup, questionsGroup, progressGroup, startButtonGroup;
    std::vector<engine::GroupPtr> thumbnails;
    std::shared_ptr<designProgress::ProgressBar> progressBar;
    std::shared_ptr<designAnimation::Sunbeam> sunbeam;
    std::shared_ptr<designAnimation::Gif> worm;
    engine::DisplayObjectPtr plusOne;
    bool buttonsReady() const { return buttonsReady_; }

private:
    void buildVictory(engine::Point at);
    void buildQuestions(double top);
    void buildProgress(double y);
    void buildButtons(double y);
    void startBar();
    void onBarFull();
    bool isBonus() const;

    std::shared_ptr<designAnimation::ScaleLoop> pulse_;
    bool buttonsReady_ = false;
    bool leaving_ = false;
};
