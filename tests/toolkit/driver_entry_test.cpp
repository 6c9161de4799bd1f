// The game binary played through its driver: the first scene, the state the tests rely on, a
// screenshot, steering of the stand-ins, and quitting saves.
#include "driver_client.h"
#include "fresh_folder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string kGame = KESTRELLE_BINARY_DIR "/game/kestrelle";

std::string freshDocuments() {
    return testfolders::freshDocuments("driver_entry").string();
}

nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(DriverEntry, StartsOnTheFirstSceneWithTheModelInItsState) {
    const auto docs = freshDocuments();
    DriverClient app(kGame, {"--documents", docs, "--time", "1767000000", "--seed", "7"});
    ASSERT_TRUE(app.started());
    // The back key on the first scene does nothing: the app neither closes nor moves on.
    ASSERT_TRUE(app.send("advance 100")["ok"]);
    ASSERT_EQ(app.state()["scene"], "PreloadScene");
    EXPECT_TRUE(app.send("key back")["ok"]);
    EXPECT_EQ(app.state()["scene"], "PreloadScene");
    ASSERT_TRUE(app.send("advance 3000")["ok"]);
    const auto s = app.state();
    ASSERT_TRUE(s.is_object()) << s;
    // A first start runs the tutorial picture; either way the preload scene has handed over.
    ASSERT_TRUE(s["scene"].is_string()) << s["scene"];
    EXPECT_NE(s["scene"], "PreloadScene");
    EXPECT_EQ(s["scene"].get<std::string>().find("GameViews."), std::string::npos);
    EXPECT_TRUE(s["overlay"].is_null());
    EXPECT_TRUE(s["panel"].is_string());
    for (const char* id : {"coin", "loupe", "key"})
        EXPECT_TRUE(s["balances"][id].is_number_integer()) << id;
    for (const char* t : {"default", "days", "bonus", "online"})
        EXPECT_EQ(s["indices"][t], 1) << t;
    EXPECT_EQ(s["study"]["completed"], false);
    bool diagnostics = false;
    for (const auto& line : s["log"])
        diagnostics = diagnostics || line.get<std::string>().rfind("level data: ", 0) == 0;
    EXPECT_TRUE(diagnostics) << "the model's figures are printed lines, kept for the driver";

    // The stand-ins answer to `service`; an unknown name is refused in one line.
    EXPECT_TRUE(app.send("service store offline")["ok"]);
    const auto unknown = app.send("service nosuch x");
    EXPECT_FALSE(unknown["ok"]);

    const auto shot = (fs::path(docs) / "first.png").string();
    ASSERT_TRUE(app.send("screenshot " + shot)["ok"]);
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_TRUE(raw);
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    std::set<uint32_t> colours;
    for (int y = 10; y < img->h; y += img->h / 12)
        for (int x = 10; x < img->w; x += img->w / 8)
            colours.insert(*reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(img->pixels) +
                                                              y * img->pitch + x * 4));
    SDL_FreeSurface(img);
    EXPECT_GT(colours.size(), 10u) << "a drawn screen, not an empty frame";
    EXPECT_EQ(app.send("quit")["ok"], true);
    EXPECT_EQ(app.finish(), 0);
}

TEST(DriverEntry, QuitSavesTheGameAndTheBalances) {
    const auto docs = freshDocuments();
    nlohmann::json balances;
    {
        DriverClient app(kGame, {"--documents", docs});
        ASSERT_TRUE(app.send("advance 2000")["ok"]);
        balances = app.state()["balances"];
        // Whatever the start wrote goes; only the quit can bring the files back.
        fs::remove(fs::path(docs) / "gameobjects.json");
        fs::remove(fs::path(docs) / "economyobjects.json");
        EXPECT_TRUE(app.send("quit")["ok"]);
        EXPECT_EQ(app.finish(), 0);
    }
    const auto game = readJson(fs::path(docs) / "gameobjects.json");
    const auto economy = readJson(fs::path(docs) / "economyobjects.json");
    EXPECT_FALSE(game.is_discarded()) << "a whole, readable saved game";
    EXPECT_FALSE(economy.is_discarded());

    // The next start reads what was saved: same balances.
    DriverClient again(kGame, {"--documents", docs});
    ASSERT_TRUE(again.send("advance 2000")["ok"]);
    EXPECT_EQ(again.state()["balances"], balances);
    again.send("quit");
    EXPECT_EQ(again.finish(), 0);
}

TEST(DriverEntry, AHeadlessRunWithoutTheDriverStartsTheGameAndSaves) {
    const auto docs = freshDocuments();
    const auto log = fs::path(docs) / "stderr.txt";
    const std::string command =
        "'" + kGame + "' --headless --documents '" + docs + "' 2>'" + log.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nlevel data: "), std::string::npos) << text;
    EXPECT_NE(text.find("\nbalances: coin "), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(fs::path(docs) / "gameobjects.json"));
}

TEST(DriverEntry, ABadOptionStopsTheStartWithAnExitCode) {
    DriverClient app(kGame, {"--platform", "windows"});
    EXPECT_EQ(app.send("state")["ok"], false);
    EXPECT_EQ(app.finish(), 2);
}

} // namespace

namespace {

TEST(DriverEntry, ANewInstallationRestoresItsProgressFromTheCloudFolderItIsGiven) {
    // An Apple device build with empty documents and a filled cloud account elsewhere (--cloud).
    const auto root = testfolders::freshFolder("driver_entry");
    const auto docs = (root / "documents").string(), cloud = (root / "account").string();
    fs::create_directories(docs);
    fs::create_directories(cloud);
    fs::copy(KESTRELLE_FIXTURES_DIR "/services/cloud_restore", cloud, fs::copy_options::recursive);
    DriverClient app(kGame, {"--documents", docs, "--cloud", cloud, "--platform", "ios", "--store", "apple",
                             "--environment", "device", "--time", "1767000000"});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.send("advance 4000")["ok"]);
    const auto s = app.state();
    EXPECT_EQ(s["indices"]["default"], 5) << "the cloud document's game record";
    EXPECT_EQ(s["balances"]["coin"], 300) << "raised by the key-value store";
    EXPECT_EQ(s["balances"]["key"], 9);
    app.send("quit");
    // The save on quit uploaded the restored balances to the same account.
    const auto uploaded = readJson(fs::path(cloud) / "documents" / "player_save");
    ASSERT_TRUE(uploaded.is_object());
    EXPECT_EQ(uploaded["economyobjects.json"], readJson(fs::path(docs) / "economyobjects.json"));
}

} // namespace
