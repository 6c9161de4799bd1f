#include "GameViews/SettingsOverlay.h"

#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"

std::string SettingsOverlay::soundTitle(bool soundOn) {
    return locales.text("sounds") + " " + locales.text(soundOn ? "t.on" : "t.off");
}

void SettingsOverlay::toggleSound() {
    preferences.setPreferences(Json{{"soundon", !preferences.soundOn()}});
    sounds.updateWithPreferences();
}

void SettingsOverlay::Row::updateTitle() {
    if (title) title->setText(sound ? soundTitle(preferences.soundOn()) : locales.text(key));
}

void SettingsOverlay::onCreate(const CreateEvent&) {
    closing_ = false;
    rows.clear();
    onShowModal();
    content_ = engine::Group::create();
    content_->setY(-contentRaise);
    mainView->insert(content_);

    designImage::newImage({.group = content_,
                           .image = designImage::interfacePath("popupbig.png"),
                           .width = frameW,
                           .height = frameH});
    title =
        designText::newArcheGlowText({.group = content_,
                                      .text = locales.text("settings"),
                                      .y = -frameH / 2 + 70,
                                      .font = designFont::titleFont,
                                      .fontSize = 40,
                                      .align = engine::TextAlign::Center,
                                      .fillColor = designColor::white,
                                      // White on the cream popup reads only with a dark rim.
                                      .glow = designText::Glow{.size = 2.5, .fillColor = designColor::brown},
                                      .arche = designText::Arche{.radius = 600, .angle = 2.8}});

    std::weak_ptr<DesignScene> weak = weak_from_this();
    closeButton = designButton::newButton({.group = content_,
                                           .x = frameW / 2 - closeSize / 2,
                                           .y = -frameH / 2 + closeSize / 2,
                                           .width = closeSize,
                                           .height = closeSize,
                                           .image = designImage::interfacePath("close.png"),
                                           .onRelease =
                                               [weak](DesignButton&) {
                                                   if (auto s = weak.lock())
                                                       static_cast<SettingsOverlay&>(*s).close();
                                               },
                                           .name = "settings.close"});
    createSubView();
}

void SettingsOverlay::createSubView() {
    if (!rows.empty()) return;
    rows = {
        {.key = "sounds", .sound = true, .name = "settings.sound", .action = [] { toggleSound(); }},
        {.key = "writeus",
         .name = "settings.mail",
         .action = [] { serviceConfigs.openUrl(serviceConfigs.urls().mail); }},
        {.key = "rateus", .name = "settings.rate", .action = [] { serviceConfigs.review().performReview(); }},
    };
    std::weak_ptr<DesignScene> weak = weak_from_this();
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const double y = (static_cast<double>(i) - 1) * rowStep;
        designImage::newImage({.group = content_,
                               .image = designImage::interfacePath("popupbutton.png"),
                               .width = rowFrameW,
                               .height = rowH,
                               .y = y});
        row.title = designText::newOutlineText(
            {.group = content_,
             .text = "",
             .y = y + designFont::titleFont.platformSpec().y,
             .font = designFont::titleFont,
             .fontSize = 50,
             .align = engine::TextAlign::Center,
             .fillColor = designColor::white,
             .maxWidth = rowFrameW - 40,
             .glow = designText::Glow{.size = 2, .fillColor = designColor::brown}});
        row.updateTitle();
        row.button = designButton::gameNullButton({.group = content_,
                                                   .y = y,
                                                   .width = rowW,
                                                   .height = rowH,
                                                   .onRelease =
                                                       [weak, i](DesignButton&) {
                                                           auto s = weak.lock();
                                                           if (!s) return;
                                                           auto& self = static_cast<SettingsOverlay&>(*s);
                                                           if (self.closing_ || i >= self.rows.size()) return;
                                                           self.rows[i].action();
                                                           self.rows[i].updateTitle();
                                                       },
                                                   .name = row.name});
    }
}

void SettingsOverlay::deviceBackButtonCallback() {
    close();
}

void SettingsOverlay::close() {
    if (closing_) return;
    closing_ = true;
    sounds.playSound({.key = "closeTap"});
    onHideModal();
}

DESIGN_SCENE_REGISTER(SettingsOverlay, "GameViews.SettingsOverlay");
