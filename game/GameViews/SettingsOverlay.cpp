#include "GameViews/SettingsOverlay.h"

#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTitleRadius = 600;
constexpr double kTitleSize = 40;

// The arc's step between letters: the title's own 2.8 degrees, wider for letters wider than
// Latin ones (a Chinese or Japanese title would overlap itself at 2.8).
double titleAngle(const std::string& text) {
    const auto average =
        designText::getAverageTextSize({.text = text, .font = designFont::titleFont, .fontSize = kTitleSize});
    const double needed = average.width * 1.1 / kTitleRadius * 180 / std::numbers::pi;
    return std::max(2.8, needed);
}

} // namespace

void SettingsOverlay::toggleSound() {
    // The music keeps what it was: an unset `musicon` follows `soundon`.
    preferences.setPreferences(Json{{"soundon", !preferences.soundOn()}, {"musicon", preferences.musicOn()}});
    sounds.updateWithPreferences();
}

void SettingsOverlay::toggleMusic() {
    preferences.setPreferences(Json{{"musicon", !preferences.musicOn()}});
    sounds.updateWithPreferences();
}

void SettingsOverlay::toggleMotion() {
    preferences.setPreferences(Json{{"reducemotion", !preferences.reducedMotion()}});
}

std::string SettingsOverlay::languageTitle() {
    const auto config = serviceConfigs.locales();
    const auto* entry = config.language.find(locales.loadedLanguage());
    return entry ? entry->name : locales.loadedLanguage();
}

void SettingsOverlay::Row::updateTitle() {
    if (!title) return;
    const auto showSwitch = [this](bool on) {
        title->setText(locales.text(on ? "t.on" : "t.off"));
        if (caption) caption->setText(locales.text(key));
    };
    switch (kind) {
    case RowKind::sound:
        showSwitch(preferences.soundOn());
        break;
    case RowKind::music:
        showSwitch(preferences.musicOn());
        break;
    case RowKind::motion:
        showSwitch(preferences.reducedMotion());
        break;
    case RowKind::language:
        title->setText(languageTitle());
        if (caption) caption->setText(locales.text("language"));
        break;
    case RowKind::link:
        title->setText(locales.text(key));
        break;
    }
}

void SettingsOverlay::onCreate(const CreateEvent&) {
    closing_ = false;
    rows.clear();
    languages_.reset();
    onShowModal();
    content_ = engine::Group::create();
    content_->setY(-contentRaise);
    mainView->insert(content_);

    designImage::newImage({.group = content_,
                           .image = designImage::interfacePath("popupbig.png"),
                           .width = frameW,
                           .height = frameH});
    buildTitle("settings");

    std::weak_ptr<DesignScene> weak = weak_from_this();
    closeButton =
        designButton::newButton({.group = content_,
                                 .x = frameW / 2 - closeSize / 2,
                                 .y = -frameH / 2 + closeSize / 2,
                                 .width = closeSize,
                                 .height = closeSize,
                                 .image = designImage::interfacePath("close.png"),
                                 .onRelease =
                                     [weak](DesignButton&) {
                                         if (auto s = weak.lock())
                                             static_cast<SettingsOverlay&>(*s).deviceBackButtonCallback();
                                     },
                                 .name = "settings.close"});
    createSubView();
}

void SettingsOverlay::buildTitle(const std::string& key) {
    if (title) title->removeSelf();
    const std::string text = locales.text(key);
    title = designText::newArcheGlowText(
        {.group = content_,
         .text = text,
         .y = -frameH / 2 + 70,
         .font = designFont::titleFont,
         .fontSize = kTitleSize,
         .align = engine::TextAlign::Center,
         .fillColor = designColor::white,
         // White on the cream popup reads only with a dark rim.
         .glow = designText::Glow{.size = 2.5, .fillColor = designColor::brown},
         .arche = designText::Arche{.radius = kTitleRadius, .angle = titleAngle(text)}});
}

void SettingsOverlay::createSubView() {
    if (!rows.empty()) return;
    rows = {
        {.key = "sounds", .kind = RowKind::sound, .name = "settings.sound", .action = [] { toggleSound(); }},
        {.key = "music", .kind = RowKind::music, .name = "settings.music", .action = [] { toggleMusic(); }},
        {.key = "reducemotion", .kind = RowKind::motion, .name = "settings.motion"},
        {.kind = RowKind::language, .name = "settings.language"},
        {.key = "writeus",
         .name = "settings.mail",
         .action = [] { serviceConfigs.openUrl(serviceConfigs.urls().mail); }},
        {.key = "rateus", .name = "settings.rate", .action = [] { serviceConfigs.review().performReview(); }},
    };
    rows_ = engine::Group::create();
    content_->insert(rows_);
    std::weak_ptr<DesignScene> weak = weak_from_this();
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        if (row.kind == RowKind::language)
            row.action = [weak] {
                if (auto s = weak.lock()) static_cast<SettingsOverlay&>(*s).showLanguages();
            };
        if (row.kind == RowKind::motion)
            row.action = [weak] {
                toggleMotion();
                // The screen beneath applies it at once.
                auto s = weak.lock();
                if (auto parent = s ? s->sceneCreateParams.parent.lock() : nullptr; parent && parent != s)
                    parent->modelCallback(modelEvents::MotionChanged{});
            };
        const double y = firstRowY + static_cast<double>(i) * rowStep;
        designImage::newImage({.group = rows_,
                               .image = designImage::interfacePath("popupbutton.png"),
                               .width = rowFrameW,
                               .height = rowH,
                               .y = y});
        const bool language = row.kind != RowKind::link; // a name over a value
        if (language)
            row.caption = designText::newText({.group = rows_,
                                               .text = "",
                                               .y = y - 22 + designFont::titleFont.platformSpec().y,
                                               .font = designFont::titleFont,
                                               .fontSize = 26,
                                               .align = engine::TextAlign::Center,
                                               .fillColor = designColor::brown,
                                               .maxWidth = rowFrameW - 40});
        row.title = designText::newOutlineText(
            {.group = rows_,
             .text = "",
             .y = y + (language ? 14 : 0) + designFont::titleFont.platformSpec().y,
             .font = designFont::titleFont,
             .fontSize = language ? 36.0 : 42.0,
             .align = engine::TextAlign::Center,
             .fillColor = designColor::white,
             .maxWidth = rowFrameW - 40,
             .glow = designText::Glow{.size = 2, .fillColor = designColor::brown}});
        row.updateTitle();
        row.button = designButton::gameNullButton({.group = rows_,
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
                                                           if (i < self.rows.size())
                                                               self.rows[i].updateTitle();
                                                       },
                                                   .name = row.name});
    }
}

void SettingsOverlay::buildLanguages() {
    if (languages_) languages_->removeSelf();
    languages_ = engine::Group::create();
    content_->insert(languages_);
    const auto config = serviceConfigs.locales();
    const auto& list = config.language.languages;
    const size_t perColumn = (list.size() + 1) / 2;
    const std::string current = locales.loadedLanguage();
    std::weak_ptr<DesignScene> weak = weak_from_this();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        const bool chosen = entry.code == current;
        const double x = (i < perColumn ? -0.5 : 0.5) * cellStepX;
        const double y = firstCellY + static_cast<double>(i % perColumn) * cellStepY;
        const double w = rowFrameW * cellScale, h = rowH * cellScale;
        // The current language on a green face, the others on the rows' cream frame.
        designImage::newImage(
            {.group = languages_,
             .image = designImage::interfacePath(chosen ? "button_green_mini.png" : "popupbutton.png"),
             .width = w,
             .height = chosen ? h * 0.9 : h,
             .x = x,
             .y = y});
        // Each name in its own language's fonts: 日本語 in the Japanese forms, 简体中文 in the Chinese.
        designText::newOutlineText(
            {.group = languages_,
             .text = entry.name,
             .x = x,
             .y = y + designFont::titleFont.platformSpec().y,
             .font = designFont::titleFont,
             .language = entry.code,
             .fontSize = 30,
             .align = engine::TextAlign::Center,
             .fillColor = designColor::white,
             .maxWidth = w - 24,
             .glow = designText::Glow{.size = 2,
                                      .fillColor = chosen ? designColor::outline : designColor::brown}});
        designButton::gameNullButton({.group = languages_,
                                      .x = x,
                                      .y = y,
                                      .width = w,
                                      .height = cellStepY - 4,
                                      .onRelease =
                                          [weak, code = entry.code](DesignButton&) {
                                              if (auto s = weak.lock())
                                                  static_cast<SettingsOverlay&>(*s).chooseLanguage(code);
                                          },
                                      .name = "settings.language." + entry.code});
    }
}

void SettingsOverlay::showLanguages() {
    if (closing_) return;
    buildLanguages(); // afresh: the current language may have changed since
    rows_->setVisible(false);
    languages_->setVisible(true);
    buildTitle("language");
}

void SettingsOverlay::showRows() {
    const bool fromList = languagesShown();
    if (languages_) languages_->setVisible(false);
    if (rows_) rows_->setVisible(true);
    if (fromList) buildTitle("settings");
}

void SettingsOverlay::chooseLanguage(const std::string& code) {
    if (closing_) return;
    // The list goes first (it is built afresh when next shown, not while its button is being
    // released); the change comes back as a model event (modelCallback), which redraws the rows.
    showRows();
    if (code != locales.loadedLanguage()) locales.reloadLocalesWithLanguage(code);
}

void SettingsOverlay::modelCallback(const ModelEvent& event) {
    if (!std::holds_alternative<modelEvents::LocalesChanged>(event)) return;
    if (content_) {
        // Built anew, not just retitled: a text keeps the fonts of the language it was made in.
        buildTitle(languagesShown() ? "language" : "settings");
        const bool visible = !rows_ || rows_->isVisible();
        if (rows_) rows_->removeSelf();
        rows.clear();
        createSubView();
        rows_->setVisible(visible);
    }
    // The screen beneath shows texts too (the menu's cards).
    if (auto parent = sceneCreateParams.parent.lock(); parent && parent.get() != this)
        parent->modelCallback(event);
}

void SettingsOverlay::deviceBackButtonCallback() {
    if (languagesShown() && !closing_) {
        sounds.playSound({.key = "closeTap"});
        showRows();
        return;
    }
    close();
}

void SettingsOverlay::close() {
    if (closing_) return;
    closing_ = true;
    sounds.playSound({.key = "closeTap"});
    onHideModal();
}

DESIGN_SCENE_REGISTER(SettingsOverlay, "GameViews.SettingsOverlay");
