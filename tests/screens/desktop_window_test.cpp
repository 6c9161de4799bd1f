// The desktop window's habits, played through the game binary in a real window on a virtual
// display: it opens where and as large as it was left, F11 switches full screen on and off, and
// ending the game writes where the window was, full screen included, for the next start. Without
// --documents the saves and the window's place live in the XDG data folder.
#include "driver_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kGame = std::string(KESTRELLE_BINARY_DIR) + "/game/kestrelle";

// A test writes window.json before start(), reads the live window through the driver's state, and
// reads the file again only after finish(), since the game writes its placement as it ends. Each
// test has its own folder, named after it.
class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The shell's command -v returns non-zero when the tool is missing. Skipping in SetUp also
        // keeps the test body from running.
        if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xvfb-run is not installed";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "desktop_window" / info->name();
        // Leftovers of an earlier run go first, as an old window.json would decide where the
        // window opens.
        fs::remove_all(root);
        docs = root / "documents";
        fs::create_directories(docs);
    }

    // The game in a window on a 1600x1200 virtual display.
    std::unique_ptr<DriverClient> start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--documents", docs.string(), "--time", "1800000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Headless mode is off so that a real window exists to measure, and -a lets xvfb-run pick
        // a free display number, so runs side by side do not collide.
        auto app = std::make_unique<DriverClient>(
            kGame, args,
            DriverLaunch{.headless = false, .wrapper = {"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24"}});
        // ASSERT_TRUE cannot be used here because the function returns a value; a failed start is
        // recorded and the client is still returned.
        EXPECT_TRUE(app->send("advance 500")["ok"]) << "the game did not start";
        return app;
    }
    void writePlacement(const std::string& text) {
        std::ofstream(docs / "window.json") << text;
    }
    json savedPlacement() const {
        std::ifstream in(docs / "window.json");
        // A missing or malformed file gives a discarded value, not an exception.
        return json::parse(in, nullptr, false);
    }
    static bool logHas(const json& state, const std::string& text) {
        for (const auto& line : state["log"])
            if (line.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    fs::path root, docs;
};

TEST_F(DesktopWindow, OpensWhereItWasLeftAndF11TogglesFullScreen) {
    writePlacement(R"({"x":120,"y":80,"width":600,"height":1000,"maximized":false,"fullScreen":false})");
    {
        auto app = start();
        json w = app->state()["window"];
        EXPECT_EQ(w["x"], 120);
        EXPECT_EQ(w["y"], 80);
        EXPECT_EQ(w["width"], 600);
        EXPECT_EQ(w["height"], 1000);
        EXPECT_FALSE(w["fullScreen"]);

        ASSERT_TRUE(app->send("key f11")["ok"]);
        ASSERT_TRUE(app->send("advance 200")["ok"]);
        w = app->state()["window"];
        EXPECT_TRUE(w["fullScreen"]);
        EXPECT_EQ(w["width"], 1600) << "full screen is the desktop's size";
        // While full screen, the state carries two sizes: the current 1600 and the windowed 600
        // under "saved".
        EXPECT_EQ(w["saved"]["width"], 600) << "the windowed size is kept";
        ASSERT_TRUE(app->send("quit")["ok"]);
        EXPECT_EQ(app->finish(), 0);
    }
    const json saved = savedPlacement();
    // The file holds the full-screen flag together with the windowed rectangle, not the 1600-wide
    // one; the second start needs both to open full screen and still return to 600 x 1000.
    EXPECT_TRUE(saved["fullScreen"]) << saved.dump();
    EXPECT_EQ(saved["x"], 120);
    EXPECT_EQ(saved["height"], 1000);
    EXPECT_TRUE(fs::exists(docs / "preferencesdata.json")) << "ending the game saved its progress too";

    // The next start is full screen again; F11 gives the old window back.
    auto app = start();
    EXPECT_TRUE(app->state()["window"]["fullScreen"]);
    ASSERT_TRUE(app->send("key f11")["ok"]);
    ASSERT_TRUE(app->send("advance 200")["ok"]);
    const json w = app->state()["window"];
    EXPECT_FALSE(w["fullScreen"]);
    EXPECT_EQ(w["x"], 120);
    EXPECT_EQ(w["width"], 600);
    EXPECT_EQ(w["height"], 1000);
    app->send("quit");
    EXPECT_EQ(app->finish(), 0);
    EXPECT_FALSE(savedPlacement()["fullScreen"]);
}

TEST_F(DesktopWindow, AnUnusableSavedPlaceOpensCentredAndABadFileIsReportedAndReplaced) {
    struct Case {
        const char* name;
        const char* file;
        bool warned;
        int width, height; // of the window opened
    };
    // Nothing usable saved: the canvas's shape fits 90% of the 1200-unit-high display (607x1080).
    for (const Case& c : {
             // A readable placement keeps its size and loses only its position: 600 x 1000 stays,
             // and 900 x 3000 is cut to the display's height of 1200. Neither is reported.
             Case{"off every display", R"({"x":5000,"y":80,"width":600,"height":1000})", false, 600, 1000},
             Case{"larger than the display", R"({"x":9000,"y":0,"width":900,"height":3000})", false, 900,
                  1200},
             Case{"not a placement", R"({"x":"left","y":0,"width":600,"height":1000})", true, 607, 1080},
             Case{"cut short", R"({"x":120,"y":)", true, 607, 1080},
         }) {
        SCOPED_TRACE(c.name);
        writePlacement(c.file);
        auto app = start();
        // The state is kept in a variable because w below is a reference into it, and the log is
        // read from the same snapshot.
        const json s = app->state();
        const json& w = s["window"];
        EXPECT_EQ(logHas(s, "window.json"), c.warned) << s["log"].dump(1);
        EXPECT_EQ(w["width"], c.width);
        EXPECT_EQ(w["height"], c.height);
        // Equal margins give 2 * x + width = 1600: for 600 wide, x is 500. For 607 the margin is
        // 496.5, so x is 496 or 497 and the sum 1599 or 1601, hence the tolerance of 1.
        EXPECT_NEAR(w["x"].get<int>() * 2 + c.width, 1600, 1) << "centred: " << w.dump();
        app->send("quit");
        EXPECT_EQ(app->finish(), 0);
        const json saved = savedPlacement();
        // The type is tested first because indexing a discarded value by key would throw.
        EXPECT_TRUE(saved.is_object() && saved["width"] == c.width)
            << "a whole placement replaces the old file";
    }
}

TEST_F(DesktopWindow, SavesAndTheWindowsPlaceLiveInTheXdgDataFolder) {
    const fs::path data = root / "xdg-data";
    // The variable has to be set before the client is created, as the game takes its environment
    // from this process when it is launched.
    ASSERT_EQ(setenv("XDG_DATA_HOME", data.c_str(), 1), 0); // this test's process only
    // start() always passes --documents, so this test launches the game itself without it.
    DriverClient app(kGame, {"--time", "1800000000"},
                     {.headless = false, .wrapper = {"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24"}});
    ASSERT_TRUE(app.send("advance 3000")["ok"]);
    ASSERT_TRUE(app.send("key f11")["ok"]);
    ASSERT_TRUE(app.send("quit")["ok"]);
    EXPECT_EQ(app.finish(), 0);
    const fs::path folder = data / "Kestrelle" / "kestrelle";
    EXPECT_TRUE(fs::is_regular_file(folder / "preferencesdata.json"));
    std::ifstream in(folder / "window.json");
    EXPECT_EQ(json::parse(in, nullptr, false).value("fullScreen", false), true);
    // SetUp created this folder empty, so anything in it now would have come from this run.
    EXPECT_TRUE(fs::is_empty(docs)) << "nothing in the documents of other starts";
}

} // namespace
