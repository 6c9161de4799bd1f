// Purchases.h — in-app purchases (`purchases`): products and prices from the store, purchases
// started from the shop, every transaction the store delivers, and the purchases record
// ("iapdata.json", the count per product).
//
// The store layer installs a backend per target store and applies each transaction; the app layer
// starts up, runs purchases for the screens and keeps the record. The game model grants the
// currencies (performPurchases). The start-up continuation (which starts the ads) runs once, when
// the first product list arrives.
#pragma once

#include "BusinessLayer/SavedRecords.h"
#include "GameModel/ServiceConfigs.h"
#include "Standins/purchasesStore.h"
#include "Utils/times.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The transaction result record.
struct TransactionResult {
    const IapEntry* purchaseIap = nullptr; // none when the product is not in the catalogue
    bool activate = false;                 // the transaction counts as a purchase
    bool firstPurchase = false;            // this purchase created the product's count
};

// What the purchase service tells the game model: "productsLoaded" or "purchaseCompleted".
struct PurchasesNotice {
    std::string t;
    std::optional<TransactionResult> purchaseData;
};

class Purchases {
public:
    struct Links {
        std::function<void(const PurchasesNotice&)> performPurchases; // GameModel:performPurchases
    };
    struct InitArgs {
        Json serverObjects = Json::object();
        std::function<void()> onComplete; // the start-up continuation
    };
    struct DoPurchaseArgs {
        const IapEntry* iap = nullptr;
        std::function<void(const TransactionResult&)> callback;
    };
    struct LoadProductsArgs {
        std::function<void(bool productsLoaded)> callback;
    };
    struct StoreTransactionArgs {
        const IapEntry* purchaseIap = nullptr;
        std::optional<int> quantity; // 1, -1, 0 or none
        std::optional<standins::StoreTransaction> transaction;
    };

    Purchases() = default;
    Purchases(const Purchases&) = delete;
    Purchases& operator=(const Purchases&) = delete;
    ~Purchases();

    void setStore(standins::StoreStandin* store) { store_ = store; }
    void setLinks(Links links) { links_ = std::move(links); }
    // The catalogue whose prices the store fills in; the configuration's, unless told otherwise.
    void setCatalogue(std::vector<IapEntry>* catalogue) { _iaps = catalogue; }

    void initPurchases(InitArgs args);
    void doPurchase(const DoPurchaseArgs& args);
    void loadProducts(LoadProductsArgs args = {});
    void storeTransaction(const StoreTransactionArgs& args);
    const IapEntry* getIap(const std::string& productIdentifier) const;
    SaveRecord savedPurchases() const;
    void consumeAllProducts();
    void onResume() { loadProducts(); } // every resume of the app asks the store again
    bool isSimulated() const { return simulated_; }

    std::vector<IapEntry>* _iaps = &serviceConfigs._iaps;
    Json _purchasesTable = Json::object();
    bool _productsLoaded = false;
    std::function<void(const TransactionResult&)> _purchaseCallback;
    std::optional<times::TimerHandle> _loadProductsTimer;
    std::function<void()> _startupContinuation;

private:
    // The store backend of the build's store.
    struct Backend {
        std::function<void()> start;
        std::function<void(std::function<void(std::optional<std::vector<standins::StoreProduct>>)>)>
            processLoadProducts;
        std::function<void(const IapEntry&)> purchase;
        std::function<void(const IapEntry*, const standins::StoreTransaction&)> doFinishPurchase;
        std::function<void(const std::string&)> consume; // Google only
    };
    void initStore();
    void onStoreNotification(const standins::StoreNotification& n);
    // A transaction as the listener applies it: the error alert, the quantity, storeTransaction.
    void applyTransaction(const standins::StoreTransaction& t);
    void onProducts(const std::optional<std::vector<standins::StoreProduct>>& products);
    void notifyProductsLoaded();
    void processPurchased(const TransactionResult& data, const std::optional<standins::StoreTransaction>& t);
    void simulatedPurchase(const IapEntry& entry);

    standins::StoreStandin* store_ = nullptr;
    Links links_;
    Backend backend_;
    bool simulated_ = false;
    std::vector<times::TimerHandle> simulatedTimers_;
};

// Never destroyed: its timers may outlive the static timer scheduler at exit.
inline Purchases& purchases = *new Purchases();
