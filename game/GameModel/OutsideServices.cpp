#include "GameModel/OutsideServices.h"

#include <filesystem>

namespace {
// Uses only the template ids, each with a yes. The service key paired with an id is left to
// Privacy, which translates ids to keys when the answers arrive.
std::map<std::string, bool> consentTemplates() {
    std::map<std::string, bool> answers;
    for (const auto& [id, key] : serviceConfigs.privacy().templateIds)
        answers[id] = true;
    return answers;
}

// Only an absent option takes the default; an empty string that was given is kept. The cloud
// folder and the snapshots path both come from here, so they agree.
std::string resolvedCloud(const OutsideServicesOptions& o) {
    return o.cloudFolder.value_or(standins::defaultCloudFolder(o.documents));
}

// Works on a copy of the options. An empty folder means unset: a cloud folder "/run/cloud" gives
// "/run/cloud/snapshots".
standins::GameServicesOptions gameServicesOptions(const OutsideServicesOptions& o) {
    auto g = o.gameServices;
    if (g.snapshotsFolder.empty())
        g.snapshotsFolder = (std::filesystem::path(resolvedCloud(o)) / "snapshots").string();
    return g;
}

// Keeps digits and points and drops the rest, so the text needs a point as its decimal mark:
// "$4.99" reads as 4.99, a text without digits or points as 0.
double fallbackPrice(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    return digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr);
}
} // namespace

std::vector<standins::StoreProduct> defaultStoreProducts(const std::vector<IapEntry>& catalogue) {
    std::vector<standins::StoreProduct> products;
    for (const auto& e : catalogue) {
        const double price = fallbackPrice(e.localizedPrice);
        // Whole cents in 64 bits: a catalogue text with many digits reads as a price beyond int.
        const long long cents = std::llround(price * 100);
        // The two cent digits are written separately to keep a leading zero: 305 cents give 3,
        // then 305 % 100 / 10 = 0 and 305 % 10 = 5, so "3,05 €".
        std::string text = std::to_string(cents / 100) + "," + std::to_string(cents % 100 / 10) +
                           std::to_string(cents % 10) + " €";
        products.push_back({.productIdentifier = e.productIdentifier,
                            .localizedPrice = text,
                            .priceCurrencyCode = "EUR",
                            .priceLocale = "de_DE",
                            .price = price,
                            .priceAmountMicros = std::llround(price * 1000000)});
    }
    return products;
}

OutsideServices::Layers OutsideServices::globalLayers() {
    return {.server = &server,
            .purchases = &purchases,
            .ads = &ads,
            .analytics = &analytics::service(),
            .privacy = &privacy,
            .gamecenter = &gamecenter};
}

// Members are built in the order the header declares them, not the order written here. cloudFolder
// must stay declared before cloud, and preferenceStore before att, which takes its address. The
// default products and the consent answers are read from serviceConfigs, which must be filled by
// now.
OutsideServices::OutsideServices(const OutsideServicesOptions& options)
    : cloudFolder(resolvedCloud(options)),
      cachesFolder(options.caches.value_or(options.documents + ".caches")), cloud({.folder = cloudFolder}),
      preferenceStore(
          options.preferenceStore.value_or(standins::defaultPreferenceStorePath(options.documents))),
      store(options.storeProducts.value_or(defaultStoreProducts(serviceConfigs._iaps))),
      mediation(options.adMediation), att(&preferenceStore), consent(consentTemplates()),
      gameServices(gameServicesOptions(options)) {}

OutsideServices::~OutsideServices() {
    if (registry_)
        for (const auto& name : registered_)
            registry_->remove(name);
}

// A null layer is skipped, so a test can wire just the layers it needs.
void OutsideServices::attach(const Layers& l) {
    if (l.server)
        l.server->setPlatform(
            {.cloud = &cloud, .preferences = &preferenceStore, .gameServices = &gameServices});
    if (l.purchases) l.purchases->setStore(&store);
    if (l.privacy) l.privacy->setConsentService(&consent);
    if (l.gamecenter) l.gamecenter->setPlatform(&gameServices, cachesFolder);
    Privacy* p = l.privacy;
    // Captures the pointer and asks at each call, so a consent that changes later is seen. Without
    // a privacy layer the answer is no.
    auto consentOf = [p](const std::string& key) { return p && p->getProviderConsentsStatus(key); };
    if (l.analytics) {
        l.analytics->setProviders(&analytics);
        l.analytics->setLinks({.consent = consentOf});
    }
    if (l.ads) l.ads->setPlatform(&mediation, &att);
}

// Meant for one registry per object: the destructor removes all the collected names from the
// registry remembered here, which must still exist then.
void OutsideServices::registerSteering(standins::SteeringRegistry& registry) {
    registry_ = &registry;
    auto add = [this, &registry](const std::string& name, standins::SteeringHandler h) {
        registry.add(name, std::move(h));
        registered_.push_back(name);
    };
    add("cloud", [this](const standins::Args& a) { return cloud.steer(a); });
    add("prefs", [this](const standins::Args& a) {
        if (a.size() == 3 && a[0] == "set") {
            // A value that reads as a number is stored as a number, anything else as text.
            auto v = standins::number(a[2]);
            preferenceStore.set("app", a[1], v ? standins::numberJson(*v) : Json(a[2]));
            return standins::ok();
        }
        if (a.empty() || a[0] == "state")
            return standins::ok(
                {{"path", preferenceStore.path()},
                 {"serverSaved", preferenceStore.get("app", GameServer::uploadFlagKey).value_or(Json())}});
        return standins::fail("prefs: set KEY VALUE, state");
    });
    add("store", [this](const standins::Args& a) { return store.steer(a); });
    add("ads", [this](const standins::Args& a) { return mediation.steer(a); });
    add("att", [this](const standins::Args& a) { return att.steer(a); });
    add("analytics", [this](const standins::Args& a) { return analytics.steer(a); });
    add("consent", [this](const standins::Args& a) { return consent.steer(a); });
    add("gameservices", [this](const standins::Args& a) { return gameServices.steer(a); });
    add("stage", [](const standins::Args&) { return standins::ok(standins::recordingStage().toJson()); });
}
