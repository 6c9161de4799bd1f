#include "outside_support.h"

using namespace outside_test;

namespace {

class CloudSaveTest : public OutsideTest {
protected:
    // Balances the cloud layer sees, and every grant it makes through the game model's path.
    Json balances = {{"coin", 0}, {"loupe", 0}, {"key", 0}};
    std::vector<Json> grants;

    void SetUp() override {
        OutsideTest::SetUp();
        makeServices();
        linkLocalSave({});
    }
    // The game model's links; `localSaveStamp` stands for the local save (none without it).
    void linkLocalSave(std::function<std::optional<int64_t>()> localSaveStamp) {
        server.setLinks({.balances = [this] { return balances; },
                         .performEconomy =
                             [this](const Json& price) {
                                 grants.push_back(price);
                                 for (const auto& [id, v] : price.items())
                                     balances[id] = balances[id].get<int64_t>() + v.get<int64_t>();
                             },
                         .initGamecenter = [](standins::GameServicesStandin*) {},
                         .localSaveStamp = std::move(localSaveStamp)});
    }
    // Runs the start-up answer of the cloud layer and returns its serverData.
    std::optional<Json> start() {
        std::optional<Json> data;
        server.initGameserver([&data](const GameServer::InitResult& r) { data = r.serverData; });
        return data;
    }
    void putDocument(const std::string& text) {
        writeText(root / "cloud" / "documents" / "player_save", text);
    }
    void putKv(const Json& values) { writeText(root / "cloud" / "keyvalue.json", values.dump()); }
};

TEST_F(CloudSaveTest, DocumentRecordsComeWholeAndOnlyThoseItHolds) {
    const Json game = {{"questions", {{"quiestionIndex", 12}}}};
    putDocument(Json{{"gameobjects.json", game}}.dump());
    auto data = start();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, (Json{{"gameobjects.json", game}}));
}

TEST_F(CloudSaveTest, KeyValueStoreOnlyRaisesBalances) {
    struct Case {
        int64_t local;
        Json cloud;
        int64_t expected;
    } cases[] = {{50, 80, 80}, {80, 50, 80}, {0, -5, 0}, {10, "999", 10}, {10, 12.7, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cloud.dump());
        balances["coin"] = c.local;
        grants.clear();
        putKv({{"coin", c.cloud}, {"gold", 1000}});
        ASSERT_TRUE(start());
        EXPECT_EQ(balances["coin"], c.expected);
        for (const auto& g : grants)
            EXPECT_FALSE(g.contains("gold")) << "only the game's currencies are granted";
    }
}

TEST_F(CloudSaveTest, UploadFlagDecidesWhetherTheDocumentIsRead) {
    std::optional<int64_t> localStamp = 4; // a local save of stamp 4 is on the device
    linkLocalSave([&localStamp] { return localStamp; });
    const Json newer = {{"gameobjects.json", {{"saveStamp", 5}}}};
    putDocument(newer.dump());
    // No flag stored (a new device): the document is read and, being newer, used.
    EXPECT_EQ(server.uploadFlag(), 1);
    EXPECT_EQ(*start(), newer);

    // A confirmed upload stores 0; the next start keeps the local files, but still tops up.
    server.saveGameserver({{.fileName = "gameobjects.json", .contents = {{"saveStamp", 5}}}});
    EXPECT_EQ(services->preferenceStore.get("app", "serverSaved"), Json(0));
    putKv({{"key", 7}});
    EXPECT_TRUE(start()->empty());
    EXPECT_EQ(balances["key"], 7);
    // ...unless the local save has gone: then the document is read whatever the flag says.
    localStamp.reset();
    EXPECT_EQ(*start(), (Json{{"gameobjects.json", {{"saveStamp", 5}}}}));
    localStamp = 5;

    // A failed upload leaves 1, so the next start reads the document, but the older copy it still
    // holds does not replace the newer local save.
    services->cloud.setFailWrites(true);
    server.saveGameserver({{.fileName = "gameobjects.json", .contents = {{"saveStamp", 6}}}});
    EXPECT_EQ(services->preferenceStore.get("app", "serverSaved"), Json(1));
    localStamp = 6;
    EXPECT_TRUE(start()->empty());
    EXPECT_TRUE(printed("cloud save: the cloud document (save 5) is not newer than the local save (6), "
                        "the local files stay"));
}

TEST_F(CloudSaveTest, OnlyANewerDocumentOrAMissingLocalSaveBringsTheCloudCopyBack) {
    struct Case {
        std::optional<int64_t> local;
        Json document;
        bool used;
    } cases[] = {
        {std::nullopt, {{"gameobjects.json", {{"a", 1}}}}, true}, // a new installation
        {std::nullopt, {{"economyobjects.json", Json::array()}}, true},
        {0, {{"gameobjects.json", {{"a", 1}}}}, false},           // neither has a stamp
        {3, {{"gameobjects.json", {{"saveStamp", 3}}}}, false},   // the same save
        {3, {{"gameobjects.json", {{"saveStamp", 2}}}}, false},   // an upload that failed
        {3, {{"gameobjects.json", {{"saveStamp", 9}}}}, true},    // saved later on another device
        {3, {{"gameobjects.json", {{"saveStamp", "9"}}}}, false}, // not a number
        {3, {{"gameobjects.json", {{"saveStamp", -9}}}}, false},
        {3, {{"economyobjects.json", Json::array()}}, false}, // no saved game record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document.dump() + " local " + (c.local ? std::to_string(*c.local) : "none"));
        linkLocalSave([&c] { return c.local; });
        putDocument(c.document.dump());
        EXPECT_EQ(*start(), c.used ? c.document : Json::object());
    }
}

TEST_F(CloudSaveTest, UploadWritesBundleAndBalances) {
    ASSERT_TRUE(start());
    balances = {{"coin", 120}, {"loupe", 3}, {"key", 1}};
    server.saveGameserver({{.fileName = "gameobjects.json", .contents = {{"q", 1}}},
                           {.fileName = "iapdata.json", .contents = Json::object()}});
    EXPECT_EQ(Json::parse(*services->cloud.documentText("player_save")),
              (Json{{"gameobjects.json", {{"q", 1}}}, {"iapdata.json", Json::object()}}));
    EXPECT_EQ(services->cloud.kvValues(), balances);
}

TEST_F(CloudSaveTest, MalformedOrForeignDocumentGivesNoRecords) {
    for (const std::string text : {"{\"gameobjects.json\": {", "[1,2]", "\"text\"", ""}) {
        SCOPED_TRACE(text);
        putDocument(text);
        auto data = start();
        ASSERT_TRUE(data) << "start-up goes on from the local files";
        EXPECT_TRUE(data->empty());
    }
    EXPECT_TRUE(printed("cloud save: the cloud document is not valid, the local files stay"));
}

TEST_F(CloudSaveTest, OfflineCloudStartsFromLocalFiles) {
    putDocument(Json{{"gameobjects.json", Json::object()}}.dump());
    services->cloud.setOffline(true);
    auto data = start();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->empty());
}

TEST_F(CloudSaveTest, LateCloudAnswersOnceAndLaterChangesRaiseBalances) {
    services->cloud.latency().setHeld();
    int answers = 0;
    server.initGameserver([&answers](const GameServer::InitResult&) { ++answers; });
    EXPECT_EQ(answers, 0) << "start-up waits for the cloud";
    // A change reported before the balances are loaded is not applied yet...
    services->cloud.remoteChange("coin", 40);
    EXPECT_TRUE(grants.empty());
    services->cloud.latency().setNow();
    services->cloud.latency().releaseHeld();
    EXPECT_EQ(answers, 1);
    // ...but the read after the answer picks it up, and a later change from another device too.
    EXPECT_EQ(balances["coin"], 40);
    EXPECT_EQ(standins::steering().steer("cloud", {"set", "coin", "90"})["ok"], false)
        << "not registered yet";
    services->registerSteering(standins::steering());
    EXPECT_EQ(standins::steering().steer("cloud", {"set", "coin", "90"})["ok"], true);
    EXPECT_EQ(balances["coin"], 90);
}

TEST_F(CloudSaveTest, CloudStaysOffOnGoogleAndInTheSimulator) {
    for (const Build& b :
         {Build{.store = "google", .platform = "android"}, Build{.environment = "simulator"}}) {
        SCOPED_TRACE(b.store + "/" + b.environment);
        useBuild(b);
        putDocument(Json{{"gameobjects.json", Json::object()}}.dump());
        auto data = start();
        ASSERT_TRUE(data) << "answers at once";
        EXPECT_TRUE(data->empty());
        server.saveGameserver({{.fileName = "gameobjects.json", .contents = {{"x", 1}}}});
        EXPECT_EQ(services->cloud.writes(), 0);
        EXPECT_FALSE(std::filesystem::exists(root / "cloud" / "keyvalue.json"));
    }
}

TEST_F(CloudSaveTest, SnapshotBackendReadsAndWritesWhenSignedIn) {
    useBuild({.store = "google", .platform = "android"});
    auto& gs = services->gameServices;
    writeText(root / "cloud" / "snapshots" / "player_save", R"({"iapdata.json":{}})");
    std::optional<GameServer::FileAnswer> answer;
    auto init = [&] {
        answer.reset();
        server.initServer({.data = {{"cloud", true}, {"serverSaved", 1}},
                           .initComplete = [&answer](const GameServer::FileAnswer& a) { answer = a; }});
    };
    init();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isError) << "not signed in";

    gs.options().signedIn = true;
    init();
    ASSERT_TRUE(answer && !answer->isError);
    EXPECT_EQ(answer->contents, R"({"iapdata.json":{}})");
    EXPECT_EQ(gs.grantedScopes(), std::vector<std::string>{"drive.appdata"});

    server.saveGameserver({{.fileName = "gameobjects.json", .contents = {{"n", 3}}}});
    EXPECT_EQ(readText(root / "cloud" / "snapshots" / "player_save"), R"({"gameobjects.json":{"n":3}})");
    EXPECT_EQ(server.uploadFlag(), 0);
}

} // namespace
