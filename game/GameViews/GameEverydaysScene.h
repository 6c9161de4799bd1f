// GameEverydaysScene.h — the daily pictures list: every daily picture in a two-column grid, open
// ones to play, locked ones telling in how many days they open.
//
// Pictures whose open time has passed (or was never set) are opened here when the list is built;
// the list is built once and keeps the open states and day counts of that moment, so no timer or
// clock runs while it is shown.
#pragma once

#include "GameViews/GameListTile.h"
#include "Utils/Design/designScene.h"

#include <string>
#include <vector>

class QuestionDayManager;

class GameEverydaysScene final : public DesignScene {
public:
    // One tile as built: its day, open state and, for a locked one, the lock text.
    struct TileState {
        int day = 0;
        bool open = false;
        int daysLeft = 0;
        std::string lockText;
        bool played = false; // completed at least once
    };

    void onCreate(const CreateEvent& event) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;

    // The lock text of a picture that opens in `days` whole days (0 today, 1 tomorrow).
    static std::string lockText(int days);

    const std::vector<TileState>& tiles() const { return tiles_; }
    const designScroll::List& list() const { return list_; }

private:
    QuestionDayManager* manager() const;
    void buildList();
    void tileAction(const TileState& tile);

    designScroll::List list_;
    std::vector<TileState> tiles_;
};
