// GameBonusLevelsScene.h — the bonus groups list: groups of six bonus pictures opened with keys.
//
// A tap on an open group plays its next picture; on a locked one it pays the group's keys and
// plays at once, or opens the key shop when keys are short (the list is rebuilt when that shop
// closes). On the first visit group 1 is opened for the player: a key flies from the top panel's
// key counter onto tile 1 and costs one key when it lands (nothing when there is none).
#pragma once

#include "GameViews/GameListTile.h"
#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designScene.h"

#include <memory>
#include <vector>

class QuestionBonusGroup;
class QuestionBonusManager;

class GameBonusLevelsScene final : public DesignScene {
public:
    // One tile as built.
    struct TileState {
        int group = 0;
        bool open = false;
        int64_t price = 0;   // keys, as shown (absolute)
        bool canPay = false; // the price is drawn brown, else red
        int played = 0;      // of the group's pictures, completed at least once
    };

    void onCreate(const CreateEvent& event) override;
    void onShow(const PhaseEvent& event) override;
    void onHide(const PhaseEvent& event) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;
    // The key shop; the list is rebuilt when it closes.
    void showKeys() override;

    // Removes the list and builds it anew from the groups as they are now.
    void showListGroup();

    const std::vector<TileState>& tiles() const { return tiles_; }
    const designScroll::List& list() const { return list_; }
    bool isKeyFlying() const { return flyingKey_ && !flyingKey_->isRemoved(); }
    int rebuilds() const { return rebuilds_; }

private:
    QuestionBonusManager* manager() const;
    void tileAction(int groupNumber);
    void startGroup(const std::shared_ptr<QuestionBonusGroup>& group);
    void firstGroupOpening();

    designScroll::List list_;
    std::vector<TileState> tiles_;
    std::shared_ptr<designAnimation::FlyingObject> flyingKey_;
    engine::DisplayObjectPtr flightBlocker_;
    int rebuilds_ = 0;
};
