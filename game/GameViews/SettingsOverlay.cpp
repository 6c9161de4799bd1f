/*
 * Shows the settings as a modal popup: a column of switches, a language row and links, with a
 * language list that takes the column's place. A tap on a row runs that row's action and then
 * redraws its value from the stored preferences or locales, so a row keeps no state of its own.
 * Choosing a language puts the rows back first and then reloads the locales; the resulting model
 * event rebuilds header and rows and passes on to the scene beneath. Rows and list are separate
 * groups inside one content group, and one closing flag stops further input once the popup starts
 * to leave.
 */
#include "GameViews/SettingsOverlay.h"

#include "GameModel/GameDesign/headerImage.h"
#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/ServiceConfigs.h"
#include "GameModel/Sounds.h"
#include "Utils/Design/designColor.h"
#include "Utils/Design/designFont.h"
#include "Utils/Design/designImage.h"
#include "Utils/Design/designRect.h"

#include <algorithm>

namespace {

// The rows' insides: names from the frame's left edge, a switch's pill against its right edge.
constexpr double kInset = 28;
// The pill's width also limits the row names: createSubView subtracts it from the caption's room,
// so a wider pill shortens the captions by itself.
constexpr double kPillW = 170, kPillH = 62;
constexpr double kNameSize = 34, kStateSize = 32, kLinkSize = 40;
constexpr double kValueW = 250; // the language's name, right-aligned
// Dark texts on the cream rows keep a thin light rim, as letters printed on the frame.
constexpr designText::Glow kLightRim{.size = 1.5, .fillColor = designColor::white};

// A switch's state: white on the green pill of the game's buttons when on, ink on a cream pill
// with an ink rim when off, so that the two differ in more than colour.
void buildSwitch(SettingsOverlay::Row& row, bool on) {
    // The group is emptied first, otherwise each toggle would stack a new pill and text over the
    // old ones. This also drops the text row.title pointed to, which is why the function ends by
    // setting it again.
    row.value->removeAll();
    // Centre of the pill, measured from the frame's middle: half the frame less 28 and 85, which
    // puts the pill's right edge 28 inside the frame's right edge.
    const double x = SettingsOverlay::rowFrameW / 2 - kInset - kPillW / 2;
    if (on) {
        designImage::newImage({.group = row.value,
                               .image = designImage::interfacePath("button_green_mini.png"),
                               .width = kPillW,
                               .height = kPillH,
                               .x = x,
                               .y = row.y});
    } else {
        // The green art's face without its lip: a rim of ink round a darker cream than the row's.
        constexpr double h = kPillH - 10, rim = 4;
        designRect::newRoundedRect({.group = row.value,
                                    .x = x,
                                    .y = row.y - 2,
                                    .width = kPillW - 4,
                                    .height = h,
                                    .color = designColor::ink,
                                    .cornerRadius = h / 2});
        // Lies over the ink shape with the same centre. The ink is 166 by 52 with radius 26, this
        // one 158 by 44 with radius 22, so an even rim of 4 stays visible all round, at the
        // rounded ends too.
        designRect::newRoundedRect({.group = row.value,
                                    .x = x,
                                    .y = row.y - 2,
                                    .width = kPillW - 4 - 2 * rim,
                                    .height = h - 2 * rim,
                                    .color = designColor::cream,
                                    .cornerRadius = h / 2 - rim});
    }
    // The height works out at 3.61 below the row's centre: 62 * 0.045 = 2.79 up for the face, 32 *
    // 0.2 = 6.4 down for the letters.
    designText::TextParams text{.group = row.value,
                                .text = locales.text(on ? "t.on" : "t.off"),
                                .x = x,
                                // Centred on the face as the game buttons' labels are: a fifth of
                                // the size below the line box's middle, the face 4.5 % above the art's.
                                .y = row.y - kPillH * 0.045 + kStateSize * 0.2,
                                .font = designFont::titleFont,
                                .fontSize = kStateSize,
                                .align = engine::TextAlign::Center,
                                .fillColor = on ? designColor::white : designColor::ink,
                                .maxWidth = kPillW - 24};
    // White letters get a dark outline moved down by one, to stand out on the green; ink letters
    // take the light rim the other dark texts use.
    text.glow =
        on ? designText::Glow{.size = 2, .fillColor = designColor::outline, .offset = {.x = 0, .y = 1}}
           : kLightRim;
    row.title = designText::newOutlineText(text);
}

} // namespace

// Both values are read before either is stored. With `musicon` unset and sound on, musicOn() is
// true, so the call stores sound off and music on; without the second key the music would go off
// together with the sound.
void SettingsOverlay::toggleSound() {
    // The music keeps what it was: an unset `musicon` follows `soundon`.
    preferences.setPreferences(Json{{"soundon", !preferences.soundOn()}, {"musicon", preferences.musicOn()}});
    // Has to follow the save, because the sounds take their state from the stored preferences.
    sounds.updateWithPreferences();
}

// Names only its own key, so the music can be switched without touching the sound setting.
void SettingsOverlay::toggleMusic() {
    preferences.setPreferences(Json{{"musicon", !preferences.musicOn()}});
    sounds.updateWithPreferences();
}

// Only stores the flag. Telling the scene beneath is left to the row's action in createSubView,
// since a static method has no overlay to reach the parent through.
void SettingsOverlay::toggleMotion() {
    preferences.setPreferences(Json{{"reducemotion", !preferences.reducedMotion()}});
}

// Falls back to the bare language code when the configuration has no entry for the loaded
// language, so the row is not left without a value. `entry` points into the local `config`, so the
// name is copied out before that goes.
std::string SettingsOverlay::languageTitle() {
    const auto config = serviceConfigs.locales();
    const auto* entry = config.language.find(locales.loadedLanguage());
    return entry ? entry->name : locales.loadedLanguage();
}

// Redraws the row from the current settings, both when it is first built and after each tap.
// Switches get a fresh pill and text; language and link rows only have their existing title's text
// changed, so createSubView must have made that title before calling this.
void SettingsOverlay::Row::updateTitle() {
    // A row whose views are not built yet has nothing to redraw.
    if (!value) return;
    // Links have no caption. The language row carries no key, hence the fixed one here.
    if (caption) caption->setText(kind == RowKind::language ? locales.text("language") : locales.text(key));
    switch (kind) {
    case RowKind::sound:
        buildSwitch(*this, preferences.soundOn());
        break;
    case RowKind::music:
        buildSwitch(*this, preferences.musicOn());
        break;
    case RowKind::motion:
        buildSwitch(*this, preferences.reducedMotion());
        break;
    case RowKind::language:
        title->setText(languageTitle());
        break;
    case RowKind::link:
        title->setText(locales.text(key));
        break;
    }
}

// State left from an earlier showing is dropped first: with old rows still listed createSubView
// would return at once, and with the closing flag still set no tap would be taken.
void SettingsOverlay::onCreate(const CreateEvent&) {
    closing_ = false;
    rows.clear();
    languages_.reset();
    onShowModal();
    content_ = engine::Group::create();
    content_->setY(-contentRaise);
    mainView->insert(content_);

    // The frame goes in before the title, button and rows, so that they are drawn over it.
    designImage::newImage({.group = content_,
                           .image = designImage::interfacePath("popupbig.png"),
                           .width = frameW,
                           .height = frameH});
    buildTitle("settingsImage");

    // The button callbacks hold the overlay weakly: its own views own them, and a strong pointer
    // would keep the overlay alive in a cycle.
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
                                         // Goes the same way as the back key, so with the language
                                         // list open the button returns to the rows and only the
                                         // next press closes the popup.
                                         if (auto s = weak.lock())
                                             static_cast<SettingsOverlay&>(*s).deviceBackButtonCallback();
                                     },
                                 .name = "settings.close"});
    createSubView();
}

// Replaces the header image, since its picture depends on both the key and the language. It hangs
// on the content group, not on the rows or the list, and so stays when those two swap.
void SettingsOverlay::buildTitle(const std::string& key) {
    if (title) title->removeSelf();
    // Lettered like the shop's and the other popups' titles, in the interface's language.
    title = headerImage::newHeaderImage({.group = content_, .key = key, .y = -frameH / 2 + 70, .scale = 0.5});
}

// Builds the rows once; while any are listed a further call does nothing. To rebuild, clear `rows`
// and remove the old group first, as modelCallback does.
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
    // The row list keeps its size throughout this loop, so the reference stays valid. The button
    // callbacks outlive the loop and therefore keep the index instead.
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
                // The overlay itself is ruled out as parent, and a parent that is already gone is
                // skipped; the preference is stored either way.
                if (auto parent = s ? s->sceneCreateParams.parent.lock() : nullptr; parent && parent != s)
                    parent->modelCallback(modelEvents::MotionChanged{});
            };
        const double y = firstRowY + static_cast<double>(i) * rowStep;
        designImage::newImage({.group = rows_,
                               .image = designImage::interfacePath("popupbutton.png"),
                               .width = rowFrameW,
                               .height = rowH,
                               .y = y});
        // Kept because buildSwitch needs the height again at each later redraw, long after this
        // loop has ended.
        row.y = y;
        const double left = -rowFrameW / 2 + kInset;
        const double baseline = designFont::titleFont.platformSpec().y;
        // Made empty and filled by updateTitle below. The width left for a name is the frame less
        // both insets, a gap of 16 and whatever stands on the right: the pill, or the wider
        // language name.
        if (row.kind != RowKind::link)
            row.caption =
                designText::newText({.group = rows_,
                                     .text = "",
                                     .x = left,
                                     .y = y + baseline,
                                     .font = designFont::titleFont,
                                     .fontSize = kNameSize,
                                     .align = engine::TextAlign::Left,
                                     .fillColor = designColor::ink,
                                     .anchorX = 0,
                                     .maxWidth = rowFrameW - 2 * kInset - 16 -
                                                 (row.kind == RowKind::language ? kValueW : kPillW)});
        // A group for the changing part alone, so that buildSwitch can empty it while the frame
        // and caption stay. It is not moved, so its children use the same coordinates as the rest
        // of the row.
        row.value = engine::Group::create();
        rows_->insert(row.value);
        // Language and link rows get a lasting title here. Switches get none, as buildSwitch makes
        // theirs anew at each redraw.
        if (row.kind == RowKind::language)
            row.title = designText::newOutlineText({.group = row.value,
                                                    .text = "",
                                                    .x = rowFrameW / 2 - kInset,
                                                    .y = y + baseline,
                                                    .font = designFont::titleFont,
                                                    .fontSize = kNameSize,
                                                    .align = engine::TextAlign::Right,
                                                    .fillColor = designColor::plum,
                                                    .anchorX = 1,
                                                    .maxWidth = kValueW,
                                                    .glow = kLightRim});
        else if (row.kind == RowKind::link)
            row.title = designText::newOutlineText({.group = row.value,
                                                    .text = "",
                                                    .y = y + baseline,
                                                    .font = designFont::titleFont,
                                                    .fontSize = kLinkSize,
                                                    .align = engine::TextAlign::Center,
                                                    .fillColor = designColor::ink,
                                                    .maxWidth = rowFrameW - 2 * kInset,
                                                    .glow = kLightRim});
        row.updateTitle();
        // Added last, so the touch area lies above the frame and texts of its row.
        row.button = designButton::gameNullButton({.group = rows_,
                                                   .y = y,
                                                   .width = rowW,
                                                   .height = rowH,
                                                   .onRelease =
                                                       [weak, i](DesignButton&) {
                                                           auto s = weak.lock();
                                                           if (!s) return;
                                                           auto& self = static_cast<SettingsOverlay&>(*s);
                                                           // Taps that arrive while the popup is leaving are
                                                           // ignored, as is an index the list no longer has.
                                                           if (self.closing_ || i >= self.rows.size()) return;
                                                           self.rows[i].action();
                                                           // The index is tested again and the row looked up
                                                           // afresh, because an action may have changed the
                                                           // list.
                                                           if (i < self.rows.size())
                                                               self.rows[i].updateTitle();
                                                       },
                                                   .name = row.name});
    }
}

// Lays the languages out in two columns, filled downwards, left one first. An older list is
// removed before the new one is made, so only one hangs on the content group.
void SettingsOverlay::buildLanguages() {
    if (languages_) languages_->removeSelf();
    languages_ = engine::Group::create();
    content_->insert(languages_);
    // A named copy, because `list` refers into it and is used to the end of the method.
    const auto config = serviceConfigs.locales();
    const auto& list = config.language.languages;
    // Rounded up, so an odd count puts the extra name on the left: 7 languages give 4 and 3. An
    // empty list gives 0, but then the loop never runs and the remainder below is not computed.
    const size_t perColumn = (list.size() + 1) / 2;
    const std::string current = locales.loadedLanguage();
    std::weak_ptr<DesignScene> weak = weak_from_this();
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        const bool chosen = entry.code == current;
        // With 7 languages, index 5 is past the first 4, so it goes right, and 5 % 4 = 1 puts it
        // in the second line.
        const double x = (i < perColumn ? -0.5 : 0.5) * cellStepX;
        const double y = firstCellY + static_cast<double>(i % perColumn) * cellStepY;
        const double w = cellW, h = cellH;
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
             .fillColor = chosen ? designColor::white : designColor::ink,
             .maxWidth = w - 24,
             .glow = chosen ? designText::Glow{.size = 2, .fillColor = designColor::outline} : kLightRim});
        // As tall as the step between lines, not as the cell, so the touch areas in a column meet
        // with no dead strip between them.
        designButton::gameNullButton({.group = languages_,
                                      .x = x,
                                      .y = y,
                                      .width = w,
                                      .height = cellStepY,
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
    // Hidden, not removed: showRows brings the same rows back, and modelCallback reads this
    // visibility to know which of the two views is open.
    rows_->setVisible(false);
    languages_->setVisible(true);
    buildTitle("languageImage");
}

// Only hides the list, because this can run from the release of one of the list's own buttons.
void SettingsOverlay::showRows() {
    // Asked before the list is hidden; the header is rebuilt only when it really was showing the
    // language title.
    const bool fromList = languagesShown();
    if (languages_) languages_->setVisible(false);
    if (rows_) rows_->setVisible(true);
    if (fromList) buildTitle("settingsImage");
}

void SettingsOverlay::chooseLanguage(const std::string& code) {
    if (closing_) return;
    // The list goes first (it is built afresh when next shown, not while its button is being
    // released); the change comes back as a model event (modelCallback), which redraws the rows.
    showRows();
    // Choosing the language already in use just leads back to the rows, with no reload and no
    // event.
    if (code != locales.loadedLanguage()) locales.reloadLocalesWithLanguage(code);
}

void SettingsOverlay::modelCallback(const ModelEvent& event) {
    if (!std::holds_alternative<modelEvents::LocalesChanged>(event)) return;
    if (content_) {
        // Built anew, not just retitled: a text keeps the fonts of the language it was made in.
        buildTitle(languagesShown() ? "languageImage" : "settingsImage");
        // Carried over to the new group, so a language change that arrives while the list is open
        // does not bring the rows up beneath it. Without a group yet, the rows count as visible.
        const bool visible = !rows_ || rows_->isVisible();
        if (rows_) rows_->removeSelf();
        // Needed before createSubView, which builds nothing while the list has entries.
        rows.clear();
        createSubView();
        rows_->setVisible(visible);
    }
    // The screen beneath shows texts too (the menu's cards).
    if (auto parent = sceneCreateParams.parent.lock(); parent && parent.get() != this)
        parent->modelCallback(event);
}

// Steps back one level at a time: from the language list to the rows, from the rows out of the
// popup. Once closing has begun it falls through to close(), which then does nothing.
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
    // Set before the hiding starts, so a second press during it neither repeats the sound nor
    // hides the popup twice; the rows and the language list check the same flag.
    closing_ = true;
    sounds.playSound({.key = "closeTap"});
    onHideModal();
}

DESIGN_SCENE_REGISTER(SettingsOverlay, "GameViews.SettingsOverlay");
