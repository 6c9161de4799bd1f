#include "GameModel/GameModel.h"

#include "Utils/Utils.h"

GameModel::GameModel() {
    // Managers with typed live state write their sub-records back before every save.
    _objectManager.addSavedRecordOwner(&_questionManager);
    _objectManager.addSavedRecordOwner(&_questionDayManager);
    _objectManager.addSavedRecordOwner(&_questionOnlineManager);
}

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
void GameModel::startPreferencesTextsSounds(const Json&) {}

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
    _questionOnlineManager.loadBaseData(level.data);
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
                               .bonus = nullptr,
                               .online = &_questionOnlineManager});
    // The record loaded during start-up; the file is not read again.
    Json& gameRecord = _objectManager.loadGameObjects();
    // In this order: study, time events, players, question, daily, bonus, duel, present. The duel
    // list is built from the main pictures; the present reads the time events and the daily pictures.
    _questionManager.startGame(gameRecord);
    _questionDayManager.startGame(gameRecord);
    _questionOnlineManager.startGame(gameRecord);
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

std::optional<SaveRecord> GameModel::preferencesSaveRecord() { return std::nullopt; }
std::optional<SaveRecord> GameModel::analyticsSaveRecord() { return std::nullopt; }
std::optional<SaveRecord> GameModel::purchasesSaveRecord() { return std::nullopt; }
void GameModel::sendToCloud(const std::vector<SaveRecord>&) {}

void GameModel::onSystemEvent(SystemEvent event) {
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
