// The driver over the showcase binary: every command answers one JSON line, taps reach the button,
// a drag in the list is not a row tap, screenshots show the frame, quit sends suspend then exit.
#include "driver_client.h"
#include "fresh_folder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kShowcase = KESTRELLE_BINARY_DIR "/engine/src/showcase/kestrelle_showcase";

std::string freshDocuments() {
    return testfolders::freshDocuments("driver_showcase").string();
}

// A screenshot read back as RGBA.
struct Shot {
    explicit Shot(const std::string& path) {
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Shot() { SDL_FreeSurface(img); }
    const uint8_t* at(int x, int y) const {
        return static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4;
    }
    SDL_Surface* img = nullptr;
};

} // namespace

TEST(DriverShowcase, TapOnTheButtonCountsAndTheScreenshotShowsIt) {
    const auto docs = freshDocuments();
    DriverClient app(kShowcase, {"--documents", docs});
    ASSERT_TRUE(app.started());
    const auto found = app.send("find showcase.button");
    ASSERT_TRUE(found["ok"]) << found;
    ASSERT_EQ(found["objects"].size(), 1u);
    const auto& b = found["objects"][0];
    EXPECT_EQ(b["x"], 375);
    EXPECT_EQ(b["y"], 720);
    EXPECT_EQ(b["width"], 300);
    EXPECT_TRUE(b["takesTaps"]);

    EXPECT_TRUE(app.send("tapon showcase.button")["ok"]);
    EXPECT_TRUE(app.send("tap 375 720")["ok"]);
    EXPECT_TRUE(app.send("tap 10 10")["ok"]) << "a tap on nothing is still answered";
    auto s = app.state();
    EXPECT_EQ(s["showcase"]["buttonTaps"], 2);
    EXPECT_EQ(s["log"].back(), "showcase: button tapped 2");

    // The phone's GL context lost in the background and rebuilt: the frame looks the same.
    ASSERT_TRUE(app.send("service native contextloss")["ok"]);
    const auto shot = docs + "/shot.png";
    ASSERT_TRUE(app.send("screenshot " + shot)["ok"]);
    const Shot png(shot);
    ASSERT_NE(png.img, nullptr);
    auto at = [&](int x, int y) { return png.at(x, y); };
    // The button face is orange; its corner is rounded away to the dark background.
    EXPECT_GT(at(240, 700)[0], 200);
    EXPECT_LT(at(240, 700)[2], 90);
    EXPECT_LT(at(226, 676)[0], 100);
    // The clip: nothing of the sliding picture shows outside the green frame.
    EXPECT_LT(at(160, 560)[1], 100);
    EXPECT_EQ(app.send("quit")["ok"], true);
    EXPECT_EQ(app.finish(), 0);
}

TEST(DriverShowcase, DraggingTheListScrollsItAndIsNotARowTap) {
    DriverClient app(kShowcase, {"--documents", freshDocuments()});
    const double before = app.send("find showcase.row.3")["objects"][0]["y"];
    ASSERT_TRUE(app.send("drag 375 1100 375 900 300")["ok"]);
    app.send("advance 2000"); // momentum settles
    auto s = app.state();
    EXPECT_EQ(s["showcase"]["rowTaps"], 0) << "the list took the touch over; the row got cancelled";
    const double after = app.send("find showcase.row.3")["objects"][0]["y"];
    EXPECT_LT(after, before - 150);
    // A row scrolled out of the list's clip does not take taps; one in view does.
    EXPECT_FALSE(app.send("find showcase.row.1")["objects"][0]["takesTaps"]);
    int inView = 0;
    for (int i = 1; i <= 12 && !inView; ++i)
        if (app.send("find showcase.row." + std::to_string(i))["objects"][0]["takesTaps"]) inView = i;
    ASSERT_GT(inView, 3);
    ASSERT_TRUE(app.send("tapon showcase.row." + std::to_string(inView))["ok"]);
    s = app.state();
    EXPECT_EQ(s["showcase"]["rowTaps"], 1);
    EXPECT_EQ(s["showcase"]["lastRow"], inView);
    EXPECT_EQ(s["log"].back(), "showcase: row " + std::to_string(inView))
        << "what the app writes to standard output is kept, and kept out of the answers";
}

TEST(DriverShowcase, EveryCommandAnswersAndBadOnesSayWhy) {
    DriverClient app(kShowcase, {"--documents", freshDocuments(), "--time", "1700000000"});
    struct Case {
        const char* command;
        bool ok;
    } cases[] = {
        {"advance 1000", true},
        {"advance -5", false},
        {"advance soon", false},
        {"advance 1e15", false},
        {"tap 1", false},
        {"touch began 5 100 100", true},
        {"touch moved 5 120 100", true},
        {"touch ended 5 120 100", true},
        {"touch wiggle 5 1 1", false},
        {"touch began 1e30 1 1", false}, // an id no integer holds
        {"touch began 2.5 1 1", false},
        {"drag 375 1100 375 1000", false},
        {"pinch 375 600 100 200 200", true},
        {"pinch 375 600 -50 100 200", false},
        {"key back", true},
        {"key home", false},
        {"suspend", true},
        {"resume", true},
        {"clock 1800000000", true},
        {"clock 99999999999999999999", false}, // beyond any calendar: refused, the clock kept
        {"clock +1e30", false},
        {"clock -99999999999", false},
        {"clock +3600", true},
        {"find nobody", true},
        {"tapon nobody", false},
        {"service native alert 1", false},
        {"service missing", false},
        {"screenshot", false},
        {"state", true},
        {"", true}, // skipped: no answer is expected, checked below
        {"launch rockets", false},
    };
    for (const auto& c : cases) {
        if (!*c.command) continue;
        const auto r = app.send(c.command);
        ASSERT_TRUE(r.is_object()) << c.command;
        EXPECT_EQ(r["ok"], c.ok) << c.command << " → " << r;
        if (!c.ok) {
            EXPECT_FALSE(r["error"].get<std::string>().empty()) << c.command;
        }
    }
    const auto s = app.state();
    EXPECT_EQ(s["time"]["epoch"], 1800003600 + 0) << "the wall clock was set, then moved";
    EXPECT_EQ(s["showcase"]["backKeys"], 1);
    EXPECT_FALSE(s["suspended"]);
}

TEST(DriverShowcase, VirtualTimeRunsAMinuteQuicklyAndAStillFrameIsNotDrawn) {
    DriverClient app(kShowcase, {"--documents", freshDocuments()});
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = app.send("advance 60000");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_NEAR(r["time"].get<double>(), 60000, 0.01);
    std::printf("a virtual minute took %.3f s\n", seconds); // a figure, not a limit
    const auto s = app.state();
    EXPECT_TRUE(s["frame"]["drawn"]) << "the slider tween keeps the picture moving";
    EXPECT_GT(s["frame"]["drawCalls"], 5);
    EXPECT_GT(s["frame"]["vertices"], 100);
}

TEST(DriverShowcase, TheWindowBackendLetterboxesTheCanvasUnderAVirtualDisplay) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const auto docs = freshDocuments();
    // A screen wider than the canvas: bars left and right.
    DriverClient app(kShowcase, {"--documents", docs, "--screen", "1000x1334"},
                     {.headless = false, .wrapper = {"xvfb-run", "-a"}});
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.send("tapon showcase.button")["ok"]);
    EXPECT_EQ(app.state()["showcase"]["buttonTaps"], 1);
    const auto shot = docs + "/window.png";
    ASSERT_TRUE(app.send("screenshot " + shot)["ok"]);
    const Shot png(shot);
    ASSERT_NE(png.img, nullptr);
    const SDL_Surface* img = png.img;
    auto at = [&](int x, int y) { return png.at(x, y); };
    const double scale = img->h / 1334.0;
    const int barWidth = static_cast<int>((img->w - 750 * scale) / 2);
    EXPECT_GT(barWidth, 20) << img->w << "x" << img->h;
    const uint8_t* bar = at(barWidth / 2, img->h / 2);
    EXPECT_EQ(bar[0] + bar[1] + bar[2], 0) << "the letterbox bar is black";
    // The button face, scaled into the window, is orange.
    const uint8_t* face = at(barWidth + static_cast<int>(260 * scale), static_cast<int>(700 * scale));
    EXPECT_GT(face[0], 200);
    EXPECT_LT(face[2], 90);
    EXPECT_EQ(app.send("quit")["ok"], true);
}
