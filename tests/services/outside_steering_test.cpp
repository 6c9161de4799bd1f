#include "outside_support.h"

using namespace outside_test;

namespace {

class SteeringTest : public OutsideTest {
protected:
    void SetUp() override {
        OutsideTest::SetUp();
        makeServices().registerSteering(registry);
    }
    Json steer(const std::string& name, const standins::Args& args) { return registry.steer(name, args); }
    standins::SteeringRegistry registry;
};

TEST_F(SteeringTest, EveryStandInAnswersByNameAndRefusesWhatItDoesNotKnow) {
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"ads", "analytics", "att", "cloud", "consent",
                                                          "gameservices", "prefs", "stage", "store"}));
    struct Case {
        std::string name;
        standins::Args args;
        bool ok;
    } cases[] = {
        {"store", {"next", "error", "7", "Card declined"}, true},
        {"store", {"next", "sideways"}, false},
        {"store", {"products", "late", "1500"}, true},
        {"store", {"products", "late", "soon"}, false},
        {"ads", {"fill", "off"}, true},
        {"ads", {"play", "-1"}, false},
        {"att", {"status", "denied"}, true},
        {"att", {"answer", "notDetermined"}, false},
        {"consent", {"template", "no-such-template", "yes"}, false},
        {"consent", {"second", "500", "no"}, true},
        {"cloud", {"writes", "fail"}, true},
        {"cloud", {"format", "disk"}, false},
        {"gameservices", {"signin", "maybe"}, false},
        {"prefs", {"set", "serverSaved", "0"}, true},
        {"weather", {"rain"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + (c.args.empty() ? "" : c.args[0]));
        const Json answer = steer(c.name, c.args);
        EXPECT_EQ(answer["ok"], c.ok) << answer.dump();
        if (!c.ok) {
            EXPECT_TRUE(answer["error"].is_string());
        }
    }
    EXPECT_EQ(server.uploadFlag(), 0) << "prefs set reaches the store the cloud layer reads";
}

TEST_F(SteeringTest, SteeredOutcomesReachTheGame) {
    useBuild({.store = "google", .platform = "android"});
    purchases.initPurchases({});
    // The outcome has to be steered before the purchase, since it applies to the next one.
    steer("store", {"next", "error", "7", "Card declined"});
    std::optional<TransactionResult> result;
    purchases.doPurchase(
        {.iap = purchases.getIap("iap.hints_10"), .callback = [&](const auto& r) { result = r; }});
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->activate);
    // The alert joins the steered code and text, so 7 and "Card declined" must both have travelled
    // through the purchase layer.
    EXPECT_EQ(steer("stage", {})["alerts"][0]["message"], "Type: 7\nCard declined");
    // The two lists are added because only the total matters here: even a failed purchase is
    // settled, and exactly once.
    EXPECT_EQ(steer("store", {"state"})["finished"].size() + steer("store", {"state"})["consumed"].size(),
              1u);

    // A cloud change from another device, and a state answer the driver can show.
    steer("cloud", {"set", "loupe", "12"});
    EXPECT_EQ(steer("cloud", {})["keyvalue"]["loupe"], 12);
    steer("consent", {"error", "on"});
    privacy.initPrivacy([](const Privacy::InitResult&) {});
    EXPECT_FALSE(privacy.getProviderConsentsStatus("gameStats"));
}

TEST_F(SteeringTest, HandlersLeaveWithTheirStandIns) {
    services.reset();
    EXPECT_TRUE(registry.names().empty());
    EXPECT_EQ(registry.steer("store", {"state"})["ok"], false);
}

} // namespace
