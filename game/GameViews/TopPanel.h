// TopPanel.h — the strip of controls along the top of the screen that stays while scenes change:
// a back or settings button on the left, the coin counter on the right, the key counter right of
// the middle. Each screen picks what shows by setting the panel's type and receives its taps.
//
// Made once by designScene::newTopPanel during the preload scene; lives on the stage above every
// scene until the app ends. The counters roll their numbers towards the balances, every frame.
//
//     if (auto* panel = topPanel::get())
//         panel->updatePanelType({.t = "game", .callback = [this](const std::string& tap) { topPanelTap(tap);
//         }});
#pragma once

#include "Utils/Design/designButton.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"

#include "engine/display_objects.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TopPanel final : public DesignTopPanel {
public:
    static constexpr double rowHeight = 70;      // canvas units
    static constexpr double controlAnimMs = 250; // show and hide animations
    static constexpr double rollFactor = 0.033;  // share of the gap a counter closes per frame
    static constexpr double gradientBottomAlpha = 0.12;
    static constexpr double fadeBandHeight = 36; // canvas units

    // A control: a game null button (70 high, click sound) with an icon; the counters add a plate,
    // a number and their two values.
    struct Control {
        std::string tapName;
        engine::GroupPtr group;
        DesignButtonPtr button;
        std::shared_ptr<engine::Image> icon;
        std::shared_ptr<engine::Image> plate;          // counters only
        std::shared_ptr<designText::OutlineText> text; // counters only
        int64_t valueCurrent = 0;                      // the number shown
        int64_t _valueCurrent = 0;                     // the target
        bool hiding = false;                           // in its hide animation, still visible
    };

    struct UpdatePanelTypeArgs {
        std::string t;                                    // "preload", "menu", "game", …
        std::function<void(const std::string&)> callback; // receives the tap names
    };

    TopPanel() = default;
    ~TopPanel() override;

    void newPanel() override;
    engine::GroupPtr view() const override { return group_; }
    // Both counters' targets become the current balances of coins and keys.
    void updatePanel() override;
    std::string panelType() const override { return type_; }

    // Shows and hides the controls for the type; the callback receives the later taps.
    void updatePanelType(const UpdatePanelTypeArgs& args);
    // The canvas position of the key counter's icon for "key", of the coin counter's for anything else.
    engine::Point panelOnPosition(const std::string& currencyId) const;

    // The counter roll of one frame, for both counters.
    void rollCounters();
    // One frame's step of a counter from `shown` towards `target`: a share of the gap, whole and
    // away from zero, so every frame moves by at least 1 and the roll ends on the target.
    static int64_t rollStep(int64_t shown, int64_t target);

    double panelH = rowHeight; // the top safe inset + 70
    std::shared_ptr<engine::Rect> gradient;
    std::shared_ptr<engine::Rect> fadeBand; // below the gradient: its last alpha down to none
    Control backButtonGroup, settingsButtonGroup, coinPanelObject, keyPanelObject;
    std::function<void(const std::string&)> sceneCallback;

private:
    void makeButtonControl(Control& c, const std::string& tapName, const std::string& iconFile, double x,
                           double touchWidth);
    void makeCounter(Control& c, const std::string& currencyId, const std::string& plateFile, double x,
                     double touchWidth, engine::TextAlign align);
    void showControl(Control& c);
    void hideControl(Control& c);
    void onTap(const std::string& tapName);
    int64_t balance(const std::string& currencyId) const;
    std::vector<Control*> controls() {
        return {&backButtonGroup, &settingsButtonGroup, &coinPanelObject, &keyPanelObject};
    }

    engine::GroupPtr group_;
    std::string type_;
    engine::ListenerId frameListener_ = 0;
};

namespace topPanel {
// The app's top panel, or null before designScene::newTopPanel ran.
TopPanel* get();
} // namespace topPanel
