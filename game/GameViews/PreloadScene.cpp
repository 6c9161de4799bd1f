#include "GameViews/PreloadScene.h"

#include "GameModel/Sounds.h"
#include "GameViews/StudyOverlayView.h"
#include "GameViews/TopPanel.h"
#include "GameViews/menu.h"
#include "Utils/Design/designDisplay.h"
#include "Utils/Design/designImage.h"
#include "Utils/analytics.h"
#include "Utils/times.h"

#include <algorithm>

void PreloadScene::onCreate(const CreateEvent&) {
    GameModel* model = designScene::model();
    if (model) model->_studyManager.setOverlayHost(&studyOverlay::host());

    std::weak_ptr<DesignScene> weak = weak_from_this();
    auto self = [weak]() -> PreloadScene* {
        auto s = weak.lock();
        return s ? static_cast<PreloadScene*>(s.get()) : nullptr;
    };
    if (model)
        model->applicationStart([self] {
            if (auto* s = self()) {
                s->startupDone = true;
                s->checkStart();
            }
        });

    // The first drawn frame shows the sky and the logo's first frame where the menu keeps it, so
    // the start-up never opens on black or on an empty sky; once the screen's metrics have settled
    // both are laid out again for the final size and held for a title card's moment.
    showStartFrame();
    designDisplay::applicationStart([self] {
        auto* s = self();
        if (!s || !s->view()) return;
        s->showStartFrame();
        s->holdTimer_ =
            times::newTimer({.delay = titleHoldMs, .onComplete = [self](const times::TimerEvent&) {
                                 auto* s = self();
                                 if (!s) return;
                                 s->holdTimer_ = 0;
                                 s->sceneLoaded = true;
                                 s->checkStart();
                             }});
    });
}

void PreloadScene::showStartFrame() {
    if (background_) background_->removeSelf();
    if (logo_) logo_->removeSelf();
    background_ = designImage::backgrounImage({.group = view(), .image = "background", .k = 1.04});
    const engine::Point at = MenuScene::logoCentre();
    logo_ = designImage::newImage({.group = view(),
                                   .image = designImage::interfacePath("logo-1.png"),
                                   .width = MenuScene::logoButtonW,
                                   .height = MenuScene::logoButtonH,
                                   .x = at.x,
                                   .y = at.y});
    logo_->setName("preload.logo");
}

void PreloadScene::checkStart() {
    if (!startupDone || !sceneLoaded) return;
    startupDone = sceneLoaded = false;
    if (started_) return;
    started_ = true;
    start();
}

void PreloadScene::start() {
    GameModel* model = designScene::model();
    designScene::newTopPanel();
    if (model) model->startGame();
    if (auto* panel = topPanel::get()) panel->updatePanelType({.t = "preload", .callback = {}});
    sounds.playBackgroundMusic();
    analytics::logGameStats({.t = serviceConfigs._anal.types.design,
                             .params = Json{{"eventId", serviceConfigs._anal.app.started}}});

    designScene::SceneCreateParams params{.parentCallback = [](const designScene::ParentEvent&) {},
                                          .parent = weak_from_this()};
    if (model && !model->_studyManager.isCompleted()) {
        const auto step = model->_studyManager.performStudy("started");
        if (step.value) raiseDefaultEconomy(*model, step.params);
        const auto& types = model->_gameSceneModel.gameTypes();
        if (const auto it = types.find("default"); it != types.end())
            model->_gameSceneModel.newGame({.gameType = &it->second});
        openScene({.name = "GameScene", .effect = designScene::Effect::ZoomInOutFade, .params = params});
        return;
    }
    // The menu crossfades in over the same background and logo frame: lent to the stage beneath
    // the scenes for the crossfade (the stage background is not loaded for the menu), they stay put
    // while the menu comes in (its own first logo frame lands on this one), and go with this scene.
    if (background_ && designScene::isAttached()) {
        auto& stage = designScene::boundEngine().stage();
        stage.insert(0, background_);
        if (logo_) stage.insert(1, logo_);
    }
    openScene({.name = "menu", .params = params});
}

PreloadScene::~PreloadScene() {
    times::cancelTimer(holdTimer_);
}

void PreloadScene::onHide(const PhaseEvent& event) {
    if (event.phase != engine::ScenePhase::Did) return;
    if (background_) background_->removeSelf();
    if (logo_) logo_->removeSelf();
}

void PreloadScene::raiseDefaultEconomy(GameModel& model, const Json& step) {
    const auto it = step.find("defaultEconomy");
    if (it == step.end() || !it->is_string()) return;
    const std::string id = it->get<std::string>();
    Economy* economy = model._economyManager.getEconomy(id);
    if (!economy) return;
    for (const auto& [name, starting] : EconomyManager::economyDefaults())
        if (name == id) economy->setValue(std::max(economy->valueCurrent(), starting));
    // Set directly, not spent: the counters follow on their own.
    if (auto* panel = topPanel::get()) panel->updatePanel();
}

DESIGN_SCENE_REGISTER(PreloadScene, "GameViews.PreloadScene");
