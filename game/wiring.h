// wiring.h — where the game's layers meet the engine's platform and our stand-ins of the outside
// services. Every link, hook and binding a layer exposes for the platform is made here, once per
// run, and undone when the wiring goes (before the engine does):
//
//   serviceConfigs.setPlatformLinks   links opened, the store review prompt   → engine::Native
//   notifications::bind               the daily reminder, the app badge       → engine::Native
//   notifications::onSuspend          the iOS badge reset at every suspend    ← the engine's system events
//   locales.setDevice                 the device's language and region        ← the engine's device
//   (--locale) ads.setCurrentScreen              the placement of ad impression reports  ← designScene's
//   front scene OutsideServices::attach           cloud, purchases, ads, analytics, consent, game services →
//   stand-ins the driver                        `service NAME …` steering; the state's "analytics" and
//   "purchases"
//
// The model's links between its own layers (the cloud and the balances, purchases and their
// grants, consent for analytics and ads) are made by GameModel; main binds the timers, the
// printed lines and the sounds, which the model's boot needs before anything here.
#pragma once

#include "GameModel/OutsideServices.h"
#include "Utils/locales.h"
#include "Utils/notifications.h"

#include "engine/engine.h"

#include <memory>
#include <optional>
#include <string>

class GameWiring {
public:
    struct Options {
        std::string documents;                  // the app's documents folder
        std::optional<std::string> cloudFolder; // --cloud; default "cloud" beside the documents
    };

    // Connects everything listed above. Needs the deployment settings loaded (the stand-ins read
    // the catalogue and the consent templates) and runs before serviceConfigs.initConfigs(), which
    // starts the review prompt through the links made here.
    GameWiring(engine::Engine& engine, const Options& options);
    ~GameWiring();
    GameWiring(const GameWiring&) = delete;
    GameWiring& operator=(const GameWiring&) = delete;

    OutsideServices& outside() { return *outside_; }

private:
    class NativeNotifications;

    engine::App& app_;
    std::unique_ptr<OutsideServices> outside_;
    std::unique_ptr<NativeNotifications> notifications_;
    localesDevice::FixedDeviceLanguage device_;
    int systemListener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // the state providers outlive us
};
