// SettingsOverlay.h — the modal settings box of the menu: sound on and off, writing to support and
// rating the app. The sound setting takes effect and is saved at once.
#pragma once

#include "Utils/Design/designButton.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SettingsOverlay final : public DesignScene {
public:
    static constexpr double frameW = 611.52, frameH = 782.6;
    static constexpr double contentRaise = 97; // the whole box sits this much above the centre
    static constexpr double rowStep = 150;
    static constexpr double rowW = 611.52, rowH = 140;
    static constexpr double rowFrameW = 527.5;
    static constexpr double closeSize = 75;

    struct Row {
        std::string key;    // the title's text key
        bool sound = false; // the title ends with the on or off text
        std::string name;   // for the driver
        DesignButtonPtr button;
        std::shared_ptr<designText::OutlineText> title;
        std::function<void()> action;
        // The row's title from its key; the sound row appends "t.on" or "t.off".
        void updateTitle();
    };

    void onCreate(const CreateEvent& event) override;
    // Builds the rows, once, from onCreate.
    void createSubView();
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;

    // The sound row's title for a setting.
    static std::string soundTitle(bool soundOn);
    // The sound row's action: flip `soundon`, save it, apply it to the audio.
    static void toggleSound();

    std::vector<Row> rows;
    DesignButtonPtr closeButton;
    engine::DisplayObjectPtr title;

private:
    void close();
    engine::GroupPtr content_;
    bool closing_ = false;
};
