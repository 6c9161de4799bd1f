/*
 * Carries a purchase from the request to the store and back into the saved table. initPurchases
 * loads the table, and initStore fills backend_ with the functions that fit the store.
 * Notifications return through onStoreNotification, and each transaction then passes
 * applyTransaction, storeTransaction and processPurchased in that order. doPurchase goes through
 * loadProducts first, so a purchase waits for the product list. One start-up continuation and one
 * purchase callback can wait at a time; each is cleared before it is called.
 */
#include "GameModel/Purchases.h"

#include "Standins/serviceStandins.h"
#include "Utils/analytics.h"
#include "Utils/files.h"

#include <charconv>

namespace {
bool isApple() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::apple;
}
bool isGoogle() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::google;
}

// Gives the shortest text that reads back as the same double: 4.99 gives "4.99" and 5.0 gives "5".
// to_chars writes no terminating zero, so the string is built from both ends.
std::string priceText(double price) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, price);
    return ec == std::errc() ? std::string(buf, end) : "0";
}
} // namespace

// The timer callbacks capture this object and must not fire after it is gone.
Purchases::~Purchases() {
    times::cancelTimer(_loadProductsTimer);
    for (auto t : simulatedTimers_)
        times::cancelTimer(t);
}

void Purchases::initPurchases(InitArgs args) {
    // Kept before the store starts, because the first product list is what runs it.
    _startupContinuation = std::move(args.onComplete);
    const std::string& file = serviceConfigs._files.iap;
    std::optional<Json> record;
    if (args.serverObjects.is_object() && args.serverObjects.contains(file) &&
        args.serverObjects[file].is_object())
        record = args.serverObjects[file];
    if (!record) {
        auto local = filesData::loadData({.fileName = file});
        if (local && local->is_object()) record = std::move(local);
    }
    _purchasesTable = record.value_or(Json::object());
    // A new start (a new run of the start-up chain) asks the store again.
    simulated_ = environment.this_ == EnvironmentDescriptor::simulator || DebugMode;
    // Simulated form: the product list counts as loaded before the store starts, so the store's
    // start-up answer asks it for nothing and the shop keeps the catalogue's fallback prices.
    _productsLoaded = simulated_;
    initStore();
    if (simulated_) {
        // Must follow initStore, which fills backend_ anew. Only the purchase step is replaced; a
        // simulated transaction is still finished by the function initStore chose.
        backend_.purchase = [this](const IapEntry& entry) { simulatedPurchase(entry); };
        if (auto continuation = std::move(_startupContinuation)) {
            _startupContinuation = nullptr;
            continuation();
        }
    }
}

void Purchases::initStore() {
    // Needs both an Apple or Google target and a store given beforehand.
    const bool storeBuild = (isApple() || isGoogle()) && store_;
    if (!storeBuild) {
        // Without a store the product answer is an empty list, not an absent one, so loading
        // counts as done and isn't retried. A purchase passes quantity 0: nothing is added to the
        // count and activate stays false, but a waiting callback is answered.
        backend_ = {
            .start = [] {},
            .processLoadProducts = [](auto answer) { answer(std::vector<standins::StoreProduct>{}); },
            .purchase = [this](const IapEntry& e) { storeTransaction({.purchaseIap = &e, .quantity = 0}); },
            .doFinishPurchase = [](const IapEntry*, const standins::StoreTransaction&) {},
            .consume = nullptr};
    } else {
        // The functions capture this copy, so a store set later reaches them only after the next
        // initStore.
        auto* store = store_;
        backend_.start = [this, store] {
            store->start([this](const standins::StoreNotification& n) { onStoreNotification(n); });
        };
        backend_.processLoadProducts = [this, store](auto answer) {
            // An absent list makes onProducts try again later.
            if (!store->canLoadProducts()) return answer(std::nullopt);
            std::vector<std::string> ids;
            for (const auto& e : *_iaps)
                ids.push_back(e.productIdentifier);
            store->loadProducts(ids, std::move(answer));
        };
        backend_.purchase = [store](const IapEntry& e) { store->purchase(e.productIdentifier); };
        if (isGoogle()) {
            // Google Play sells a one-time product again only after it is consumed. So a
            // consumable is consumed, and everything else, an unknown product included, is
            // finished.
            backend_.doFinishPurchase = [store](const IapEntry* e, const standins::StoreTransaction& t) {
                if (e && e->consumable)
                    store->consumePurchase(t);
                else
                    store->finishTransaction(t);
            };
            backend_.consume = [store](const std::string& id) { store->consumeProduct(id); };
        } else {
            backend_.doFinishPurchase = [store](const IapEntry*, const standins::StoreTransaction& t) {
                store->finishTransaction(t);
            };
            backend_.consume = nullptr;
        }
    }
    // Comes last, so that a store answering during its start finds the other functions in place.
    backend_.start();
}

void Purchases::onStoreNotification(const standins::StoreNotification& n) {
    processEventTable(n.toJson(), isApple() ? "apple" : "google");
    if (n.name == "init") {
        loadProducts();
        return;
    }
    if (n.name == "transaction" && n.transaction) applyTransaction(*n.transaction);
}

void Purchases::applyTransaction(const standins::StoreTransaction& t) {
    const IapEntry* entry = getIap(t.productIdentifier);
    // Error type "1" only skips the alert; the transaction goes on like the others.
    if (t.isError && t.errorType != "1")
        standins::stage().showAlert({.title = "In App Purchase Error!",
                                     .message = "Type: " + t.errorType + "\n" + t.errorString,
                                     .buttons = {"OK"}});
    // Stays empty for other states, such as a failed purchase: the table is then left alone, but
    // the transaction is still finished and the callback answered.
    std::optional<int> quantity;
    if (t.state == "purchased")
        quantity = 1;
    else if (t.state == "revoked" || t.state == "refunded")
        quantity = -1;
    storeTransaction({.purchaseIap = entry, .quantity = quantity, .transaction = t});
}

void Purchases::storeTransaction(const StoreTransactionArgs& args) {
    TransactionResult data{.purchaseIap = args.purchaseIap, .activate = args.quantity == 1};
    if (args.purchaseIap && args.quantity) {
        Json& member = _purchasesTable[args.purchaseIap->productIdentifier];
        if (!member.is_object()) member = Json::object();
        // The quantity field stays after a refund, so it also records that the product was bought
        // before. A first purchase gives 0 + 1 = 1 with firstPurchase true; a refund gives 0;
        // buying again gives 1 with firstPurchase false.
        const bool hadQuantity = member.contains("quantity") && member["quantity"].is_number_integer();
        data.firstPurchase = *args.quantity == 1 && !hadQuantity;
        member["quantity"] = (hadQuantity ? member["quantity"].get<int64_t>() : 0) + *args.quantity;
    }
    // Every transaction is completed at the store, failed and cancelled ones included, or the
    // store would deliver it again at every start.
    if (args.transaction && backend_.doFinishPurchase)
        backend_.doFinishPurchase(args.purchaseIap, *args.transaction);
    processPurchased(data, args.transaction);
}

void Purchases::processPurchased(const TransactionResult& data,
                                 const std::optional<standins::StoreTransaction>& t) {
    if (links_.performPurchases) links_.performPurchases({.t = "purchaseCompleted", .purchaseData = data});
    // The table is written to the file here only when a callback was waiting; otherwise the change
    // stays in memory, where savedPurchases picks it up.
    if (_purchaseCallback) {
        auto callback = std::move(_purchaseCallback);
        _purchaseCallback = nullptr;
        callback(data);
        standins::stage().setActivityIndicator(false);
        filesData::saveData({.fileName = serviceConfigs._files.iap, .fileData = _purchasesTable});
    }
    // Only a completed purchase of a known product with a store transaction is logged. Refunds,
    // failures and the storeless quantity 0 end here.
    if (!data.purchaseIap || !data.activate || !t) return;
    const IapEntry& e = *data.purchaseIap;
    const std::string price = e.priceAmount.value_or("0");
    const std::string currency = e.priceCurrencyCode.value_or("");
    if (platform.this_ == PlatformDescriptor::android)
        analytics::logAttribution({.t = serviceConfigs._anal.types.purchase,
                                   .params = {{"signature", t->signature},
                                              {"purchaseData", t->receipt},
                                              {"price", price},
                                              {"currency", currency},
                                              {"parameters", Json::object()}}});
    else if (platform.this_ == PlatformDescriptor::ios)
        analytics::logAttribution({.t = serviceConfigs._anal.types.purchase,
                                   .params = {{"productId", e.productIdentifier},
                                              {"price", price},
                                              {"currency", currency},
                                              {"transactionId", t->identifier},
                                              {"parameters", Json::object()}}});
}

void Purchases::notifyProductsLoaded() {
    if (links_.performPurchases) links_.performPurchases({.t = "productsLoaded"});
}

void Purchases::loadProducts(LoadProductsArgs args) {
    if (_productsLoaded) {
        notifyProductsLoaded();
        if (args.callback) args.callback(true);
        return;
    }
    if (!backend_.processLoadProducts) {
        if (args.callback) args.callback(false);
        return;
    }
    // onProducts runs first, as it sets the flag the callback receives. When the store couldn't
    // answer, the callback gets false and isn't called again by the later retry, which carries
    // none.
    backend_.processLoadProducts([this, callback = std::move(args.callback)](const auto& products) {
        onProducts(products);
        if (callback) callback(_productsLoaded);
    });
}

void Purchases::onProducts(const std::optional<std::vector<standins::StoreProduct>>& products) {
    if (!products) {
        // Cancelled before a new one is made, so only one retry is ever waiting.
        times::cancelTimer(_loadProductsTimer);
        _loadProductsTimer =
            times::newTimer({.delay = 5000, .tag = "loadProducts", .onComplete = [this](const auto&) {
                                 _loadProductsTimer.reset();
                                 loadProducts();
                             }});
        return;
    }
    for (const auto& p : *products) {
        // Entries are changed in place, so pointers to them stay valid. An entry the store didn't
        // name keeps its catalogue prices, and a product the catalogue lacks is ignored.
        for (auto& e : *_iaps) {
            if (e.productIdentifier != p.productIdentifier) continue;
            e.localizedPrice = p.localizedPrice;
            e.priceCurrencyCode = !p.priceCurrencyCode.empty() ? p.priceCurrencyCode : p.priceLocale;
            // The plain price goes first, the millionths only without it: 4990000 / 1000000 gives
            // "4.99".
            if (p.price)
                e.priceAmount = priceText(*p.price);
            else if (p.priceAmountMicros)
                e.priceAmount = priceText(static_cast<double>(*p.priceAmountMicros) / 1000000.0);
            else
                e.priceAmount.emplace(1, '0'); // not `= "0"`: GCC 12 warns falsely (-Wrestrict) on it here
        }
    }
    notifyProductsLoaded();
    _productsLoaded = true;
    times::cancelTimer(_loadProductsTimer);
    _loadProductsTimer.reset();
    // Runs after the list is marked as loaded, so a purchase started from the continuation goes
    // straight to the store. Later lists find it empty.
    if (auto continuation = std::move(_startupContinuation)) {
        _startupContinuation = nullptr;
        continuation();
    }
}

void Purchases::doPurchase(const DoPurchaseArgs& args) {
    // Stored before anything is asked, since the answer may come during the calls below. A second
    // purchase replaces a callback still waiting.
    _purchaseCallback = args.callback;
    if (args.callback) standins::stage().setActivityIndicator(true);
    const IapEntry* entry = args.iap;
    // The entry is kept as a pointer until the list arrives, so it must belong to the catalogue
    // and not be a temporary.
    loadProducts({.callback = [this, entry](bool loaded) {
        if (loaded && entry && backend_.purchase)
            backend_.purchase(*entry);
        else if (_purchaseCallback)
            standins::stage().setActivityIndicator(false);
    }});
}

void Purchases::simulatedPurchase(const IapEntry& entry) {
    const int text = standins::stage().showText({.text = "TEST IAP"});
    const IapEntry* e = &entry;
    simulatedTimers_.push_back(times::newTimer(
        {.delay = 2000, .tag = "simulatedPurchase", .onComplete = [this, text, e](const auto& ev) {
             // The handle of a timer that has fired is dropped, leaving the destructor only those
             // still waiting.
             std::erase(simulatedTimers_, ev.handle);
             standins::stage().removeText(text);
             // What the store was told to answer next (`next cancelled`, `next error …`) holds
             // here too; a purchase carries placeholder receipt fields.
             standins::StoreTransaction t{.productIdentifier = e->productIdentifier, .state = "purchased"};
             // Replaces the whole transaction prepared above, so a failure the store was told to
             // give gets no placeholder fields.
             if (store_) t = store_->nextTransaction(e->productIdentifier);
             if (t.state == "purchased") {
                 t.receipt = "test-receipt";
                 t.signature = "test-signature";
                 t.identifier = "test-transaction";
             }
             // From here a simulated purchase takes the same path as one reported by the store.
             applyTransaction(t);
         }}));
}

// The pointer refers into the catalogue itself and holds as long as that list isn't resized. For
// an unknown product it is null, and storeTransaction then leaves the table alone.
const IapEntry* Purchases::getIap(const std::string& productIdentifier) const {
    for (const auto& e : *_iaps)
        if (e.productIdentifier == productIdentifier) return &e;
    return nullptr;
}

// Uses the file name initPurchases looks for among the cloud records, so the saved table is found
// again at the next load.
SaveRecord Purchases::savedPurchases() const {
    return {.fileName = serviceConfigs._files.iap, .contents = _purchasesTable};
}

void Purchases::consumeAllProducts() {
    // Set only for a Google store, so elsewhere this does nothing. The saved quantities aren't
    // changed by it.
    if (!backend_.consume) return;
    for (const auto& e : *_iaps)
        if (e.consumable) backend_.consume(e.productIdentifier);
}
