// OutsideServices.h — the stand-ins of every outside service, made from options and wired into
// the game's service layers (`server`, `purchases`, `ads`, `analytics`, `privacy`, `gamecenter`).
//
// One object per run (the app, a test): it owns the stand-ins, attaches them to the service
// layers it is given and registers each stand-in's steering handler by name: "cloud", "prefs",
// "store", "ads", "att", "analytics", "consent", "gameservices" and "stage".
#pragma once

#include "GameModel/Ads.h"
#include "GameModel/Analytics.h"
#include "GameModel/CloudSave.h"
#include "GameModel/GameServices.h"
#include "GameModel/Privacy.h"
#include "GameModel/Purchases.h"
#include "Standins/adsMediation.h"
#include "Standins/analyticsProviders.h"
#include "Standins/cloudStandin.h"
#include "Standins/gameServicesStandin.h"
#include "Standins/privacyConsent.h"
#include "Standins/purchasesStore.h"
#include "Standins/serviceStandins.h"

#include <optional>
#include <string>
#include <vector>

struct OutsideServicesOptions {
    std::string documents;                      // the app's documents folder
    std::optional<std::string> cloudFolder;     // default: "cloud" beside the documents folder
    std::optional<std::string> preferenceStore; // default: "<documents>.preferences.json"
    std::optional<std::string> caches;          // default: "<documents>.caches"
    standins::GameServicesOptions gameServices; // snapshots default to "<cloud>/snapshots"
    standins::AdMediationOptions adMediation;
    std::optional<std::vector<standins::StoreProduct>>
        storeProducts; // default: the catalogue at store prices
};

// The products a store answers with by default: every catalogue product, priced in euros.
std::vector<standins::StoreProduct> defaultStoreProducts(const std::vector<IapEntry>& catalogue);

class OutsideServices {
public:
    struct Layers {
        GameServer* server = nullptr;
        Purchases* purchases = nullptr;
        Ads* ads = nullptr;
        AnalyticsService* analytics = nullptr;
        Privacy* privacy = nullptr;
        GameCenter* gamecenter = nullptr;
    };
    // The game's own service tables.
    static Layers globalLayers();

    explicit OutsideServices(const OutsideServicesOptions& options);
    ~OutsideServices();
    OutsideServices(const OutsideServices&) = delete;
    OutsideServices& operator=(const OutsideServices&) = delete;

    // Gives each layer its stand-in; links between the layers (consent) are set here too.
    void attach(const Layers& layers);
    void registerSteering(standins::SteeringRegistry& registry);

    std::string cloudFolder;
    std::string cachesFolder;
    standins::CloudStorage cloud;
    standins::AppPreferenceStore preferenceStore;
    standins::StoreStandin store;
    standins::AdMediationStandin mediation;
    standins::TrackingAuthorisationStandin att;
    standins::AnalyticsProviders analytics;
    standins::ConsentStandin consent;
    standins::GameServicesStandin gameServices;

private:
    standins::SteeringRegistry* registry_ = nullptr;
    std::vector<std::string> registered_;
};
