// SettingsOverlay.h — the modal settings box of the menu: sound effects, music and reduced motion
// on and off, the interface language, writing to support and rating the app. A switch takes effect
// and is saved at once; its row shows the setting's name and its state ("on" or "off") on a pill.

//
// The language row shows the current language in its own name (beside the word for "language");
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
    // The language list: two columns of cells in the rows' frame; each cell's touch area is the
    // whole step down the column.
    static constexpr double cellW = rowFrameW * 0.48, cellH = 56;
    static constexpr double cellStepX = 268, cellStepY = 88, firstCellY = -232;

    enum class RowKind { sound, music, motion, language, link };
    // A row: its name on the left, and on the right a switch's state on a pill (green "on", cream
    // "off") or the language's own name; the link rows show their action across the row.
    struct Row {
        std::string key; // the name's text key (the language row: none)
        RowKind kind = RowKind::link;
        std::string name; // for the driver
        DesignButtonPtr button;
        std::shared_ptr<designText::OutlineText> title;  // the state, the language or the link's text
        std::shared_ptr<designText::DesignText> caption; // the name of a switch or of the language row
        engine::GroupPtr value;                          // holds the title (and a switch's pill)
        double y = 0;
        std::function<void()> action;
        // Shows the row's texts in the current language and a switch's current state.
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
    // The lettered title: "settingsImage", or "languageImage" over the list.
    void buildTitle(const std::string& key);
    void buildLanguages();
    void chooseLanguage(const std::string& code);
    engine::GroupPtr content_;
    engine::GroupPtr rows_;      // the rows
    engine::GroupPtr languages_; // the language list, built when first shown
    bool closing_ = false;
};
