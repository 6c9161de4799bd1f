/*
 * Shows one message in a modal box and closes it once. onCreate reads the view data, messageFor
 * turns its name into a header key and a text, and the frame, header, text and button are built
 * from the result. The button and the device back key both end in close, where closing_ lets only
 * the first of them hide the box.
 */
#include "GameViews/AlertOverlay.h"

#include "GameModel/GameDesign/headerImage.h"
#include "GameModel/Locales.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designText.h"

namespace {

// The pointer form of std::any_cast gives null on a type mismatch or an empty std::any instead of
// throwing, so view data of another type ends as an empty name, which messageFor answers with its
// default header and no text.
AlertViewData viewDataOf(const std::any& data) {
    if (const auto* a = std::any_cast<AlertViewData>(&data)) return *a;
    if (const auto* o = std::any_cast<designScene::OverlayViewData>(&data))
        return {.name = o->name, .text = {}};
    return {};
}

} // namespace

AlertOverlay::Message AlertOverlay::messageFor(const AlertViewData& data) {
    if (data.name == "dailyalert") return {"everydayImage", locales.text("dailyalert")};
    if (data.name == "bonusalert") return {"bonusImage", locales.text("bonusalert")};
    if (data.name == "daysclosealert") return {"everydayImage", data.text};
    return {"everydayImage", ""};
}

void AlertOverlay::onCreate(const CreateEvent& event) {
    closing_ = false;
    onShowModal();
    const Message message = messageFor(viewDataOf(event.params.viewData));

    designImage::newImage({.group = mainView,
                           .image = designImage::interfacePath("popupbonus.png"),
                           .width = frameW,
                           .height = frameH});
    // The frame is centred on mainView, so -frameH / 2 is its top edge: -125 + 36 puts the header
    // at y = -89.
    headerImage::newHeaderImage(
        {.group = mainView, .key = message.headerKey, .y = -frameH / 2 + headerBelowTop});
    designText::newText({.group = mainView,
                         .text = message.text,
                         .y = textBelowCentre + designFont::titleFont.platformSpec().y,
                         .font = designFont::titleFont,
                         .fontSize = 48,
                         .align = engine::TextAlign::Center,
                         .fillColor = designColor::brown,
                         .maxWidth = frameW - 40});

    // okButton belongs to this scene and keeps the callback, so a shared pointer captured there
    // would make the scene keep itself alive.
    std::weak_ptr<DesignScene> weak = weak_from_this();
    okButton = designButton::gameButton(
        {.group = mainView,
         .y = frameH / 2,
         .width = buttonW,
         .height = buttonH,
         .image = designImage::interfacePath("button_green.png"),
         // The same word in every language.
         .label = designButton::LabelParams{.text = "OK", .fontSize = 48, .font = designFont::titleFont},
         .onRelease =
             [weak](DesignButton&) {
                 if (auto s = weak.lock()) static_cast<AlertOverlay&>(*s).close(false);
             },
         .name = "alert.ok"});
}

void AlertOverlay::deviceBackButtonCallback() {
    close(true);
}

void AlertOverlay::close(bool backKey) {
    if (closing_) return;
    closing_ = true;
    // Only the back key path plays this sound here; the OK button passes false.
    if (backKey) sounds.playSound({.key = "closeTap"});
    onHideModal();
}

DESIGN_SCENE_REGISTER(AlertOverlay, "GameViews.AlertOverlay");
