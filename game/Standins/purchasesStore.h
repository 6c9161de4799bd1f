// purchasesStore.h — the store interface of the in-app purchases, as our own stand-in.
//
// It behaves as a phone store does for the purchase service: after start one "init" notification;
// product requests answered with a list (localized price, currency, numeric price or micro-units),
// without a list (offline or not ready) or late; one transaction notification for every purchase
// attempt (purchased, cancelled, failed with an error type, revoked, refunded); finishing and
// consuming recorded. Transactions can also arrive unasked (a refund made at the store).
// Steering ("store"): offline | online, products now|late MS|held|answer, next purchased |
// cancelled | error TYPE [TEXT…] | revoked | refunded, refund PRODUCT, revoke PRODUCT, state.
#pragma once

#include "Standins/serviceStandins.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standins {

struct StoreProduct {
    std::string productIdentifier;
    std::string localizedPrice;
    std::string priceCurrencyCode;
    std::string priceLocale;
    std::optional<double> price;              // the numeric price
    std::optional<int64_t> priceAmountMicros; // the price in micro-units
};

struct StoreTransaction {
    std::string productIdentifier;
    std::string state; // "purchased", "cancelled", "failed", "revoked", "refunded"
    bool isError = false;
    std::string errorType;
    std::string errorString;
    std::string receipt;    // Android
    std::string signature;  // Android
    std::string identifier; // iOS
};

struct StoreNotification {
    std::string name; // "init" or "transaction"
    std::optional<StoreTransaction> transaction;
    Json toJson() const;
};

class StoreStandin {
public:
    using Listener = std::function<void(const StoreNotification&)>;
    using ProductsAnswer = std::function<void(std::optional<std::vector<StoreProduct>>)>;

    // The store's products; by default every catalogue product with a store price of its own.
    explicit StoreStandin(std::vector<StoreProduct> products);

    void start(Listener listener);
    bool canLoadProducts() {
        ++asks_;
        return !offline_;
    }
    void loadProducts(const std::vector<std::string>& productIdentifiers, ProductsAnswer answer);
    void purchase(const std::string& productIdentifier);
    void finishTransaction(const StoreTransaction& transaction);
    void consumePurchase(const StoreTransaction& transaction);
    void consumeProduct(const std::string& productIdentifier);
    // A transaction the store sends on its own (a refund or a revocation made at the store).
    void deliver(StoreTransaction transaction);

    struct Outcome {
        std::string state = "purchased";
        std::string errorType;
        std::string errorString;
    };
    void queueOutcome(Outcome outcome) { outcomes_.push_back(std::move(outcome)); }
    // The transaction a purchase of the product would bring now, from the queued outcomes
    // (purchased when none is queued), without delivering it: the simulator's purchase form runs
    // on it, so steering reaches that form too.
    StoreTransaction nextTransaction(const std::string& productIdentifier);
    void setOffline(bool offline) { offline_ = offline; }
    Latency& productLatency() { return latency_; }

    Json steer(const Args& args);
    const std::vector<StoreTransaction>& finished() const { return finished_; }
    const std::vector<StoreTransaction>& consumed() const { return consumed_; }
    const std::vector<std::string>& consumedProducts() const { return consumedProducts_; }
    int productRequests() const { return productRequests_; }
    int asks() const { return asks_; } // how often the service asked whether products can load
    int purchaseRequests() const { return purchaseRequests_; }

private:
    Outcome takeOutcome();
    StoreTransaction makeTransaction(const std::string& productIdentifier, const Outcome& outcome);

    std::vector<StoreProduct> products_;
    Listener listener_;
    Latency latency_;
    std::deque<Outcome> outcomes_;
    std::vector<StoreTransaction> finished_;
    std::vector<StoreTransaction> consumed_;
    std::vector<std::string> consumedProducts_;
    bool offline_ = false;
    int productRequests_ = 0;
    int asks_ = 0;
    int purchaseRequests_ = 0;
    int nextTransaction_ = 1;
};

} // namespace standins
