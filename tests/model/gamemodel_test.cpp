/*
 * Runs the whole game model from loading to saving and checks balances, progress, written
 * documents and the events that reach the screens. The fixture holds a model and a recording
 * screen, and boot() loads, starts the game and attaches the screen in that order. Tests then act
 * through calls such as performEconomy, performPurchases and onSystemEvent and read the result
 * from the managers, the documents or the recorded events. Two tests build further models over the
 * same documents to play the next launch, so what those models show has come from disk.
 */
#include "business_support.h"

#include "GameModel/GameModel.h"

#include "engine/files.h"

using namespace modeltest;

namespace {

// Stands in for the real screens. Events are kept in the order they arrive, and panel refreshes
// are only counted, so a test can tell a missing refresh from a superfluous one.
class RecordingScreens final : public ModelScreens {
public:
    void modelCallback(const ModelEvent& event) override { received.push_back(event); }
    void updatePanel() override { ++panelUpdates; }
    std::vector<ModelEvent> received;
    int panelUpdates = 0;
};

class GameModelTest : public ModelTest {
protected:
    // Start-up as the preload scene runs it: the loading chain, then the start of the game.
    void boot() {
        // The flag is a local captured by reference and checked right after the call, so loading
        // has to finish before applicationStart returns. A failed assertion ends boot() but not
        // the test that called it.
        bool ready = false;
        model.applicationStart([&] { ready = true; });
        ASSERT_TRUE(ready) << model.startFailure().value_or("");
        model.startGame();
        model.setScreens(&screens);
    }
    // The id has to name an existing balance, because the result is used without a check.
    int64_t balance(const char* id) { return model._economyManager.getEconomy(id)->valueCurrent(); }

    GameModel model;
    RecordingScreens screens;
};

} // namespace

TEST_F(GameModelTest, StartUpLoadsEverythingAndStartsEveryManager) {
    // The saved record brings progress: index 3 for the main pictures and day 2 opened. The key is
    // spelled quiestionIndex in the stored document, and renaming it would lose the progress of
    // existing saves.
    writeDoc("gameobjects.json", R"({"questionManager": {"quiestionIndex": 3, "objects": [{"id": "1"}]},
                                     "questionDayManager": {"objects": [{"id": "2", "o": true}]}})");
    boot();
    EXPECT_TRUE(model.isLoaded());
    // The record lists one main picture and still the count is 8, so the pictures do not come from
    // the record.
    EXPECT_EQ(model._questionManager.count(), 8u);
    EXPECT_EQ(model._questionManager.getQuiestionIndex(), 3);
    EXPECT_TRUE(model._questionDayManager.day(2)->isOpen());
    EXPECT_EQ(model._questionOnlineManager.count(), 10u); // two duel pictures and the eight main ones
    EXPECT_EQ(balance("coin"), 10);
    ASSERT_TRUE(model._gameSceneModel.gameTypeByName("default"));
    // Compares addresses: the game type has to refer to this model's own manager, not to a copy of
    // it.
    EXPECT_EQ(model._gameSceneModel.gameTypeByName("online")->manager, &model._questionOnlineManager);

    // The fixture's picture 3 with its zones, through the game scene model.
    model._gameSceneModel.newGame({.gameType = model._gameSceneModel.gameTypeByName("default")});
    const auto s = model._gameSceneModel.startQuestion();
    ASSERT_TRUE(s.gameQuestion);
    EXPECT_EQ(s.gameQuestion->question()->id(), "3");
    EXPECT_EQ(s.questionIndex, 3);
    EXPECT_EQ(s.gameQuestion->questionZones().size(), 6u);
    EXPECT_EQ(s.gameQuestion->questionImageFile(true), "GameResources/images/3_a.jpg");
}

TEST_F(GameModelTest, BrokenLevelDataStopsTheStartWithOneClearLine) {
    useResources(docs); // a documents folder holds no GameResources
    bool ready = false;
    // On failure the callback stays uncalled. The reason is kept in startFailure(), the same text
    // is printed, and it names the file that could not be read.
    model.applicationStart([&] { ready = true; });
    EXPECT_FALSE(ready);
    ASSERT_TRUE(model.startFailure());
    EXPECT_TRUE(printed(*model.startFailure()));
    EXPECT_NE(model.startFailure()->find("dataobjects.json"), std::string::npos);

    // A screen that starts the game anyway finds no pictures rather than a crash.
    model.startGame();
    model._gameSceneModel.newGame({.gameType = model._gameSceneModel.gameTypeByName("online")});
    EXPECT_FALSE(model._gameSceneModel.startQuestion().gameQuestion);
}

TEST_F(GameModelTest, SaveGameWritesTheGameAndTheBalancesAndKeepsProgress) {
    boot();
    model._questionManager.setQuestionIndex(5);
    // Prices are signed changes to the balances: 6 adds coins and a negative number spends them.
    // Coins start at 10, so the second model below has to read back 16.
    model.performEconomy({.price = {{"coin", 6}}});
    const auto saved = model.saveGame();
    // The first two entries have a fixed order, the game record before the balances, and the
    // checks below rely on it.
    ASSERT_GE(saved.bundle.size(), 2u);
    EXPECT_EQ(saved.bundle[0].fileName, "gameobjects.json");
    EXPECT_EQ(saved.bundle[1].fileName, "economyobjects.json");
    // Preferences, analytics and purchases records are not all there yet: nothing goes to the cloud.
    EXPECT_EQ(saved.sentToCloud, saved.bundle.size() == 5);
    EXPECT_EQ((*readDocJson("gameobjects.json"))["questionManager"]["quiestionIndex"], 5);

    // A second model over the same documents shares no memory with the first, so index 5 and 16
    // coins can only come from the save.
    GameModel again;
    bool ready = false;
    again.applicationStart([&] { ready = true; });
    ASSERT_TRUE(ready);
    again.startGame();
    EXPECT_EQ(again._questionManager.getQuiestionIndex(), 5);
    EXPECT_EQ(again._economyManager.getEconomy("coin")->valueCurrent(), 16);
}

// A kill in the middle of a save leaves the game record and the balances from the same save: the
// next start completes a save that was committed and drops one that was not.
TEST_F(GameModelTest, TheGameAndTheBalancesAreSavedTogetherWhereverAKillCutsIn) {
    boot();
    // This uninterrupted save gives both rounds an old state to return to: index 5 with 10 coins.
    model._questionManager.setQuestionIndex(5);
    model.saveGame();
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "killed after the commit" : "killed before the commit");
        GameModel game;
        bool ready = false;
        game.applicationStart([&] { ready = true; });
        ASSERT_TRUE(ready);
        game.startGame();
        // Both values are read afresh in each round. The first round moves from 5 and 10 to 6 and
        // 16 in memory, but the save is dropped and the next start sees 5 and 10 again. The second
        // round makes the same move, and this time 6 and 16 survive.
        const int index = game._questionManager.getQuiestionIndex();
        const int64_t coins = game._economyManager.getEconomy("coin")->valueCurrent();
        // A picture completed and paid, then the kill during the save.
        game._questionManager.setQuestionIndex(index + 1);
        game.performEconomy({.price = {{"coin", 6}}});
        // Armed after the balances have changed and directly before saveGame(), so that this save
        // is the one cut off.
        engine::files::testing::stopNextGroupAfterJournal(committed);
        game.saveGame();

        GameModel next;
        // There is no explicit recovery call here: the normal start has to finish or drop the
        // interrupted save itself.
        next.applicationStart([] {});
        next.startGame();
        EXPECT_EQ(next._questionManager.getQuiestionIndex(), committed ? index + 1 : index);
        EXPECT_EQ(next._economyManager.getEconomy("coin")->valueCurrent(), committed ? coins + 6 : coins);
    }
}

TEST_F(GameModelTest, SuspendSavesOnlyOnceTheGameHasStarted) {
    bool ready = false;
    model.applicationStart([&] { ready = true; });
    // The data is loaded but startGame() has not run, so this suspend must write nothing.
    model.onSystemEvent(SystemEvent::applicationSuspend);
    EXPECT_FALSE(readDoc("gameobjects.json"));
    model.startGame();
    // Resuming does not save either, which leaves the suspend after it as the only source of the
    // files found at the end.
    model.onSystemEvent(SystemEvent::applicationResume);
    EXPECT_FALSE(readDoc("gameobjects.json"));
    model.onSystemEvent(SystemEvent::applicationSuspend);
    EXPECT_TRUE(readDoc("gameobjects.json"));
    EXPECT_TRUE(readDoc("economyobjects.json"));
}

TEST_F(GameModelTest, PerformEconomyRefreshesThePanelOnlyWhenBalancesChange) {
    boot();
    // With this type the call only answers whether the price can be paid and leaves balances and
    // panel alone. Spending all 6 loupes is allowed and 7 is not, so a balance may reach zero but
    // not go below it.
    const auto check = model.performEconomy({.price = {{"loupe", -6}}, .type = "checkCanSpend"});
    EXPECT_TRUE(check.result);
    EXPECT_EQ(balance("loupe"), 6);
    EXPECT_FALSE(model.performEconomy({.price = {{"loupe", -7}}, .type = "checkCanSpend"}).result);
    EXPECT_EQ(screens.panelUpdates, 0);

    const auto spent = model.performEconomy({.price = {{"loupe", -6}}});
    EXPECT_TRUE(spent.result);
    EXPECT_EQ(balance("loupe"), 0);
    EXPECT_EQ(screens.panelUpdates, 1);

    // A price is applied as a whole or not at all. The loupe balance is 0 and cannot cover 1, so
    // the 5 coins are not added either, and key names the balance that was short.
    const auto failed = model.performEconomy({.price = {{"loupe", -1}, {"coin", 5}}});
    EXPECT_FALSE(failed.result);
    EXPECT_EQ(failed.key, "loupe");
    EXPECT_EQ(balance("coin"), 10);
    EXPECT_EQ(screens.panelUpdates, 1);
}

TEST_F(GameModelTest, CompletedPurchasesGrantTheirPackAndTellTheFrontScene) {
    boot();
    const IapEntry* hints = serviceConfigs.iap("hints_100");
    ASSERT_TRUE(hints);
    // The grant needs both the activate flag and a catalogue entry. The calls further down leave
    // out one of them at a time, then the purchase data as a whole.
    model.performPurchases(
        {.t = "purchaseCompleted",
         .purchaseData = TransactionResult{.purchaseIap = hints, .activate = true, .firstPurchase = true}});
    // The player starts with 6 loupes and the pack adds 100.
    EXPECT_EQ(balance("loupe"), 106);
    EXPECT_EQ(screens.panelUpdates, 1);
    ASSERT_EQ(screens.received.size(), 1u);
    // The pointer form gives null for another kind of event, so the assertion below can report it
    // without an exception.
    const auto* done = std::get_if<modelEvents::PurchaseCompleted>(&screens.received[0]);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->purchaseCompleted.key, "hints_100");

    // Not counted, or no catalogue entry: no balance changes and no scene hears of it.
    model.performPurchases(
        {.t = "purchaseCompleted", .purchaseData = TransactionResult{.purchaseIap = hints}});
    model.performPurchases({.t = "purchaseCompleted", .purchaseData = TransactionResult{.activate = true}});
    model.performPurchases({.t = "purchaseCompleted"});
    EXPECT_EQ(balance("loupe"), 106);
    EXPECT_EQ(screens.received.size(), 1u);

    model.performPurchases({.t = "productsLoaded"});
    ASSERT_EQ(screens.received.size(), 2u);
    EXPECT_EQ(std::get<modelEvents::ProductsLoaded>(screens.received[1]).productsLoaded, purchases._iaps);
}

TEST_F(GameModelTest, TimeEventsAndLanguageChangesReachTheFrontScene) {
    boot();
    // An unfinished time event prints no line but is still passed on to the screen. That makes it
    // event 0, the finished one event 1 and the language change event 2.
    model.performTimeEventListener({.event = nullptr, .isFinished = false, .actionTimeCount = 0});
    EXPECT_FALSE(printed("do actionTimeCount 0 times"));
    model.performTimeEventListener({.event = nullptr, .isFinished = true, .actionTimeCount = 3});
    EXPECT_TRUE(printed("do actionTimeCount 3 times"));
    model.performLocalesChange();
    ASSERT_EQ(screens.received.size(), 3u);
    EXPECT_TRUE(std::get<modelEvents::TimeEventMessage>(screens.received[1]).options.isFinished);
    EXPECT_TRUE(std::holds_alternative<modelEvents::LocalesChanged>(screens.received[2]));
}

TEST_F(GameModelTest, BonusPicturesOpenAtMainPictureThirtyOrInDebugModes) {
    boot();
    EXPECT_EQ(model.openBonusIndex(), 30);
    // One below the threshold, so each debug flag has to open the bonus pictures by itself.
    model._questionManager.setQuestionIndex(29);
    EXPECT_FALSE(model.isOpenBonusIndex());
    DebugVideo = true;
    EXPECT_TRUE(model.isOpenBonusIndex());
    DebugVideo = false;
    DebugMode = true;
    EXPECT_TRUE(model.isOpenBonusIndex());
    // The flags are globals shared with other tests. They go back to false so that the check at
    // index 30 passes because of the index, and so that later tests are not affected.
    DebugMode = false;
    model._questionManager.setQuestionIndex(30);
    EXPECT_TRUE(model.isOpenBonusIndex());
}

TEST_F(GameModelTest, ModelStateShowsBalancesIndicesAndWhoFoundWhat) {
    boot();
    auto& scene = model._gameSceneModel;
    EXPECT_TRUE(model.modelState()["play"].is_null());
    scene.newGame({.gameType = scene.gameTypeByName("online")});
    const auto s = scene.startQuestion();
    ASSERT_EQ(s.players.size(), 2u);
    // Player 1 of a duel is the bot. It finds the zone with id 2, which is entry 1 of the zones
    // list below, since ids count from one and the list from zero.
    scene.performAnswer({.isRight = true, .player = s.players[1], .target = AnswerTarget{.id = 2}});
    scene.performAnswer({.isRight = false, .player = s.players[0]});
    // Spends both keys, so the state has to show 0 for them next to the untouched 10 coins and 6
    // loupes.
    model.performEconomy({.price = {{"key", -2}}});

    const Json state = model.modelState();
    EXPECT_EQ(state["balances"], (Json{{"coin", 10}, {"loupe", 6}, {"key", 0}}));
    EXPECT_EQ(state["indices"]["online"], 2); // the duel has moved on to its next picture
    EXPECT_EQ(state["indices"]["default"], 1);
    EXPECT_FALSE(state["study"]["completed"]);
    const Json& play = state["play"];
    EXPECT_EQ(play["gameType"], "online");
    EXPECT_EQ(play["questionId"], "101");
    EXPECT_EQ(play["errors"], 1);
    EXPECT_EQ(play["rights"], 1);
    EXPECT_FALSE(play["completed"]);
    ASSERT_EQ(play["zones"].size(), 6u);
    EXPECT_EQ(play["zones"][1]["by"], "bot");
    EXPECT_TRUE(play["zones"][1]["found"]);
    EXPECT_TRUE(play["zones"][0]["by"].is_null());
}
