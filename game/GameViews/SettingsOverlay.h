// SettingsOverlay.h — the modal settings box of the menu: sound effects, music and reduced motion
// on and off, the interface language, writing to support and rating the app. A switch takes effect
// and is saved at once; its row shows the setting's name over its state ("on" or "off").

//
// The language row shows the current language in its own name (under the word for "language");
// it opens the list of every
// language in its own name (two columns in the same box, the current one in green). A tap on one
// switches the game to it at once (locales.reloadLocalesWithLanguage, saved with the
// preferences): the box and the menu beneath it are redrawn in the new language. The back key and
// the close button leave the list for the rows.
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
    static constexpr double firstRowY = -236;
    static constexpr double rowStep = 106;
    static constexpr double rowW = 611.52, rowH = 96;
    static constexpr double rowFrameW = 527.5;
    static constexpr double closeSize = 75;
    // The language list: two columns of cells, each the row frame at this share of its size.
    static constexpr double cellScale = 0.48;
    static constexpr double cellStepX = 268, cellStepY = 76, firstCellY = -205;

    enum class RowKind { sound, music, motion, language, link };
    struct Row {
        std::string key; // the title's text key (the language row: none)
        RowKind kind = RowKind::link;
        std::string name; // for the driver
        DesignButtonPtr button;
        std::shared_ptr<designText::OutlineText> title;
        // The switches' and the language row's name above the state or the language
        std::shared_ptr<designText::DesignText> caption;
        std::function<void()> action;
        // The row's title from its key; a switch shows "t.on" or "t.off" under its name, the
        // language row the language's own name under the text of "language".
        void updateTitle();
    };

    void onCreate(const CreateEvent& event) override;
    // Builds the rows, once, from onCreate.
    void createSubView();
    bool hasDeviceBackButtonCallback() const override { return true; }
    void deviceBackButtonCallback() override;
    // A change of language redraws the box and is passed on to the screen beneath.
    void modelCallback(const ModelEvent& event) override;

    // The switches: flip `soundon` (the effects) or `musicon`, save, apply to the audio.
    static void toggleSound();
    static void toggleMusic();
    // Flips `reducemotion` and saves it; screens read it as they start their motion, and the row
    // hands the screen beneath a MotionChanged event.
    static void toggleMotion();
    // The language row's title: the current language's own name.
    static std::string languageTitle();

    // The language list instead of the rows, and back.
    void showLanguages();
    void showRows();
    bool languagesShown() const { return languages_ && languages_->isVisible(); }

    std::vector<Row> rows;
    DesignButtonPtr closeButton;
    engine::DisplayObjectPtr title;

private:
    void close();
    // The arched title: "settings", or "language" over the list.
    void buildTitle(const std::string& key);
    void buildLanguages();
    void chooseLanguage(const std::string& code);
    engine::GroupPtr content_;
    engine::GroupPtr rows_;      // the rows
    engine::GroupPtr languages_; // the language list, built when first shown
    bool closing_ = false;
};
