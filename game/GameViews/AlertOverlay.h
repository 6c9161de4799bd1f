// AlertOverlay.h — a small modal message box: a header image, one text and an "OK" button. The
// message is chosen by the view data's name; the overlay only closes, and its opener decides what
// follows when its parent callback hears "onClose".
//
//     openScene({.name = "AlertOverlay", .isModal = true,
//                .params = designScene::SceneCreateParams{.parentCallback = ..., .viewData =
//                          AlertViewData{.name = "daysclosealert", .text = lockText}}});
#pragma once

#include "Utils/Design/designButton.h"
#include "Utils/Design/designScene.h"

#include <string>

// The view data: "dailyalert", "bonusalert", or "daysclosealert" with its `text`. A
// designScene::OverlayViewData (a name only) is read too.
struct AlertViewData {
    std::string name;
    std::string text; // "daysclosealert" only: the text shown
};

class AlertOverlay final : public DesignScene {
public:
    static constexpr double frameW = 550, frameH = 250;
    static constexpr double headerBelowTop = 36; // the header's centre below the frame's top edge
    static constexpr double textBelowCentre = 20;
    static constexpr double buttonW = 286, buttonH = 88;

    struct Message {
        std::string headerKey; // the interface-text entry of the header image
        std::string text;      // shown as it stands
    };
    // The header and the text for a view data.
    static Message messageFor(const AlertViewData& data);

    void onCreate(const CreateEvent& event) override;
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;

    DesignButtonPtr okButton;

private:
    void close(bool backKey);
    bool closing_ = false; // a second close while the box shrinks would call the opener twice
};
