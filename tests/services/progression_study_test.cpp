// The tutorial steps: lookup and completion, the study time events they create and cancel, the
// tutorial analytics, and the reuse of the three overlay objects.
#include "progression_support.h"

#include "BusinessLayer/Managers/StudyManager.h"
#include "Utils/analytics.h"

using progression_test::VirtualTime;

namespace {

// Plays the screen's overlay layer. It keeps the last object of each kind it made, so a test can
// tap the button or finish the animation itself, and it counts the texts and buttons made to show
// reuse.
struct Host final : StudyOverlayHost {
    struct Text final : StudyOverlayText {
        std::string text;
        double x = 0, y = 0;
        bool visible = true;
        void setPosition(double nx, double ny) override { x = nx, y = ny; }
        void setVisible(bool v) override { visible = v; }
    };
    struct Button final : StudyOverlayButton {
        std::function<void()> onRelease;
        bool visible = true;
        void setVisible(bool v) override { visible = v; }
    };
    struct Zoom final : StudyZoomAnimation {
        int plays = 0;
        bool stopped = false, removed = false;
        std::function<void()> pending;
        // Nothing finishes by itself: the callback is kept until the test calls complete(), or
        // dropped by stop().
        void play(std::function<void()> done) override {
            ++plays;
            pending = std::move(done);
        }
        void stop() override { stopped = true, pending = nullptr; }
        void removeSelf() override { removed = true; }
        void complete() {
            // The callback is moved out and pending cleared before the call, because the callback
            // may start play() again. Clearing afterwards would erase the new callback.
            auto done = std::move(pending);
            pending = nullptr;
            if (done) done();
        }
    };
    std::shared_ptr<StudyOverlayText> newText(const std::string& t, double x, double y) override {
        ++texts;
        text = std::make_shared<Text>();
        text->text = t, text->x = x, text->y = y;
        return text;
    }
    std::shared_ptr<StudyOverlayButton> newFullButton(std::function<void()> onRelease) override {
        ++buttons;
        button = std::make_shared<Button>();
        button->onRelease = std::move(onRelease);
        return button;
    }
    std::shared_ptr<StudyZoomAnimation> newZoomAnimation(double, double) override {
        zoom = std::make_shared<Zoom>();
        return zoom;
    }
    int texts = 0, buttons = 0;
    std::shared_ptr<Text> text;
    std::shared_ptr<Button> button;
    std::shared_ptr<Zoom> zoom;
};

// Step data as loadBaseData takes it under the study key. The hint event asks for another category
// than the one it will get, "nothing" names an event that no step creates, and
// question_default_2_started is absent so that a lookup can fail.
const Json kStudy = {
    {"started", {{"defaultEconomy", "loupe"}}},
    {"question_default_1_started",
     {{"newStudyTimeEvents",
       Json::array({Json{{"progressTime", 60}, {"parameters", {{"id", "wait"}}}},
                    Json{{"progressTime", 9}, {"category", "other"}, {"parameters", {{"id", "hint"}}}}})}}},
    {"question_default_1_tapanswer_1",
     {{"cancelStudyTimeEvents", Json::array({"wait", "nothing"})}, {"hint", true}}},
    {"question_default_1_tapanswer_3", {{"toCompleted", true}, {"text", "study.yourturn"}}},
    {"completed", Json::object()},
    {"no_event_step", {{"cancelStudyTimeEvents", Json::array({"hint"})}}},
};

class Study : public VirtualTime {
protected:
    void SetUp() override {
        VirtualTime::SetUp();
        // Each analytics event is recorded as service, type and eventId in one string, and a
        // missing eventId leaves the end empty. The lambda captures this, so TearDown has to
        // remove it before the fixture is gone.
        analytics::setDelivery([this](const std::string& service, const analytics::Event& e) {
            sent.push_back(service + " " + e.t + " " + e.params.value("eventId", ""));
            return true;
        });
        timeEvents.startGame(gameRecord);
        study.setOverlayHost(&host);
        study.setTextSource([](const std::string& key) { return "<" + key + ">"; });
        study.loadBaseData(std::make_shared<const Json>(Json{{"study", kStudy}}));
        study.startGame(gameRecord);
    }
    void TearDown() override {
        analytics::setDelivery(nullptr);
        VirtualTime::TearDown();
    }
    Json subRecord() const {
        // The sub-record is written into a copy, so a test can look at it at any point without
        // changing the gameRecord the managers were started from.
        Json out = gameRecord;
        study.writeSavedRecord(out);
        return out["studyManager"];
    }

    Json gameRecord = Json::object();
    TimeEventManager timeEvents;
    StudyManager study{timeEvents};
    Host host;
    std::vector<std::string> sent;
};

TEST_F(Study, StepsRunUntilCompletedThenNeverAgain) {
    EXPECT_FALSE(study.isCompleted());
    const auto started = study.performStudy("started");
    EXPECT_TRUE(started.value);
    EXPECT_EQ(started.params.value("defaultEconomy", ""), "loupe");
    EXPECT_FALSE(study.performStudy("question_default_2_started").value) << "no such step";

    // The text and the button must exist before the completion: otherwise it would have nothing to
    // hide, and the visibility checks below would dereference null pointers.
    study.getText({.text = "study.yourturn", .x = 10, .y = 20});
    study.getFullButton({.onTap = [](const auto&) {}});
    const auto done = study.performStudy("completed");
    EXPECT_TRUE(done.value);
    EXPECT_TRUE(study.isCompleted());
    EXPECT_FALSE(host.text->visible);
    EXPECT_FALSE(host.button->visible);
    EXPECT_EQ(sent, (std::vector<std::string>{"gameStats design Tutor:Started",
                                              "gameStats design Tutor:Completed"}));
    EXPECT_EQ(subRecord()["completed"], true);

    sent.clear();
    EXPECT_FALSE(study.performStudy("started").value);
    EXPECT_FALSE(study.performStudy("completed").value);
    EXPECT_TRUE(sent.empty());

    // The completion survives a restart.
    Json saved = Json::object();
    study.writeSavedRecord(saved);
    TimeEventManager events2;
    // A second pair of managers plays the restart. It learns of the completion only through the
    // saved record.
    StudyManager again{events2};
    again.loadBaseData(std::make_shared<const Json>(Json{{"study", kStudy}}));
    again.startGame(saved);
    EXPECT_TRUE(again.isCompleted());
    EXPECT_FALSE(again.performStudy("started").value);
}

TEST_F(Study, StepsCreateAndCancelStudyTimeEvents) {
    study.performStudy("question_default_1_started");
    // New events wait in objectsTemp and join the running list at the next tick, and cancelling
    // searches the running list only. So the cancelling step is performed twice: before the tick
    // it changes nothing, after it "wait" is removed and recorded as true while "hint" keeps
    // running.
    EXPECT_EQ(timeEvents.objectsTemp().size(), 2u);
    for (const auto& e : timeEvents.objectsTemp())
        EXPECT_EQ(e->category(), "study") << "the step's category is overridden";

    // Cancelling before the next tick finds nothing: the events are not running yet.
    study.performStudy("question_default_1_tapanswer_1");
    EXPECT_FALSE(subRecord().contains("wait"));
    EXPECT_EQ(timeEvents.objectsTemp().size(), 2u);

    advance(1000);
    ASSERT_EQ(timeEvents.timeEventsByCategory("study").size(), 2u);
    study.performStudy("question_default_1_tapanswer_1");
    const auto left = timeEvents.timeEventsByCategory("study");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->parameterId(), "hint");
    EXPECT_EQ(subRecord()["wait"], true);
    EXPECT_FALSE(subRecord().contains("nothing")) << "an id without a running event records no flag";
    EXPECT_EQ(study.getStudyValue("wait"), Json(true));
    EXPECT_FALSE(study.getStudyValue("nothing"));
    // Q1:A1 is there twice because the step reports on each performance, even on the one that
    // cancelled nothing.
    EXPECT_EQ(sent,
              (std::vector<std::string>{"gameStats design Tutor:Q1:Started", "gameStats design Tutor:Q1:A1",
                                        "gameStats design Tutor:Q1:A1"}));

    study.performStudy("no_event_step");
    EXPECT_TRUE(timeEvents.timeEventsByCategory("study").empty());
    EXPECT_EQ(sent.size(), 3u) << "a step without an event id sends nothing";
}

TEST_F(Study, OverlayObjectsAreMadeOnceAndReused) {
    const auto t1 = study.getText({.text = "study.yourturn", .x = 375, .y = 600});
    EXPECT_EQ(host.text->text, "<study.yourturn>");
    study.clearCurrentDisplay();
    // Clearing the display leaves the made text available, so this call gets the same object,
    // moves it to 100, 200 and shows it again.
    const auto t2 = study.getText({.text = "other", .x = 100, .y = 200});
    EXPECT_EQ(t1, t2);
    EXPECT_EQ(host.texts, 1);
    EXPECT_EQ(host.text->text, "<study.yourturn>") << "a later request only moves it";
    EXPECT_EQ(host.text->x, 100);
    EXPECT_TRUE(host.text->visible);

    std::vector<std::string> taps;
    const auto b1 = study.getFullButton(
        {.onTap = [&](const StudyManager::TapEvent& e) { taps.push_back("first " + e.event); }});
    study.clearCurrentDisplay();
    const auto b2 = study.getFullButton(
        {.onTap = [&](const StudyManager::TapEvent& e) { taps.push_back("second " + e.event); }});
    EXPECT_EQ(b1, b2);
    EXPECT_EQ(host.buttons, 1);
    EXPECT_TRUE(host.button->visible);
    // The host made the button once, with the callback it was given then. A release must still
    // reach the handler passed last, so the list holds "second" and no "first".
    host.button->onRelease();
    EXPECT_EQ(taps, (std::vector<std::string>{"second fullbtn"}));
}

TEST_F(Study, ZoomAnimationRestartsAfterAPauseUntilStopped) {
    auto effect = study.getZoomEffect({.x = 375, .y = 667});
    ASSERT_TRUE(effect);
    auto zoom = host.zoom;
    EXPECT_EQ(zoom->plays, 1);
    zoom->complete();
    // In 50 ms steps the clock gets to 250 ms after the completion, short of the 300 ms pause.
    // Another 100 ms brings it to 350 ms, past the pause, and play() runs a second time.
    advance(250, 50);
    EXPECT_EQ(zoom->plays, 1);
    advance(100, 50);
    EXPECT_EQ(zoom->plays, 2) << "300 ms after it completed";
    zoom->complete();
    // The stop comes during the second pause. It must cancel the waiting restart as well as the
    // animation, otherwise the following second would bring a third play.
    effect->stop();
    advance(1000);
    EXPECT_EQ(zoom->plays, 2);
    EXPECT_TRUE(zoom->stopped);
    EXPECT_TRUE(zoom->removed);

    // Without a host there is nothing to show, and nothing breaks.
    study.setOverlayHost(nullptr);
    EXPECT_FALSE(study.getZoomEffect({}));
    EXPECT_FALSE(study.getText({.text = "x"}));
    study.clearCurrentDisplay();
}

} // namespace
