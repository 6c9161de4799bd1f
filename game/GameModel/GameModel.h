// GameModel.h — the game's facade: the registry of managers and the game scene model, the
// start-up chain, the start of the game, the save, and the one path by which screens change
// balances and by which service results (time events, purchases, a change of language) reach the
// scene in front.
//
// The model knows no screen: it reaches them through ModelScreens, which the UI layer implements
// (tests use a recorder). One GameModel is made by the entry and handed to whoever needs it.
#pragma once

#include "BusinessLayer/Managers/EconomyManager.h"
#include "BusinessLayer/Managers/ObjectManager.h"
#include "BusinessLayer/Managers/PlayersManager.h"
#include "BusinessLayer/Managers/PresentManager.h"
#include "BusinessLayer/Managers/QuestionBonusManager.h"
#include "BusinessLayer/Managers/QuestionDayManager.h"
#include "BusinessLayer/Managers/QuestionManager.h"
#include "BusinessLayer/Managers/QuestionOnlineManager.h"
#include "BusinessLayer/Managers/StudyManager.h"
#include "BusinessLayer/Managers/TimeEventManager.h"
#include "GameModel/OutsideServices.h"
#include "GameModel/Purchases.h"
#include "GameModel/ServiceConfigs.h"
#include "GameViews/GameSceneModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct PerformEconomyArgs {
    EconomyPrice price;
    std::optional<std::string> type; // "checkCanSpend" only tests
    // A payment the player cannot get back by playing (a watched video, an exchange in the shop):
    // the game is saved at once when it succeeds, so a kill cannot lose it.
    bool saveGame = false;
};

// Model events, handed to the front scene's modelCallback.
namespace modelEvents {
struct LocalesChanged {};
struct MotionChanged {}; // the reduced-motion setting was switched
struct TimeEventMessage {
    std::shared_ptr<TimeEvent> timeEvent;
    TimeEventReport options;
};
struct ProductsLoaded {
    const std::vector<IapEntry>* productsLoaded = nullptr; // the catalogue with the store's prices
};
struct PurchaseCompleted {
    IapEntry purchaseCompleted;
};
} // namespace modelEvents
using ModelEvent =
    std::variant<modelEvents::LocalesChanged, modelEvents::MotionChanged, modelEvents::TimeEventMessage,
                 modelEvents::ProductsLoaded, modelEvents::PurchaseCompleted>;

// The screens as the model sees them.
class ModelScreens {
public:
    virtual ~ModelScreens() = default;
    // The front scene: the open modal overlay, else the current scene.
    virtual void modelCallback(const ModelEvent& event) = 0;
    // The top panel refreshes its counters; nothing when there is no panel yet.
    virtual void updatePanel() = 0;
};

enum class SystemEvent { applicationStart, applicationResume, applicationSuspend, applicationExit };

struct SaveGameResult {
    std::vector<SaveRecord> bundle; // the records collected, in bundle order
    bool sentToCloud = false;       // only when all five were present
};

class GameModel {
public:
    GameModel();
    ~GameModel();
    GameModel(const GameModel&) = delete;
    GameModel& operator=(const GameModel&) = delete;

    // The registry. A manager with typed live state also registers with _objectManager as a
    // saved-record owner (see the constructor), so saveGame writes its sub-record.
    ObjectManager _objectManager;
    EconomyManager _economyManager;
    QuestionManager _questionManager;
    QuestionDayManager _questionDayManager;
    QuestionOnlineManager _questionOnlineManager{_questionManager};
    TimeEventManager _timeEventManager;
    QuestionBonusManager _questionBonusManager;
    PresentManager _presentManager{_timeEventManager, _questionDayManager};
    StudyManager _studyManager{_timeEventManager};
    PlayersManager _playersManager;
    GameSceneModel _gameSceneModel;

    void setScreens(ModelScreens* screens) { screens_ = screens; }
    // The outside-service layers start-up and saving use: the game's own tables, unless a test
    // hands its own.
    void setServiceLayers(const OutsideServices::Layers& layers) { services_ = layers; }
    // The steps of applicationStart in the order they ran ("cloud", "preferences", …, "ads").
    const std::vector<std::string>& startupSteps() const { return startupSteps_; }

    // The loading chain; `callback` runs once loading is done. When the level data is missing or
    // broken the chain stops with one printed line, the callback does not run and startFailure()
    // says why.
    void applicationStart(std::function<void()> callback);
    const std::optional<std::string>& startFailure() const { return startFailure_; }
    bool isLoaded() const { return loaded_; }

    // Every manager merges its saved sub-record into fresh objects; from then on a suspend saves.
    void startGame();
    bool isStarted() const { return started_; }

    // Writes "gameobjects.json" and "economyobjects.json" together (a kill at any moment keeps both
    // old or both new, so a finished picture never stays without its coins) and hands the save
    // bundle to the cloud.
    SaveGameResult saveGame();

    EconomyResult performEconomy(const PerformEconomyArgs& args);
    void performLocalesChange();
    void performTimeEventListener(const TimeEventReport& report);
    void performPurchases(const PurchasesNotice& notice);

    int openBonusIndex() const { return 30; }
    bool isOpenBonusIndex() const;

    // The engine's system events; a suspend saves once the game has started.
    void onSystemEvent(SystemEvent event);

    // The model's fields of the driver's state: balances {"coin", "loupe", "key"}, indices
    // {"default", "days", "bonus", "online"} (each manager's quiestionIndex), study {"completed"}
    // and play (the game scene model's picture in play, or null).
    Json modelState() const;

private:
    // applicationStart, step by step; the service steps are filled by their layers.
    void startCloud(std::function<void(const Json& serverData)> next);
    void startPreferencesTextsSounds(const Json& serverObjects);
    bool loadSavedAndLevelData(const Json& serverObjects);
    void startPrivacy(std::function<void()> next);
    void startAnalytics(const Json& serverObjects);
    void startPurchases(const Json& serverObjects);

    // saveGame's records of the service layers; nothing until they exist.
    std::optional<SaveRecord> preferencesSaveRecord();
    std::optional<SaveRecord> analyticsSaveRecord();
    std::optional<SaveRecord> purchasesSaveRecord();
    void sendToCloud(const std::vector<SaveRecord>& bundle);
    std::optional<int64_t> localSaveStamp();

    void frontScene(const ModelEvent& event);
    void noteStep(std::string step) { startupSteps_.push_back(std::move(step)); }

    ModelScreens* screens_ = nullptr;
    OutsideServices::Layers services_ = OutsideServices::globalLayers();
    std::vector<std::string> startupSteps_;
    Json serverObjects_ = Json::object();
    std::optional<std::string> startFailure_;
    bool cloudAnswered_ = false;
    bool loaded_ = false;
    bool started_ = false;
};
