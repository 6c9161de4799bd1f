/*
 * Plays a store to one listener. A purchase takes the front queued outcome, builds a transaction
 * from it and delivers it before purchase() returns, while product requests pass through latency_
 * and may be answered later. Finished and consumed items are only recorded, not matched against
 * what was delivered. start() has to come first, since a transaction without a listener is
 * dropped.
 */
#include "Standins/purchasesStore.h"

namespace standins {

Json StoreNotification::toJson() const {
    Json out = {{"name", name}};
    // The receipt and signature are not part of this JSON.
    if (transaction)
        out["transaction"] = {{"productIdentifier", transaction->productIdentifier},
                              {"state", transaction->state},
                              {"isError", transaction->isError},
                              {"errorType", transaction->errorType},
                              {"errorString", transaction->errorString},
                              {"identifier", transaction->identifier}};
    return out;
}

StoreStandin::StoreStandin(std::vector<StoreProduct> products) : products_(std::move(products)) {}

void StoreStandin::start(Listener listener) {
    listener_ = std::move(listener);
    if (listener_) listener_({.name = "init"});
}

void StoreStandin::loadProducts(const std::vector<std::string>& productIdentifiers, ProductsAnswer answer) {
    ++productRequests_;
    // The offline state is taken now and tested again on delivery. A request made offline
    // therefore fails even if the store is back online when its held answer is released.
    const bool offline = offline_;
    // The identifiers and the callback are captured by value because a late or held answer runs
    // after this call has returned.
    latency_.deliver([this, productIdentifiers, answer = std::move(answer), offline] {
        if (!answer) return;
        if (offline || offline_) return answer(std::nullopt);
        std::vector<StoreProduct> listed;
        // The result follows the store's order, not the request's: with products a, b and a
        // request for b, x, a, it lists a, b. Unknown ids are skipped, and an id asked for twice
        // lists its product twice.
        for (const auto& p : products_)
            for (const auto& id : productIdentifiers)
                if (p.productIdentifier == id) listed.push_back(p);
        answer(listed);
    });
}

StoreTransaction StoreStandin::makeTransaction(const std::string& productIdentifier, const Outcome& outcome) {
    // Failed and cancelled transactions use up a number too, so after a failure numbered 1 the
    // next success carries "receipt-2".
    const std::string n = std::to_string(nextTransaction_++);
    StoreTransaction t{.productIdentifier = productIdentifier, .state = outcome.state};
    t.isError = outcome.state == "failed" || outcome.state == "cancelled";
    t.errorType = outcome.errorType;
    t.errorString = outcome.errorString;
    // A cancelled outcome that brings its own error type keeps that type and its text.
    if (outcome.state == "cancelled" && t.errorType.empty()) {
        // As the stores report it: the player's cancel is error type "1".
        t.errorType.assign(1, '1'); // not `= "1"`: GCC 12 warns falsely (-Wrestrict) on it when inlined
        t.errorString = "The player cancelled the purchase.";
    }
    // Other states leave these three fields empty. A refund gets a fresh number, so its identifier
    // does not match that of the earlier purchase.
    if (outcome.state == "purchased" || outcome.state == "revoked" || outcome.state == "refunded") {
        t.receipt = "receipt-" + n;
        t.signature = "signature-" + n;
        t.identifier = "transaction-" + n;
    }
    return t;
}

StoreStandin::Outcome StoreStandin::takeOutcome() {
    if (outcomes_.empty()) return {};
    Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    return outcome;
}

StoreTransaction StoreStandin::nextTransaction(const std::string& productIdentifier) {
    // Uses up an outcome and a number as purchase() does, but ignores offline_ and adds nothing to
    // purchaseRequests_.
    return makeTransaction(productIdentifier, takeOutcome());
}

void StoreStandin::purchase(const std::string& productIdentifier) {
    ++purchaseRequests_;
    // Taken before the offline test, so an attempt made offline still uses up a queued outcome,
    // and the next purchase gets the one behind it.
    Outcome outcome = takeOutcome();
    if (offline_)
        outcome = {.state = "failed", .errorType = "2", .errorString = "The store cannot be reached."};
    deliver(makeTransaction(productIdentifier, outcome));
}

void StoreStandin::deliver(StoreTransaction transaction) {
    if (listener_) listener_({.name = "transaction", .transaction = std::move(transaction)});
}

void StoreStandin::finishTransaction(const StoreTransaction& transaction) {
    finished_.push_back(transaction);
}

void StoreStandin::consumePurchase(const StoreTransaction& transaction) {
    consumed_.push_back(transaction);
}

void StoreStandin::consumeProduct(const std::string& productIdentifier) {
    consumedProducts_.push_back(productIdentifier);
}

Json StoreStandin::steer(const Args& args) {
    if (args.empty() || args[0] == "state") {
        Json finished = Json::array();
        for (const auto& t : finished_)
            finished.push_back({{"productIdentifier", t.productIdentifier}, {"state", t.state}});
        Json consumed = Json::array();
        for (const auto& t : consumed_)
            consumed.push_back({{"productIdentifier", t.productIdentifier}, {"state", t.state}});
        return ok({{"offline", offline_},
                   {"pendingOutcomes", outcomes_.size()},
                   {"finished", finished},
                   {"consumed", consumed},
                   {"productRequests", productRequests_},
                   {"held", latency_.heldCount()}});
    }
    Json answer;
    // The offset 1 skips the word "products": in "products late 500" the mode is args[1] and the
    // delay args[2].
    if (args[0] == "products" && latency_.steer(args, 1, answer)) return answer;
    if (args[0] == "offline" || args[0] == "online") {
        offline_ = args[0] == "offline";
        return ok();
    }
    if (args[0] == "next" && args.size() >= 2) {
        const std::string& what = args[1];
        if (what == "purchased" || what == "cancelled" || what == "revoked" || what == "refunded") {
            queueOutcome({.state = what});
            return ok();
        }
        if (what == "error" && args.size() >= 3) {
            // The error text is the rest of the line, all of its words.
            std::string text;
            // The words before index 3 are "next", "error" and the type. "next error 2 Card
            // declined" gives type "2" and the text "Card declined".
            for (size_t i = 3; i < args.size(); ++i)
                text += (text.empty() ? "" : " ") + args[i];
            queueOutcome({.state = "failed",
                          .errorType = args[2],
                          .errorString = text.empty() ? "The purchase failed." : text});
            return ok();
        }
    }
    if ((args[0] == "refund" || args[0] == "revoke") && args.size() == 2) {
        // Bypasses the queued outcomes and goes out at once, offline or not.
        deliver(makeTransaction(args[1], {.state = args[0] == "refund" ? "refunded" : "revoked"}));
        return ok();
    }
    return fail("store: offline|online, products now|late MS|held|answer, next purchased|cancelled|"
                "error TYPE [TEXT...]|revoked|refunded, refund PRODUCT, revoke PRODUCT, state");
}

} // namespace standins
