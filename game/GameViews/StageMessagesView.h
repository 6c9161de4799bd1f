// StageMessagesView.h — the services' stage messages drawn on the engine's stage.
//
// The simulated store and ads put a big white text ("TEST IAP", "VIDEO AD", "INTERSTIT") above the
// screen centre (with a dark rim, so it reads on the light popups too); purchases and ads switch
// the platform's activity indicator; a failed purchase shows a native alert. Here the text is a real text on
// top of the stage, the indicator a spinner over a touch blocker (no second tap reaches the shop while the
// store works), and the alert goes to the engine's native alerts (a message box on desktop, answered through
// the driver headless). Everything is also kept in the recording stage, so the driver's `service stage state`
// still answers what is shown.
#pragma once

#include "Standins/serviceStandins.h"

#include "engine/display_objects.h"
#include "engine/engine.h"

#include <map>
#include <memory>
#include <string>

class StageMessagesView final : public standins::StageMessages {
public:
    // `font` is the title font file, resolved like image paths.
    StageMessagesView(engine::Engine& engine, std::string font = "calibri-bold.ttf");
    ~StageMessagesView() override; // gives the services their recording stage back
    StageMessagesView(const StageMessagesView&) = delete;
    StageMessagesView& operator=(const StageMessagesView&) = delete;

    // Makes this the stage every service talks to.
    void install();

    int showText(const standins::StageText& text) override;
    void removeText(int handle) override;
    void setActivityIndicator(bool on) override;
    void showAlert(const standins::NativeAlert& alert) override;

    // What is on the stage now, for tests.
    std::shared_ptr<engine::Text> textObject(int handle) const;
    const engine::GroupPtr& indicator() const { return indicator_; }

    // Shrinks the font size of a text by 1 while it is wider than `maxWidth` (never below 5).
    static void shrinkToWidth(engine::Text& text, double maxWidth);
    // A palette colour by name ("white", "red", "brown", …); white for an unknown name.
    static engine::Rgba colorByName(const std::string& name);

private:
    engine::Engine& engine_;
    std::string font_;
    std::map<int, std::weak_ptr<engine::Text>> texts_; // by the recording stage's handle
    engine::GroupPtr indicator_;
    bool installed_ = false;
};
