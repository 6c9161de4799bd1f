#include "wiring.h"

#include "GameModel/Ads.h"
#include "GameModel/Locales.h"
#include "GameModel/Purchases.h"
#include "GameModel/ServiceConfigs.h"
#include "Utils/Design/designScene.h"

namespace {

// The stores whose platform has an in-app review prompt (the game's target store, which the
// simulator takes from its host platform); elsewhere "Rate the game" opens the store page
// (serviceConfigs' applink) instead.
bool hasReviewPrompt() {
    return targetAppStore.this_ == TargetAppStoreDescriptor::apple ||
           targetAppStore.this_ == TargetAppStoreDescriptor::google;
}

localesDevice::DeviceLanguageStrings deviceLanguage(const engine::DeviceInfo& d) {
    return {.preferredLanguages = d.preferredLanguages,
            .languageSetting = d.locale,
            .localeLanguage = d.language,
            .localeIdentifier = d.locale,
            .localeCountry = d.country};
}

// What the shop shows and whether it came from the store.
nlohmann::json purchasesState() {
    nlohmann::json prices = nlohmann::json::object();
    if (purchases._iaps)
        for (const auto& e : *purchases._iaps)
            prices[e.productIdentifier] = e.localizedPrice;
    return {{"productsLoaded", purchases._productsLoaded},
            {"simulated", purchases.isSimulated()},
            {"prices", std::move(prices)}};
}

} // namespace

// The daily reminder goes to the engine's notification service, which keeps it for the driver's
// state and delivers it (setting the badge) when it is due, also while the app is suspended.
class GameWiring::NativeNotifications final : public notifications::NotificationCenter {
public:
    explicit NativeNotifications(engine::Native& native) : native_(native) {}
    uint64_t schedule(const std::string& alert, int64_t fireAt, int badge) override {
        return native_.scheduleNotification(alert, fireAt, badge);
    }
    void cancelAll() override { native_.cancelAllNotifications(); }
    std::vector<notifications::Scheduled> scheduled() const override {
        std::vector<notifications::Scheduled> out;
        for (const auto& n : native_.notifications())
            out.push_back({.handle = n.id, .alert = n.alert, .fireAt = n.fireAt, .badge = n.badge});
        return out;
    }
    int badge() const override { return native_.badge(); }
    void setBadge(int number) override { native_.setBadge(number); }
    void deliverDue(int64_t now) override { native_.deliverDue(now); }

private:
    engine::Native& native_;
};

GameWiring::GameWiring(engine::Engine& engine, const Options& options)
    : app_(engine.app()), notifications_(std::make_unique<NativeNotifications>(app_.native())),
      device_(deviceLanguage(app_.device())) {
    engine::Native& native = app_.native();

    // Settings: "Write to us" opens the mail link, "Rate the game" the review prompt or the store page.
    serviceConfigs.setPlatformLinks(
        {.canOpenUrl = [](const std::string& url) { return engine::Native::isAllowedUrl(url); },
         .openUrl = [&native](const std::string& url) { native.openUrl(url); },
         .initReview =
             [](std::function<void(const std::string&)> status) {
                 status(hasReviewPrompt() ? "ready" : "unavailable");
             },
         .showReview = [&native] { native.requestReview(); }});

    notifications::bind(notifications_.get());
    systemListener_ = app_.onSystemEvent([](engine::SystemEvent e) {
        if (e == engine::SystemEvent::Suspend) notifications::onSuspend();
    });

    locales.setDevice(&device_);
    ads.setCurrentScreen([] { return designScene::getSceneName().value_or(""); });

    // Our stand-ins of the outside services, steered by name through the driver's `service`.
    OutsideServicesOptions outsideOptions{.documents = options.documents};
    outsideOptions.cloudFolder = options.cloudFolder;
    outside_ = std::make_unique<OutsideServices>(outsideOptions);
    outside_->attach(OutsideServices::globalLayers());
    outside_->registerSteering(standins::steering());
    app_.setServiceFallback([](const std::string& name, const std::vector<std::string>& args) {
        return standins::steering().steer(name, args);
    });

    std::weak_ptr<bool> alive = alive_;
    app_.addStateProvider([this, alive](nlohmann::json& state) {
        if (alive.expired()) return;
        state["analytics"] = outside_->analytics.delivery.recentJson();
        state["purchases"] = purchasesState();
    });
}

GameWiring::~GameWiring() {
    alive_.reset();
    app_.setServiceFallback(nullptr);
    app_.removeSystemListener(systemListener_);
    ads.setCurrentScreen(nullptr);
    locales.setDevice(nullptr);
    notifications::bind(nullptr);
    serviceConfigs.setPlatformLinks({});
    outside_.reset(); // last: the links above may reach the stand-ins
}
