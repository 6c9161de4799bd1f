// The progression managers inside the game model: a first start on an empty documents folder
// through startGame, the daily present handled by a screen in front, the save of every manager's
// sub-record and a restart from it, and the bonus group's open price through performEconomy.
#include "progression_support.h"

#include "GameModel/GameModel.h"
#include "GameModel/Locales.h"

#include <fstream>

using progression_test::VirtualTime;

namespace {

// The main menu's part: a finished present is handled, its alert "opens" and checks the event.
class MenuScreens final : public ModelScreens {
public:
    explicit MenuScreens(GameModel& model) : model_(model) {}
    void modelCallback(const ModelEvent& event) override {
        if (std::holds_alternative<modelEvents::LocalesChanged>(event)) ++localesChanged;
        const auto* t = std::get_if<modelEvents::TimeEventMessage>(&event);
        if (!t || !t->options.isFinished || t->timeEvent->category() != "present_dailyquestion") return;
        // t points into the callback's argument, so the lambda captures its own copy of the
        // timeEvent pointer and does not depend on that argument outliving the call.
        const auto e = t->timeEvent;
        model_._presentManager.performPresentEvent({.onComplete = [this, e] {
            ++alerts;
            e->setChecked(true);
        }});
    }
    void updatePanel() override {}
    int alerts = 0;
    int localesChanged = 0;

private:
    GameModel& model_;
};

class StartUp : public VirtualTime {
protected:
    // ready is checked straight after applicationStart, so the callback has to arrive before that
    // call returns. The screens are attached last, so nothing sent during the start reaches their
    // counters. A failed ASSERT_TRUE returns from boot only, and the calling test goes on.
    void boot(GameModel& model, MenuScreens& screens) {
        bool ready = false;
        model.applicationStart([&] { ready = true; });
        ASSERT_TRUE(ready) << model.startFailure().value_or("");
        model.startGame();
        model.setScreens(&screens);
    }
    // A file that cannot be opened gives a null Json. Text that does not parse gives a discarded
    // value instead of an exception, because the last argument turns exceptions off, so
    // is_object() is false in both cases.
    Json readDoc(const std::string& name) const {
        std::ifstream in(documents / name);
        return in ? Json::parse(in, nullptr, false) : Json();
    }
};

TEST_F(StartUp, FirstStartOnAnEmptyDeviceRunsTheStudyAndTheFirstPresent) {
    GameModel model;
    MenuScreens screens(model);
    boot(model, screens);

    EXPECT_EQ(locales.getLanguageId(), "en");
    EXPECT_EQ(locales.getCountryId(), "EN") << "nothing detected";
    EXPECT_EQ(locales.text("dailyalert"), "A new daily picture is waiting!");
    EXPECT_FALSE(model._studyManager.isCompleted());
    EXPECT_TRUE(model._studyManager.performStudy("started").value);
    EXPECT_EQ(model._questionBonusManager.getGroups().size(), 2u);
    EXPECT_EQ(model._playersManager.getPlayer()->flagPath(), "GameResources/flags/en.jpg");
    ASSERT_TRUE(model._gameSceneModel.gameTypeByName("bonus"));
    EXPECT_EQ(model._gameSceneModel.gameTypeByName("bonus")->manager, &model._questionBonusManager);
    ASSERT_TRUE(model._gameSceneModel.newGame({.gameType = model._gameSceneModel.gameTypeByName("online")}));
    ASSERT_EQ(model._gameSceneModel.players().size(), 2u) << "the local player and a bot";
    EXPECT_EQ(model._gameSceneModel.players()[0]->name(), "Player 1");
    EXPECT_TRUE(model._gameSceneModel.players()[1]->isBot());

    // The first second puts the waiting 1-second present among the running events, the next one
    // finishes it, and the screen then handles it.
    advance(2000);
    EXPECT_EQ(screens.alerts, 1);
    EXPECT_TRUE(model._questionDayManager.day(1)->isOpen());
    ASSERT_EQ(notifications::scheduled().size(), 1u);
    EXPECT_EQ(notifications::scheduled()[0].alert, "A new daily picture is waiting!");

    model.onSystemEvent(SystemEvent::applicationSuspend);
    const Json saved = readDoc("gameobjects.json");
    for (const char* key : {"studyManager", "timeEventManager", "playersManager", "questionBonusManager"})
        EXPECT_TRUE(saved.contains(key)) << key;
    // Handling the first present creates its successor, which waits in objectsTemp until a tick
    // moves it to objects. The sum holds whichever list it is in, and a total of 1 also shows that
    // the finished present was not saved.
    EXPECT_EQ(saved["timeEventManager"]["objects"].size() + saved["timeEventManager"]["objectsTemp"].size(),
              1u);
    EXPECT_EQ(readDoc("preferencesdata.json")["countryid"], "EN") << "detected values written at the suspend";
}

TEST_F(StartUp, RestartKeepsProgressAndHasOnePresent) {
    {
        // The first model lives in its own scope, so it is destroyed before the restart and the
        // second one can take its progress only from the saved files.
        GameModel model;
        MenuScreens screens(model);
        boot(model, screens);
        advance(3000);
        model._studyManager.performStudy("completed");
        model._questionBonusManager.group(2)->setOpen(true);
        model.onSystemEvent(SystemEvent::applicationSuspend);
    }
    // No model exists while this day passes. The saved present's midnight is already behind the
    // clock at the next boot, yet the event still counts as one until the first tick finishes it
    // and opens day 2 alone.
    suspendFor(86400); // the next day
    GameModel model;
    MenuScreens screens(model);
    boot(model, screens);
    EXPECT_TRUE(model._studyManager.isCompleted());
    EXPECT_FALSE(model._studyManager.performStudy("started").value);
    EXPECT_TRUE(model._questionBonusManager.group(2)->isOpen());
    EXPECT_EQ(model._timeEventManager.timeEventsByCategory("present_dailyquestion").size(), 1u);
    advance(1000);
    EXPECT_EQ(screens.alerts, 1);
    EXPECT_TRUE(model._questionDayManager.day(2)->isOpen());
    EXPECT_FALSE(model._questionDayManager.day(3)->isOpen());
}

TEST_F(StartUp, GroupOpenPriceIsPaidWithKeys) {
    GameModel model;
    MenuScreens screens(model);
    boot(model, screens);
    const auto keys = [&] { return model._economyManager.getEconomy("key")->valueCurrent(); };
    // Price amounts are signed changes. Adding 4 - keys() brings the balance to 4 whatever it was,
    // for example a start of 10 gives -6. The price of -5 is then refused at 4 and accepted at 5,
    // and paying it leaves 0.
    model.performEconomy({.price = {{"key", 4 - keys()}}});
    const auto group = model._questionBonusManager.group(1);
    ASSERT_EQ(group->openPrice(), (EconomyPrice{{"key", -5}}));
    EXPECT_FALSE(model.performEconomy({.price = group->openPrice(), .type = "checkCanSpend"}).result);
    model.performEconomy({.price = {{"key", 1}}});
    EXPECT_TRUE(model.performEconomy({.price = group->openPrice(), .type = "checkCanSpend"}).result);
    EXPECT_EQ(keys(), 5) << "the test changes nothing";
    EXPECT_TRUE(model.performEconomy({.price = group->openPrice()}).result);
    EXPECT_EQ(keys(), 0);
}

TEST_F(StartUp, LanguageChangeReachesTheFrontScene) {
    GameModel model;
    MenuScreens screens(model);
    boot(model, screens);
    // The language is already en after a first start, so a reload is reported even when the id
    // stays the same.
    locales.reloadLocalesWithLanguage("en");
    EXPECT_EQ(screens.localesChanged, 1);
}

} // namespace

namespace {

TEST_F(StartUp, HostileSavedSubRecordsStartFromDefaults) {
    // The records go from coarse to fine: sub-records of the wrong type, then containers with
    // unusable entries, then event times near both ends of the 64-bit range with a negative second
    // step.
    const std::string hostile[] = {
        R"({"timeEventManager": "junk", "studyManager": [1], "playersManager": 7, "questionBonusManager": null})",
        R"({"timeEventManager": {"objects": {"a": 1}, "objectsTemp": [null, 3, {"progressTime": 1e300}]},
            "studyManager": {"completed": "yes"}, "playersManager": {"objects": "x"},
            "questionBonusManager": {"groups": [{"id": -1, "o": 1}, {"id": "1", "qi": 9e18}], "quiestionIndex": -4}})",
        R"({"timeEventManager": {"objects": [{"currentTime": 9223372036854775807, "finishTime": -9223372036854775807,
            "parameters": {"actionTime": {"incSecond": -3}}}]}})",
    };
    for (const auto& text : hostile) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the model reads it. Opening it also truncates what the previous round
        // saved.
        std::ofstream(documents / "gameobjects.json") << text;
        GameModel model;
        MenuScreens screens(model);
        boot(model, screens);
        EXPECT_FALSE(model._studyManager.isCompleted()) << text;
        EXPECT_TRUE(model._playersManager.getPlayer()) << text;
        EXPECT_EQ(model._questionBonusManager.group(1)->getQuestionIndex(), 1) << text;
        EXPECT_FALSE(model._questionBonusManager.group(1)->isOpen()) << text;
        EXPECT_GE(model._questionBonusManager.getQuiestionIndex(), 1) << text;
        advance(3000);
        model.onSystemEvent(SystemEvent::applicationSuspend);
        EXPECT_TRUE(readDoc("gameobjects.json").is_object()) << text;
    }
}

} // namespace
