// The picture pair view played through the game binary's driver: the driver's zone positions are
// where the zones show, before and after a pinch, and a tap there finds the zone on both pictures.
#include "driver_client.h"
#include "fresh_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

const std::string kGame = KESTRELLE_BINARY_DIR "/game/kestrelle";

std::string freshDocuments() {
    return testfolders::freshDocuments("play-driver").string();
}

TEST(PictureViewDriver, ZonePositionsInTheStateAreWhereTapsFindThem) {
    DriverClient app(kGame, {"--documents", freshDocuments(), "--seed", "7"});
    app.send("advance 3000");
    nlohmann::json play = app.state()["play"];
    ASSERT_TRUE(play.is_object()) << play.dump();
    ASSERT_GE(play["zones"].size(), 2u);
    const nlohmann::json z = play["zones"][1];
    const double ax = z["a"]["x"], ay = z["a"]["y"], r = z["r"];
    EXPECT_NEAR(z["b"]["x"].get<double>(), ax, 0.5);
    EXPECT_NEAR(z["b"]["y"].get<double>() - ay, 452, 0.5); // the bottom picture, a field and a gap lower

    // Zoom the top picture about its centre: both pictures show the zone twice as large, moved out.
    const auto top = app.send("find game.top")["objects"][0];
    const double cx = top["x"], cy = top["y"];
    app.send("pinch " + std::to_string(cx) + " " + std::to_string(cy) + " 100 200 300");
    app.send("advance 1500");
    play = app.state()["play"];
    const nlohmann::json zoomed = play["zones"][1];
    const double s = zoomed["r"].get<double>() / r;
    EXPECT_NEAR(s, 2, 0.05);
    EXPECT_NEAR(zoomed["a"]["x"].get<double>() - cx, (ax - cx) * s, 1.5);
    EXPECT_NEAR(zoomed["b"]["y"].get<double>() - zoomed["a"]["y"].get<double>(), 452, 0.5);

    // A tap on the bottom picture, inside the zone's square as shown now and off its centre toward
    // the viewport's centre (where a square of the unzoomed size would have missed).
    const double bcx = zoomed["b"]["x"], bcy = zoomed["b"]["y"], shownR = zoomed["r"];
    const double bottomCentreY = cy + 452;
    const double bx = bcx + (bcx > cx ? -0.8 : 0.8) * shownR;
    const double by = bcy + (bcy > bottomCentreY ? -0.8 : 0.8) * shownR;
    ASSERT_LT(std::abs(by - bottomCentreY), 221) << "the point left the bottom viewport";
    app.send("tap " + std::to_string(bx) + " " + std::to_string(by));
    app.send("advance 2000");
    play = app.state()["play"];
    EXPECT_EQ(play["rights"], 1);
    EXPECT_EQ(play["errors"], 0);
    EXPECT_EQ(play["zones"][1]["found"], true);
    EXPECT_EQ(play["zones"][1]["by"], "player");
    app.send("quit");
}

} // namespace
