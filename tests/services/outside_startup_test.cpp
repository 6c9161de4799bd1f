#include "outside_support.h"

#include "GameModel/GameModel.h"
#include "GameModel/Preferences.h"

using namespace outside_test;

namespace {

// Start-up of the whole game model over this test's own service layers and stand-ins.
class StartUpTest : public OutsideTest {
protected:
    // The base set-up comes first because it makes the scratch folder that documents() points into
    // and sets its own roots. Setting the roots again here swaps only the resources, to the model
    // fixtures.
    void SetUp() override {
        OutsideTest::SetUp();
        filesPath::setRoots({.resources = KESTRELLE_FIXTURES_DIR "/model", .documents = documents()});
    }
    GameModel& makeModel() {
        model = std::make_unique<GameModel>();
        // The model gets plain pointers to layers that the fixture owns, so it must not outlive
        // them. The layers have to be in place before applicationStart uses them.
        model->setServiceLayers({.server = &server,
                                 .purchases = &purchases,
                                 .ads = &ads,
                                 .analytics = &analytics,
                                 .privacy = &privacy,
                                 .gamecenter = &gamecenter});
        return *model;
    }
    void TearDown() override {
        model.reset();
        OutsideTest::TearDown();
    }
    // The preload scene's path: the loading chain, then the start of the game.
    bool startThroughStartGame() {
        makeModel();
        // No virtual time is advanced here, so the callback has to arrive inside applicationStart.
        // When it does not, the test reports the model's own failure text and skips startGame.
        bool ready = false;
        model->applicationStart([&] { ready = true; });
        EXPECT_TRUE(ready) << model->startFailure().value_or("");
        if (ready) model->startGame();
        return ready;
    }
    int64_t balance(const char* id) { return model->_economyManager.getEconomy(id)->valueCurrent(); }
    std::vector<std::string> steps() const { return model->startupSteps(); }

    std::unique_ptr<GameModel> model;
};

const std::vector<std::string> loadingSteps = {"cloud",       "preferences", "locales",  "sounds", "economy",
                                               "gameobjects", "dataobjects", "question", "days",   "bonus",
                                               "online",      "players",     "study"};

TEST_F(StartUpTest, StepsRunInTheirOrderAndWaitForEachService) {
    auto& s = makeServices();
    // The three services are held before the model starts; otherwise the chain would run through
    // in one go and show no waiting points.
    s.cloud.latency().setHeld();
    s.consent.latency().setHeld();
    s.store.productLatency().setHeld();
    makeModel();
    bool ready = false;
    model->applicationStart([&] { ready = true; });
    EXPECT_TRUE(steps().empty()) << "nothing loads before the cloud answers";

    s.cloud.latency().setNow();
    s.cloud.latency().releaseHeld();
    EXPECT_EQ(steps(), loadingSteps) << "then everything up to the consent question";
    EXPECT_FALSE(ready);

    s.consent.latency().releaseHeld();
    auto expected = loadingSteps;
    // The callback comes fourth, before the ads, so a slow store can delay the ads but not the
    // game.
    for (const char* step : {"privacy", "analytics", "purchases", "callback"})
        expected.push_back(step);
    EXPECT_EQ(steps(), expected);
    EXPECT_TRUE(ready) << "the caller does not wait for the store";
    EXPECT_FALSE(s.mediation.started());

    s.store.productLatency().releaseHeld();
    expected.push_back("ads");
    EXPECT_EQ(steps(), expected) << "ads start once the store has its products";
    EXPECT_TRUE(s.mediation.started());
}

TEST_F(StartUpTest, FirstStartWithEmptyDocumentsHeadless) {
    useBuild({.store = "google", .environment = "simulator", .platform = "android"});
    makeServices();
    ASSERT_TRUE(startThroughStartGame());
    EXPECT_TRUE(model->isStarted());
    EXPECT_EQ(model->_questionManager.getQuiestionIndex(), 1);
    EXPECT_TRUE(ads.adTypes.count("rewardedVideo")) << "the simulated store starts the ads at once";
    EXPECT_EQ(analytics._analyticsTable.size(), 3u) << "every service consents in the simulator";

    const auto saved = model->saveGame();
    EXPECT_TRUE(saved.sentToCloud);
    // The bundle holds one entry per saved file; the two checks below confirm that such files also
    // reach the documents folder.
    EXPECT_EQ(saved.bundle.size(), 5u);
    EXPECT_TRUE(filesFile::fileExists({.fileName = "gameobjects.json"}));
    EXPECT_TRUE(filesFile::fileExists({.fileName = "economyobjects.json"}));
    EXPECT_FALSE(std::filesystem::exists(root / "cloud")) << "no cloud on this build";
}

TEST_F(StartUpTest, NewDeviceRestoresFromTheCloudFolder) {
    // Only the cloud folder is filled and documents stays empty, which is what makes this start
    // look like a new device.
    std::filesystem::copy(KESTRELLE_FIXTURES_DIR "/services/cloud_restore", root / "cloud",
                          std::filesystem::copy_options::recursive);
    makeServices();
    ASSERT_TRUE(startThroughStartGame());
    // The document's records replace the missing local files...
    EXPECT_EQ(model->_questionManager.getQuiestionIndex(), 5);
    EXPECT_EQ(purchases._purchasesTable, (Json{{"iap.hints_10", {{"quantity", 2}}}}));
    EXPECT_FALSE(preferences.soundOn());
    // ...and the key-value store raises what is lower: coins 250 -> 300, keys 1 -> 9, loupes stay 4.
    EXPECT_EQ(balance("coin"), 300);
    EXPECT_EQ(balance("loupe"), 4);
    EXPECT_EQ(balance("key"), 9);

    // The first save uploads and is confirmed; the next start keeps the local files.
    model->onSystemEvent(SystemEvent::applicationSuspend);
    EXPECT_EQ(services->preferenceStore.get("app", "serverSaved"), Json(0));
    const Json document = Json::parse(*services->cloud.documentText("player_save"));
    EXPECT_EQ(document.size(), 5u);
    // The uploaded copy is compared with the local file, so both must come from the same save.
    EXPECT_EQ(document["economyobjects.json"], filesData::loadData({.fileName = "economyobjects.json"}));
    EXPECT_EQ(services->cloud.kvValues()["coin"], 300);
}

TEST_F(StartUpTest, ConsentErrorStartsOnlyAttribution) {
    auto& s = makeServices();
    s.consent.setError(true);
    makeModel();
    bool ready = false;
    model->applicationStart([&] { ready = true; });
    ASSERT_TRUE(ready);
    EXPECT_EQ(analytics._analyticsTable, (Json{{"attribution", Json::object()}}));
    EXPECT_EQ(s.analytics.attribution.consent(), false);
    EXPECT_EQ(s.mediation.consent(), false) << "the ads are told there is no consent either";
}

} // namespace
