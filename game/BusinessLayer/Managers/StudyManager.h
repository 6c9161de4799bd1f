// StudyManager.h — the tutorial: data-driven steps looked up by name, progress in the saved game
// record ("studyManager": `completed` and one flag per cancelled study event), the study's time
// events and the tutorial analytics. Once the step "completed" has run, no step runs again.
//
// It also keeps the three overlay objects of the tutorial (text, full-screen button, zoom
// animation), made on first use through the screens' StudyOverlayHost and reused.
#pragma once

#include "BusinessLayer/Managers/TimeEventManager.h"
#include "BusinessLayer/SavedRecords.h"
#include "BusinessLayer/StudyOverlay.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class StudyManager final : public SavedRecordOwner {
public:
    static constexpr const char* recordKey = "studyManager";
    static constexpr double zoomRestartMs = 300;

    explicit StudyManager(TimeEventManager& timeEvents) : timeEvents_(timeEvents) {}
    StudyManager(const StudyManager&) = delete;
    StudyManager& operator=(const StudyManager&) = delete;
    ~StudyManager() override;

    // The screens' maker of the overlay objects, and the localised texts (locales.text).
    void setOverlayHost(StudyOverlayHost* host) { host_ = host; }
    void setTextSource(std::function<std::string(const std::string&)> text) { text_ = std::move(text); }

    // Keeps `study` of the level data.
    void loadBaseData(const LevelData& levelData);
    // The step of that name, or nothing.
    const Json* baseObject(const std::string& step) const;
    // Once: takes or creates "studyManager"; `completed` defaults to false.
    void startGame(Json& gameRecord);

    struct StudyResult {
        bool value = false;
        Json params; // the step, when it ran
    };
    // Runs the step: marks completion, hides the overlay, creates and cancels study time events
    // and sends the step's design event.
    StudyResult performStudy(const std::string& step);

    bool isCompleted() const;
    std::optional<Json> getStudyValue(const std::string& key) const;
    void setStudyWithValue(const std::string& key, Json value);

    struct TextArgs {
        std::string text; // a text key
        double x = 0;
        double y = 0;
    };
    // Made with the text of the first request; later requests move it and show it again.
    std::shared_ptr<StudyOverlayText> getText(const TextArgs& args);

    struct TapEvent {
        std::string event = "fullbtn";
    };
    struct FullButtonArgs {
        std::function<void(const TapEvent&)> onTap;
    };
    // The one full-screen button, visible, calling this onTap on release.
    std::shared_ptr<StudyOverlayButton> getFullButton(const FullButtonArgs& args);

    // A running zoom animation: restarted 300 ms after each play until stopped.
    class ZoomEffect {
    public:
        ~ZoomEffect() { stop(); }
        void stop(); // cancels the restart, stops the animation and removes it
        bool isRunning() const { return animation_ != nullptr; }

    private:
        friend class StudyManager;
        void playOnce();
        std::shared_ptr<StudyZoomAnimation> animation_;
        times::TimerHandle restart_ = 0;
    };
    struct ZoomArgs {
        double x = 0;
        double y = 0;
    };
    // Nothing without an overlay host.
    std::shared_ptr<ZoomEffect> getZoomEffect(const ZoomArgs& args);

    void clearCurrentDisplay();

    void writeSavedRecord(Json& gameRecord) const override;

private:
    TimeEventManager& timeEvents_;
    StudyOverlayHost* host_ = nullptr;
    std::function<std::string(const std::string&)> text_;
    LevelData data_;
    const Json* study_ = nullptr;
    Json sub_ = Json::object();
    bool started_ = false;

    std::shared_ptr<StudyOverlayText> overlayText_;
    std::shared_ptr<StudyOverlayButton> button_;
    std::shared_ptr<std::function<void(const TapEvent&)>> onTap_ =
        std::make_shared<std::function<void(const TapEvent&)>>();
    std::weak_ptr<ZoomEffect> zoom_;
};
