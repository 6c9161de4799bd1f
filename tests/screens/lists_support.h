// lists_support.h — the whole game in-process for the list and shop screens: a headless engine
// on virtual time, the outside-service stand-ins, the game model loaded from the generated
// resources and started, the toolkit attached with its top panel, and the services' stage
// messages on the real stage. Tests open a screen, tap named objects as a finger would and take
// screenshots into the test-output folder.
#pragma once

#include "fresh_folder.h"

#include "GameModel/Ads.h"
#include "GameModel/GameModel.h"
#include "GameModel/OutsideServices.h"
#include "GameViews/StageMessagesView.h"
#include "GameViews/TopPanel.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/times.h"

#include "engine/engine.h"
#include "engine/scenegraph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lists_test {

namespace fs = std::filesystem;

// An empty scene the fixture leaves for at the end, so the screens under test are destroyed while
// the toolkit is still attached, as they are in the running game.
class BlankScene final : public DesignScene {
public:
    void onCreate(const CreateEvent&) override {}
};
inline const bool blankRegistered [[maybe_unused]] = designScene::registerSceneFactory(
    "GameViews.ListsTestBlank", [] { return std::make_shared<BlankScene>(); });

// Noon on 10 March 2026, local time: far from midnight, so "today" and "tomorrow" are clear.
inline int64_t noonEpoch() {
    return times::osTime(times::DateRecord{.year = 2026, .month = 3, .day = 10, .hour = 12});
}

class GameFixture : public ::testing::Test {
protected:
    // The build the game runs as; a device build talks to the store and ad stand-ins for real.
    virtual std::string environmentName() const { return EnvironmentDescriptor::device; }
    // Runs once the stand-ins exist, before the model's start-up talks to them.
    virtual void beforeStart() {}

    void SetUp() override {
        documents = testfolders::freshDocuments("screens-lists");

        app = std::make_unique<engine::App>(engine::AppConfig{
            .options = {.headless = true, .documents = documents.string(), .time = noonEpoch()},
            .resourceRoot = KESTRELLE_RESOURCES_DIR});
        ASSERT_TRUE(app->open()) << app->error();
        eng = std::make_unique<engine::Engine>(*app);
        times::bind(app->clock(), app->timers());
        utils::clearPrintedLines();
        utils::boot({.platform = PlatformDescriptor::android,
                     .targetAppStore = TargetAppStoreDescriptor::google,
                     .environment = environmentName(),
                     .randomSeed = 7});
        filesPath::setRoots({.resources = KESTRELLE_RESOURCES_DIR, .documents = documents.string()});
        serviceConfigs.initConfigs();
        // The store writes its prices into the catalogue; every test starts from the shipped one.
        static const std::vector<IapEntry> shippedCatalogue = serviceConfigs._iaps;
        serviceConfigs._iaps = shippedCatalogue;
        outside = std::make_unique<OutsideServices>(OutsideServicesOptions{.documents = documents.string()});
        outside->attach(OutsideServices::globalLayers());
        outside->registerSteering(standins::steering());
        standins::recordingStage() = standins::RecordingStage();
        stageView = std::make_unique<StageMessagesView>(*eng);
        stageView->install();

        // The service layers are the game's own tables, which outlive a test: each starts afresh.
        purchases._productsLoaded = false;
        purchases._purchaseCallback = nullptr;
        purchases._loadProductsTimer.reset();
        ads.adTypes.clear();
        ads._services.clear();
        ads._adCallback = nullptr;
        beforeStart();
        model = std::make_unique<GameModel>();
        designScene::attach(*eng, model.get());
        designDisplay::updateSizes();
        bool loaded = false;
        model->applicationStart([&] { loaded = true; });
        for (int i = 0; i < 100 && !loaded; ++i)
            app->advance(100);
        ASSERT_TRUE(loaded) << "the model did not load";
        designScene::addBackgroundStage();
        designScene::newTopPanel();
        model->startGame();
        app->advance(600);
    }

    void TearDown() override {
        if (eng && designScene::isAttached()) {
            eng->scenes().hideOverlay();
            designScene::gotoScene({.name = "ListsTestBlank"});
            app->advance(500);
        }
        stageView.reset();
        designScene::detach();
        model.reset();
        outside.reset();
        if (eng) eng->stage().removeAll();
        eng.reset();
        app.reset();
        times::unbind();
        standins::recordingStage() = standins::RecordingStage();
    }

    // Opens a scene as the menu does, after a new game of `gameType`, and lets its transition end.
    void open(const std::string& scene, const std::string& gameType) {
        if (currentScene() == scene) { // a fresh visit builds the scene anew
            designScene::gotoScene({.name = "ListsTestBlank"});
            app->advance(500);
        }
        model->_gameSceneModel.newGame({.gameType = model->_gameSceneModel.gameTypeByName(gameType)});
        ASSERT_TRUE(designScene::gotoScene({.name = scene, .effect = designScene::Effect::ZoomInOutFade}));
        app->advance(1000);
    }
    std::string currentScene() const {
        return designScene::withoutPrefix(designScene::getSceneName("current").value_or(""));
    }
    std::string overlay() const {
        if (!designScene::isSceneHasOverlay()) return "";
        return designScene::withoutPrefix(designScene::getSceneName("overlay").value_or(""));
    }
    template <class T> std::shared_ptr<T> scene(const char* which = "current") const {
        return std::dynamic_pointer_cast<T>(designScene::getSceneReference(std::string(which)));
    }

    std::optional<engine::NamedObject> find(const std::string& name) {
        for (const auto& o : eng->graph().find(name))
            if (o.visible) return o;
        return std::nullopt;
    }
    void touch(engine::InputPhase phase, float x, float y) {
        app->postInput(engine::InputEvent::touch(phase, 1, x, y));
        app->advance(1000.0 / 60);
    }
    void tap(float x, float y) {
        touch(engine::InputPhase::Began, x, y);
        app->advance(50);
        touch(engine::InputPhase::Ended, x, y);
    }
    // Taps the centre of the first visible object of that name; false when there is none.
    bool tapOn(const std::string& name, double settleMs = 700) {
        const auto o = find(name);
        if (!o) return false;
        tap(o->x, o->y);
        app->advance(settleMs);
        return true;
    }
    // A finger that moves `dy` from the centre of `name` in steps and lifts there.
    bool dragOn(const std::string& name, double dy) {
        const auto o = find(name);
        if (!o) return false;
        touch(engine::InputPhase::Began, o->x, o->y);
        for (int i = 1; i <= 6; ++i)
            touch(engine::InputPhase::Moved, o->x, static_cast<float>(o->y + dy * i / 6));
        touch(engine::InputPhase::Ended, o->x, static_cast<float>(o->y + dy));
        app->advance(700);
        return true;
    }

    int64_t balance(const std::string& id) const {
        const Economy* e = model->_economyManager.getEconomy(id);
        return e ? e->valueCurrent() : -1;
    }
    void setBalance(const std::string& id, int64_t v) {
        model->_economyManager.getEconomy(id)->setValue(v);
        if (auto* panel = topPanel::get()) panel->updatePanel();
    }
    nlohmann::json steer(const std::string& service, const standins::Args& args) {
        return standins::steering().steer(service, args);
    }

    void screenshot(const std::string& file) {
        fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "screens");
        const auto r = app->screenshot((fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "screens" / file).string());
        EXPECT_TRUE(r.ok) << r.error;
    }

    fs::path documents;
    std::unique_ptr<engine::App> app;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<OutsideServices> outside;
    std::unique_ptr<StageMessagesView> stageView;
    std::unique_ptr<GameModel> model;
};

} // namespace lists_test
