#include "GameModel/GameModel.h"

#include "GameModel/GameServices.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/Sounds.h"
#include "Utils/Utils.h"

GameModel::GameModel() {
    // Managers with typed live state write their sub-records back before every save.
    _objectManager.addSavedRecordOwner(&_questionManager);
    _objectManager.addSavedRecordOwner(&_questionDayManager);
    _objectManager.addSavedRecordOwner(&_questionOnlineManager);
    _objectManager.addSavedRecordOwner(&_timeEventManager);
    _objectManager.addSavedRecordOwner(&_questionBonusManager);
    _objectManager.addSavedRecordOwner(&_studyManager);
    _objectManager.addSavedRecordOwner(&_playersManager);

    // The progression managers reach texts, the country and the game services through these.
    const auto text = [](const std::string& key) { return locales.text(key); };
    _presentManager.setTextSource(text);
    _studyManager.setTextSource(text);
    _playersManager.setServices(
        {.playerName = []() -> std::optional<std::string> { return gamecenter.playerName(); },
         .loadPlayerPhoto =
             [](double width, std::function<void(std::optional<std::string>)> answer) {
                 gamecenter.doLoadPlayerPhoto(
                     {.width = width, .callback = [answer](const standins::PlayerPhoto& photo) {
                          answer(photo.path.empty() ? std::nullopt : std::optional<std::string>(photo.path));
                      }});
             },
         .countryId = [] { return locales.getCountryId(); }});
    _timeEventManager.setListener([this](const TimeEventReport& r) {
        performTimeEventListener(
            {.event = r.event, .isFinished = r.isFinished, .actionTimeCount = r.actionTimeCount});
    });
    locales.setOnLocalesChanged([this] { performLocalesChange(); });
}

// The global texts must not call back into a model that is gone.
GameModel::~GameModel() { locales.setOnLocalesChanged(nullptr); }

// ---- applicationStart -----------------------------------------------------------------------

void GameModel::applicationStart(std::function<void()> callback) {
    startFailure_.reset();
    cloudAnswered_ = false;
    startCloud([this, callback = std::move(callback)](const Json& serverData) {
        // The cloud answers once; a late second answer must not load everything again.
        if (cloudAnswered_) return;
        cloudAnswered_ = true;
        serverObjects_ = serverData.is_object() ? serverData : Json::object();

        startPreferencesTextsSounds(serverObjects_);
        if (!loadSavedAndLevelData(serverObjects_)) return;

        startPrivacy([this, callback] {
            startAnalytics(serverObjects_);
            startPurchases(serverObjects_);
            loaded_ = true;
            if (callback) callback();
        });
    });
}

// Step 1: the cloud answer, at once while cloud storage is off.
void GameModel::startCloud(std::function<void(const Json& serverData)> next) { next(Json::object()); }

// Steps 2 to 4: preferences, texts and sounds.
void GameModel::startPreferencesTextsSounds(const Json& serverObjects) {
    preferences.initPreferences({.serverObjects = &serverObjects});
    locales.loadLocales();
    sounds.initSounds();
}

// Steps 5 to 8: balances, the saved game record, the level data and every manager's base data.
bool GameModel::loadSavedAndLevelData(const Json& serverObjects) {
    _economyManager.loadEconomyObjects({.serverObjects = &serverObjects});
    _objectManager.loadGameObjects({.serverObjects = &serverObjects});
    const auto level = _objectManager.loadDataObjects();
    if (level.error) {
        startFailure_ = "cannot start: " + *level.error;
        utils::printLine(*startFailure_);
        return false;
    }
    // In this order: question, daily, bonus, duel, players, study.
    _questionManager.loadBaseData(level.data);
    _questionDayManager.loadBaseData(level.data);
    _questionBonusManager.loadBaseData(level.data);
    _questionOnlineManager.loadBaseData(level.data);
    _playersManager.loadBaseData(level.data);
    _studyManager.loadBaseData(level.data);
    return true;
}

// Step 9: the consent answer, at once when no consent ruleset is configured.
void GameModel::startPrivacy(std::function<void()> next) { next(); }

// Step 10.
void GameModel::startAnalytics(const Json&) {}

// Step 11: purchases; advertising starts once the store reports its start-up.
void GameModel::startPurchases(const Json&) {}

// ---- startGame and saveGame -----------------------------------------------------------------

void GameModel::startGame() {
    if (started_) return;
    _gameSceneModel.loadModel({.default_ = &_questionManager,
                               .days = &_questionDayManager,
                               .bonus = &_questionBonusManager,
                               .online = &_questionOnlineManager});
    _gameSceneModel.setPlayerSource({.getPlayer = [this] { return _playersManager.getPlayer(); },
                                     .getEnemy = [this]() -> std::shared_ptr<Player> { return _playersManager.getEnemy(); }});
    // The record loaded during start-up; the file is not read again.
    Json& gameRecord = _objectManager.loadGameObjects();
    // In this order: study, time events, players, question, daily, bonus, duel, present. The duel
    // list is built from the main pictures; the present reads the time events and the daily pictures.
    _studyManager.startGame(gameRecord);
    _timeEventManager.startGame(gameRecord);
    _playersManager.startGame(gameRecord);
    _questionManager.startGame(gameRecord);
    _questionDayManager.startGame(gameRecord);
    _questionBonusManager.startGame(gameRecord);
    _questionOnlineManager.startGame(gameRecord);
    _presentManager.startGame(gameRecord);
    started_ = true;
}

SaveGameResult GameModel::saveGame() {
    SaveGameResult out;
    std::optional<SaveRecord> records[] = {_objectManager.saveGameObjects(), _economyManager.saveEconomyObjects(),
                                           preferencesSaveRecord(), analyticsSaveRecord(), purchasesSaveRecord()};
    bool complete = true;
    for (auto& record : records) {
        if (record)
            out.bundle.push_back(std::move(*record));
        else
            complete = false;
    }
    if (complete) {
        sendToCloud(out.bundle);
        out.sentToCloud = true;
    }
    return out;
}

std::optional<SaveRecord> GameModel::preferencesSaveRecord() {
    if (!preferences.isLoaded()) return std::nullopt;
    return preferences.savedPreferences();
}
std::optional<SaveRecord> GameModel::analyticsSaveRecord() { return std::nullopt; }
std::optional<SaveRecord> GameModel::purchasesSaveRecord() { return std::nullopt; }
void GameModel::sendToCloud(const std::vector<SaveRecord>&) {}

void GameModel::onSystemEvent(SystemEvent event) {
    if (event == SystemEvent::applicationSuspend) preferences.onSuspend();
    if (event == SystemEvent::applicationSuspend && started_) saveGame();
}

// ---- the paths of balances and service results ------------------------------------------------

EconomyResult GameModel::performEconomy(const PerformEconomyArgs& args) {
    if (args.type && *args.type == "checkCanSpend") return _economyManager.checkCanSpend(args.price);
    EconomyResult result = _economyManager.spend(args.price);
    if (result.result && screens_) screens_->updatePanel();
    return result;
}

void GameModel::frontScene(const ModelEvent& event) {
    if (screens_) screens_->modelCallback(event);
}

void GameModel::performLocalesChange() { frontScene(modelEvents::LocalesChanged{}); }

void GameModel::performTimeEventListener(const TimeEventTick& report) {
    if (report.actionTimeCount > 0)
        utils::printLine("do actionTimeCount " + std::to_string(report.actionTimeCount) + " times");
    frontScene(modelEvents::TimeEventMessage{.timeEvent = report.event, .options = report});
}

void GameModel::performPurchases(const PurchasesNotice& notice) {
    if (notice.t == "productsLoaded") {
        frontScene(modelEvents::ProductsLoaded{.productsLoaded = purchases._iaps});
        return;
    }
    if (notice.t != "purchaseCompleted" || !notice.purchaseData) return;
    const TransactionResult& data = *notice.purchaseData;
    if (!data.activate || !data.purchaseIap) return;
    const IapEntry& entry = *data.purchaseIap;
    if (!entry.products_economy.empty()) {
        EconomyPrice grant;
        for (const auto& [id, amount] : entry.products_economy) grant[id] = amount;
        performEconomy({.price = grant});
    }
    frontScene(modelEvents::PurchaseCompleted{.purchaseCompleted = entry});
}

bool GameModel::isOpenBonusIndex() const {
    if (DebugVideo || DebugMode) return true;
    return _questionManager.getQuiestionIndex() >= openBonusIndex();
}
