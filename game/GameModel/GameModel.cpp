/*
 * Starts the game, saves it, and carries balance changes and service results between the managers,
 * the service layers and the front scene. applicationStart runs as a chain of callbacks: the cloud
 * answer leads to preferences, texts, sounds and data, then the consent answer leads to analytics,
 * purchases and the caller's callback. startGame merges the saved record into managers that must
 * already have their base data. Two flags mark the progress: loaded_ opens the purchases record
 * and the store's resume, started_ opens the save on suspend.
 */
#include "GameModel/GameModel.h"

#include "GameModel/GameServices.h"
#include "GameModel/Locales.h"
#include "GameModel/Preferences.h"
#include "GameModel/Sounds.h"
#include "Utils/Utils.h"
#include "Utils/files.h"

// Only wires things up. The owners are registered by address and the lambdas capture this, which
// holds because the model cannot be copied. The service layers are read when a lambda runs, so
// layers handed over later by setServiceLayers are the ones used.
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
        {.playerName = [this]() -> std::optional<std::string> { return services_.gamecenter->playerName(); },
         .loadPlayerPhoto =
             [this](double width, std::function<void(std::optional<std::string>)> answer) {
                 // GameCenter stays silent when it has no client, id or picture, so `answer` may
                 // never be called; an empty path is passed on as no photo.
                 services_.gamecenter->doLoadPlayerPhoto(
                     {.width = width, .callback = [answer](const standins::PlayerPhoto& photo) {
                          answer(photo.path.empty() ? std::nullopt : std::optional<std::string>(photo.path));
                      }});
             },
         .countryId = [] { return locales.getCountryId(); }});
    _timeEventManager.setListener([this](const TimeEventReport& r) { performTimeEventListener(r); });
    locales.setOnLocalesChanged([this] { performLocalesChange(); });
}

// The global texts must not call back into a model that is gone.
GameModel::~GameModel() {
    locales.setOnLocalesChanged(nullptr);
}

// ---- applicationStart -----------------------------------------------------------------------

void GameModel::applicationStart(std::function<void()> callback) {
    // A save that a kill cut short is completed or dropped before anything reads the saved files.
    filesData::recoverFilesTogether();
    // A repeated call needs these resets: with cloudAnswered_ still true, its cloud answer would
    // be dropped by the guard below.
    startFailure_.reset();
    cloudAnswered_ = false;
    startupSteps_.clear();
    startCloud([this, callback = std::move(callback)](const Json& serverData) {
        // The cloud answers once; a late second answer must not load everything again.
        if (cloudAnswered_) return;
        cloudAnswered_ = true;
        noteStep("cloud");
        // Kept in a member because analytics and purchases read it after the consent answer, when
        // the cloud's own object may be gone. An answer that is not an object becomes an empty
        // one.
        serverObjects_ = serverData.is_object() ? serverData : Json::object();

        startPreferencesTextsSounds(serverObjects_);
        if (!loadSavedAndLevelData(serverObjects_)) return;

        // The consent service answers once; a repeated answer must not start the services twice.
        auto consentAnswered = std::make_shared<bool>(false);
        // The flag sits behind a shared pointer because copying a std::function copies its
        // captures; a plain bool would give each copy its own.
        startPrivacy([this, callback, consentAnswered] {
            if (*consentAnswered) return;
            *consentAnswered = true;
            noteStep("privacy");
            startAnalytics(serverObjects_);
            startPurchases(serverObjects_);
            // Set before the callback, so that a save made from inside it already gets the
            // purchases record.
            loaded_ = true;
            noteStep("callback");
            if (callback) callback();
        });
    });
}

// Step 1: the cloud answer, at once while cloud storage is off.
void GameModel::startCloud(std::function<void(const Json& serverData)> next) {
    GameServer& cloud = *services_.server;
    cloud.setLinks({.balances =
                        [this] {
                            Json balances = Json::object();
                            for (const auto& e : _economyManager.economyObjects())
                                balances[e.id()] = e.valueCurrent();
                            return balances;
                        },
                    .performEconomy =
                        [this](const Json& grants) {
                            EconomyPrice price;
                            // Amounts that are not integers are skipped: {"coin": 50, "key": 1.5}
                            // grants 50 coins and no key. The grant is not saved here, since
                            // saveGame stays false; it reaches the files with the next save.
                            for (const auto& [id, amount] : grants.items())
                                if (amount.is_number_integer()) price[id] = amount.get<int64_t>();
                            performEconomy({.price = price});
                        },
                    .initGamecenter =
                        [this](standins::GameServicesStandin* handle) {
                            services_.gamecenter->initGamecenter({.gameServices = handle});
                        },
                    .localSaveStamp = [this] { return localSaveStamp(); }});
    cloud.initGameserver([next = std::move(next)](const GameServer::InitResult& r) { next(r.serverData); });
}

// Steps 2 to 4: preferences, texts and sounds.
void GameModel::startPreferencesTextsSounds(const Json& serverObjects) {
    // Preferences go first: loadLocales looks up the stored language and country in them and
    // stores what it detects.
    preferences.initPreferences({.serverObjects = &serverObjects});
    noteStep("preferences");
    locales.loadLocales();
    noteStep("locales");
    sounds.initSounds();
    noteStep("sounds");
}

// Steps 5 to 8: balances, the saved game record, the level data and every manager's base data.
bool GameModel::loadSavedAndLevelData(const Json& serverObjects) {
    _economyManager.loadEconomyObjects({.serverObjects = &serverObjects});
    noteStep("economy");
    _objectManager.loadGameObjects({.serverObjects = &serverObjects});
    noteStep("gameobjects");
    const auto level = _objectManager.loadDataObjects();
    noteStep("dataobjects");
    // Tested before any manager receives level.data. A false return ends the chain before the
    // consent step, so no outside service after the cloud is started.
    if (level.error) {
        startFailure_ = "cannot start: " + *level.error;
        utils::printLine(*startFailure_);
        return false;
    }
    // In this order: question, daily, bonus, duel, players, study.
    _questionManager.loadBaseData(level.data);
    noteStep("question");
    _questionDayManager.loadBaseData(level.data);
    noteStep("days");
    _questionBonusManager.loadBaseData(level.data);
    noteStep("bonus");
    _questionOnlineManager.loadBaseData(level.data);
    noteStep("online");
    _playersManager.loadBaseData(level.data);
    noteStep("players");
    _studyManager.loadBaseData(level.data);
    noteStep("study");
    return true;
}

// Step 9: the consent answer, at once when no consent ruleset is configured.
void GameModel::startPrivacy(std::function<void()> next) {
    // The result is not passed on; the ads ask for consent key by key through the link set in
    // startPurchases.
    services_.privacy->initPrivacy([next = std::move(next)](const Privacy::InitResult&) { next(); });
}

// Step 10.
void GameModel::startAnalytics(const Json& serverObjects) {
    noteStep("analytics");
    services_.analytics->initAnalytics({.serverObjects = serverObjects});
}

// Step 11: purchases; advertising starts once the store reports its start-up.
void GameModel::startPurchases(const Json& serverObjects) {
    // Noted before the call, so "purchases" precedes "ads" even if the store reports within
    // initPurchases.
    noteStep("purchases");
    Ads& adverts = *services_.ads;
    Privacy* consent = services_.privacy;
    // Starts from the links already set and replaces three of them; a fresh Links object would
    // lose the others.
    Ads::Links links = adverts.links();
    links.pauseMusic = [] { sounds.pauseBackgroundMusic(); };
    links.resumeMusic = [] { sounds.resumeBackgroundMusic(); };
    links.consent = [consent](const std::string& key) { return consent->getProviderConsentsStatus(key); };
    adverts.setLinks(std::move(links));
    // Linked before initPurchases, so a notice sent during the store's start-up already reaches
    // performPurchases.
    services_.purchases->setLinks(
        {.performPurchases = [this](const PurchasesNotice& n) { performPurchases(n); }});
    services_.purchases->initPurchases({.serverObjects = serverObjects, .onComplete = [this] {
                                            noteStep("ads");
                                            services_.ads->initAds({.activate = true});
                                        }});
}

// ---- startGame and saveGame -----------------------------------------------------------------

void GameModel::startGame() {
    // A second run would merge the loaded record again, over what has been played since.
    if (started_) return;
    _gameSceneModel.loadModel({.default_ = &_questionManager,
                               .days = &_questionDayManager,
                               .bonus = &_questionBonusManager,
                               .online = &_questionOnlineManager});
    // Functions are handed over rather than players, because _playersManager gets its saved record
    // only further down.
    _gameSceneModel.setPlayerSource(
        {.getPlayer = [this] { return _playersManager.getPlayer(); },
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

// Nothing when there is no local record, which keeps "never saved here" apart from any stamp a
// record can give.
std::optional<int64_t> GameModel::localSaveStamp() {
    const auto& local = _objectManager.localGameObjects();
    if (!local) return std::nullopt;
    return savedRecords::saveStamp(&*local);
}

SaveGameResult GameModel::saveGame() {
    SaveGameResult out;
    // recordOnly returns the records and leaves the writing to saveFilesTogether below, which
    // takes both files in one call. A manager that returns nothing adds no file.
    auto game = _objectManager.saveGameObjects(SaveMode::recordOnly);
    auto economy = _economyManager.saveEconomyObjects(SaveMode::recordOnly);
    std::vector<filesData::SaveFileArgs> files;
    for (const auto* record : {&game, &economy})
        if (*record)
            files.push_back(
                {.fileName = (*record)->fileName, .contents = filesData::encodeJson((*record)->contents)});
    if (!files.empty()) filesData::saveFilesTogether(files);

    // The order here is the bundle order. The game and economy records are moved from, so their
    // contents must be encoded before this point.
    std::optional<SaveRecord> records[] = {std::move(game), std::move(economy), preferencesSaveRecord(),
                                           analyticsSaveRecord(), purchasesSaveRecord()};
    bool complete = true;
    for (auto& record : records) {
        if (record)
            out.bundle.push_back(std::move(*record));
        else
            complete = false;
    }
    // One absent record holds back the whole bundle. Before start-up has finished, for example,
    // the purchases record is missing: the local files are written, but sentToCloud stays false.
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
std::optional<SaveRecord> GameModel::analyticsSaveRecord() {
    return services_.analytics->savedAnalytics();
}
std::optional<SaveRecord> GameModel::purchasesSaveRecord() {
    if (!loaded_) return std::nullopt; // the record is loaded in the last step of start-up
    return services_.purchases->savedPurchases();
}
void GameModel::sendToCloud(const std::vector<SaveRecord>& bundle) {
    services_.server->saveGameserver(bundle);
}

void GameModel::onSystemEvent(SystemEvent event) {
    // Preferences hear of the suspend even before the game has started. saveGame must wait for
    // started_: until then the managers have not merged their saved records, and writing them back
    // could replace earlier progress with fresh objects.
    if (event == SystemEvent::applicationSuspend) preferences.onSuspend();
    if (event == SystemEvent::applicationSuspend && started_) saveGame();
    // A store that had no product list at start is asked again at every resume.
    if (event == SystemEvent::applicationResume && loaded_) services_.purchases->onResume();
}

// ---- the paths of balances and service results ------------------------------------------------

EconomyResult GameModel::performEconomy(const PerformEconomyArgs& args) {
    // The test returns before spend(), so balances, panel and files stay untouched. Other calls,
    // costs and grants alike, go through spend(), and only a success refreshes the panel or saves.
    if (args.type && *args.type == "checkCanSpend") return _economyManager.checkCanSpend(args.price);
    EconomyResult result = _economyManager.spend(args.price);
    if (result.result && screens_) screens_->updatePanel();
    if (result.result && args.saveGame) saveGame();
    return result;
}

void GameModel::frontScene(const ModelEvent& event) {
    // An event raised before setScreens is dropped, not kept for later.
    if (screens_) screens_->modelCallback(event);
}

// Reached through the listener set in the constructor when the player switches language.
// loadLocales does not call that listener, so start-up raises no such event.
void GameModel::performLocalesChange() {
    frontScene(modelEvents::LocalesChanged{});
}

void GameModel::performTimeEventListener(const TimeEventReport& report) {
    if (report.actionTimeCount > 0)
        utils::printLine("do actionTimeCount " + std::to_string(report.actionTimeCount) + " times");
    frontScene(modelEvents::TimeEventMessage{.timeEvent = report.event, .options = report});
}

void GameModel::performPurchases(const PurchasesNotice& notice) {
    if (notice.t == "productsLoaded") {
        // The event points at the purchases layer's own catalogue, whereas PurchaseCompleted below
        // carries a copy of its entry.
        frontScene(modelEvents::ProductsLoaded{.productsLoaded = services_.purchases->_iaps});
        return;
    }
    if (notice.t != "purchaseCompleted" || !notice.purchaseData) return;
    const TransactionResult& data = *notice.purchaseData;
    // Without an activated transaction and a known catalogue entry nothing is granted and the
    // scene is not told.
    if (!data.activate || !data.purchaseIap) return;
    const IapEntry& entry = *data.purchaseIap;
    if (!entry.products_economy.empty()) {
        EconomyPrice grant;
        for (const auto& [id, amount] : entry.products_economy)
            grant[id] = amount;
        // The store has taken the money and consumed the purchase: the pack is saved at once.
        performEconomy({.price = grant, .saveGame = true});
    }
    // Sent after the grant, so the scene finds the new balances when it reacts. An entry without
    // economy products skips the grant but is still announced.
    frontScene(modelEvents::PurchaseCompleted{.purchaseCompleted = entry});
}

Json GameModel::modelState() const {
    Json balances = Json::object();
    for (const auto& e : _economyManager.economyObjects())
        balances[e.id()] = e.valueCurrent();
    return {{"balances", std::move(balances)},
            {"indices",
             {{"default", _questionManager.getQuiestionIndex()},
              {"days", _questionDayManager.getQuiestionIndex()},
              {"bonus", _questionBonusManager.getQuiestionIndex()},
              {"online", _questionOnlineManager.getQuiestionIndex()}}},
            {"study", {{"completed", _studyManager.isCompleted()}}},
            {"play", _gameSceneModel.playState()}};
}

bool GameModel::isOpenBonusIndex() const {
    if (DebugVideo || DebugMode) return true;
    // With the threshold of 30, an index of 29 keeps the bonus closed and 30 opens it; either
    // debug flag opens it at any index.
    return _questionManager.getQuiestionIndex() >= openBonusIndex();
}
