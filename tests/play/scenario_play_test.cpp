// A picture played through the driver the way a finger plays it: the loupe's hint on both pictures,
// taps ignored during the penalty countdown, a tap on a zone at zoom 3 after a pan, and the taps
// around the end of a pinch. Each scenario leaves a screenshot under test-output/play/.
#include "play_scenes_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace {

PlayedGame::Saved withLoupes(int loupes) {
    return {.economy = nlohmann::json::array(
                {{{"id", "coin"}, {"v", 10}}, {{"id", "loupe"}, {"v", loupes}}, {{"id", "key"}, {"v", 2}}})};
}

// The visible objects of that name, top to bottom.
std::vector<nlohmann::json> shown(PlayedGame& game, const std::string& name) {
    std::vector<nlohmann::json> out;
    const auto found = game.send("find " + name);
    for (const auto& o : found["objects"])
        if (o.value("visible", false)) out.push_back(o);
    std::sort(out.begin(), out.end(), [](const auto& l, const auto& r) { return l["y"] < r["y"]; });
    return out;
}

double dist(const nlohmann::json& p, const nlohmann::json& q) {
    return std::hypot(p["x"].get<double>() - q["x"].get<double>(),
                      p["y"].get<double>() - q["y"].get<double>());
}

// The unfound zone nearest to a point on picture "a" or "b"; -1 when none is left.
int nearestUnfound(const nlohmann::json& zones, const nlohmann::json& at, const char* picture) {
    int best = -1;
    for (int i = 0; i < static_cast<int>(zones.size()); ++i)
        if (!zones[i]["found"].get<bool>() &&
            (best < 0 || dist(zones[i][picture], at) < dist(zones[best][picture], at)))
            best = i;
    return best;
}

TEST(ScenarioPlay, ALoupeSpentShowsItsHintBesideTheSameZoneOnBothPictures) {
    PlayedGame game(withLoupes(3));
    ASSERT_TRUE(game.toPlay());
    game.advance(1000);
    ASSERT_TRUE(game.screenshot("scenario_rest.png"));
    EXPECT_TRUE(shown(game, "game.hint").empty());

    ASSERT_TRUE(game.send("tapon game.loupe").value("ok", false));
    game.advance(800);
    EXPECT_EQ(game.balance("loupe"), 2);
    const auto hints = shown(game, "game.hint");
    ASSERT_EQ(hints.size(), 2u) << "one cursor on each picture";
    const auto zones = game.zones();
    const int onTop = nearestUnfound(zones, hints[0], "a");
    ASSERT_GE(onTop, 0);
    EXPECT_EQ(nearestUnfound(zones, hints[1], "b"), onTop) << "both cursors point at one zone";
    const double r = zones[onTop]["r"];
    EXPECT_LT(dist(hints[0], zones[onTop]["a"]), r + 150) << "the cursor stands by its zone";
    // The pictures are in step, so the cursors stand the same way from their zones.
    for (const char* axis : {"x", "y"}) {
        EXPECT_NEAR(hints[1][axis].get<double>() - zones[onTop]["b"][axis].get<double>(),
                    hints[0][axis].get<double>() - zones[onTop]["a"][axis].get<double>(), 1)
            << axis;
    }
    ASSERT_TRUE(game.screenshot("scenario_hint.png"));

    // Found on the bottom picture, the hinted zone takes both cursors away.
    const auto b = zones[onTop]["b"];
    game.tap(b["x"].get<double>(), b["y"].get<double>());
    game.advance(1500);
    EXPECT_EQ(game.zones()[onTop]["found"], true);
    EXPECT_TRUE(shown(game, "game.hint").empty());
    EXPECT_EQ(game.balance("loupe"), 2);
}

// Nothing moves on a picture nobody touches, so no frame needs drawing; after a countdown and a
// found zone the scene comes to rest again.
TEST(ScenarioPlay, AStillPlaySceneDrawsNothing) {
    PlayedGame game(withLoupes(3));
    ASSERT_TRUE(game.toPlay());
    const auto changedFrames = [&] {
        game.advance(15000); // openings, stars, countdowns and their snow end
        game.state();        // draws what changed in those frames, which were stepped undrawn
        int changed = 0;
        for (int i = 0; i < 30; ++i) {
            game.advance(17);
            changed += game.state()["frame"]["drawn"].get<bool>();
        }
        return changed;
    };
    EXPECT_EQ(changedFrames(), 0) << "at rest";
    for (int i = 0; i < 3; ++i)
        game.tapEmpty();
    game.advance(3600);
    game.tapZone(0);
    EXPECT_EQ(changedFrames(), 0) << "after a countdown and a find";
}

TEST(ScenarioPlay, DuringThePenaltyCountdownEvenATapOnAZoneDoesNothing) {
    PlayedGame game(withLoupes(3));
    ASSERT_TRUE(game.toPlay());
    for (int i = 0; i < 3; ++i)
        game.tapEmpty();
    game.advance(1000);
    ASSERT_TRUE(game.screenshot("scenario_countdown.png"));
    game.tapZone(0);
    game.advance(500);
    game.tapEmpty();
    auto play = game.state()["play"];
    EXPECT_EQ(play["rights"], 0);
    EXPECT_EQ(play["errors"], 3);
    EXPECT_EQ(play["zones"][0]["found"], false);
    EXPECT_TRUE(play["paused"].get<bool>());

    game.advance(2100); // 3.5 s after the third wrong tap
    play = game.state()["play"];
    ASSERT_FALSE(play["paused"].get<bool>());
    EXPECT_EQ(play["errors"], 3) << "one countdown, no error counted in it";
    game.tapZone(0);
    game.advance(1500);
    EXPECT_EQ(game.state()["play"]["rights"], 1);
}

TEST(ScenarioPlay, AtZoomThreeAndPannedAZoneIsFoundWhereTheStateShowsIt) {
    PlayedGame game(withLoupes(3));
    ASSERT_TRUE(game.toPlay());
    const double r0 = game.zones()[0]["r"];
    const auto top = game.send("find game.top")["objects"][0];
    const double cx = top["x"], cy = top["y"];
    const auto at = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
    // Spread well past the limit: the pictures stop at three times their size.
    game.send("pinch " + at(cx) + " " + at(cy) + " 100 400 300");
    game.advance(500);
    const auto zoomed = game.zones();

    // One finger brings zone 1 from wherever the zoom put it to the middle of the top picture.
    const double dx = std::round(cx - zoomed[0]["a"]["x"].get<double>());
    const double dy = std::round(cy - zoomed[0]["a"]["y"].get<double>());
    const double x0 = std::round(cx - dx / 2), y0 = std::round(cy - dy / 2);
    game.send("drag " + at(x0) + " " + at(y0) + " " + at(x0 + dx) + " " + at(y0 + dy) + " 300");
    game.advance(1500);

    auto play = game.state()["play"];
    EXPECT_EQ(play["errors"], 0) << "neither the pinch nor the pan is a tap";
    const auto panned = play["zones"];
    for (size_t i = 0; i < panned.size(); ++i) {
        EXPECT_NEAR(panned[i]["r"].get<double>() / r0, 3, 0.01) << "zone " << i;
        EXPECT_NEAR(panned[i]["a"]["x"].get<double>() - zoomed[i]["a"]["x"].get<double>(), dx, 1) << i;
        EXPECT_NEAR(panned[i]["a"]["y"].get<double>() - zoomed[i]["a"]["y"].get<double>(), dy, 1) << i;
        EXPECT_NEAR(panned[i]["b"]["y"].get<double>() - panned[i]["a"]["y"].get<double>(), 452, 0.5)
            << "the bottom picture follows the pan";
        EXPECT_NEAR(panned[i]["b"]["x"].get<double>(), panned[i]["a"]["x"].get<double>(), 0.5);
    }
    ASSERT_TRUE(game.screenshot("scenario_zoomed.png"));

    // Off its centre by most of its shown size, still inside the zone's square.
    const double r = panned[0]["r"];
    game.tap(panned[0]["a"]["x"].get<double>() + 0.7 * r, panned[0]["a"]["y"].get<double>() - 0.7 * r);
    game.advance(300);
    ASSERT_TRUE(game.screenshot("scenario_zoomed_found.png"));
    game.advance(1200);
    play = game.state()["play"];
    EXPECT_EQ(play["rights"], 1);
    EXPECT_EQ(play["errors"], 0);
    EXPECT_EQ(play["zones"][0]["found"], true);
}

// A centre on the top picture whose fingers, `reach` to either side on a line, stay inside the
// picture and off every zone square from `from` out to `reach`.
std::pair<double, double> pinchSpot(PlayedGame& game, double from, double reach) {
    const auto zones = game.zones();
    const auto found = game.send("find game.top");
    const auto& top = found["objects"][0];
    const double cx = top["x"], cy = top["y"], w = top["width"], h = top["height"];
    const auto clear = [&](double x, double y) {
        for (const auto& z : zones) {
            const double r = z["r"].get<double>() + 15;
            if (std::abs(x - z["a"]["x"].get<double>()) < r && std::abs(y - z["a"]["y"].get<double>()) < r)
                return false;
        }
        return true;
    };
    for (double y = cy - h / 2 + 30; y < cy + h / 2 - 30; y += 10)
        for (double x = cx - w / 2 + reach + 20; x < cx + w / 2 - reach - 20; x += 10) {
            bool ok = true;
            for (double d = from; d <= reach && ok; d += 5)
                ok = clear(x - d, y) && clear(x + d, y);
            if (ok) return {x, y};
        }
    ADD_FAILURE() << "no room for a pinch off the zones";
    return {cx, cy};
}

TEST(ScenarioPlay, APinchIsNeverAWrongTapAndATapSixtyMillisecondsAfterItCounts) {
    PlayedGame game(withLoupes(3));
    ASSERT_TRUE(game.toPlay());
    const auto at = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };

    // A gentle pinch: each finger moves less than a tap may, both lift together off the zones.
    auto [x, y] = pinchSpot(game, 50, 55);
    game.send("pinch " + at(x) + " " + at(y) + " 100 110 200");
    game.advance(16);
    EXPECT_EQ(game.state()["play"]["errors"], 0);
    EXPECT_GT(game.zones()[0]["r"].get<double>(), 70) << "it zoomed";
    game.advance(60);
    game.tapEmpty(); // off the zones as they show after the zoom
    game.advance(400);
    EXPECT_EQ(game.state()["play"]["errors"], 1) << "the window after a pinch is over";

    // One finger lifts, the other stays down well past the window and lifts where it stopped.
    std::tie(x, y) = pinchSpot(game, 100, 115);
    game.send("touch began 1 " + at(x - 100) + " " + at(y));
    game.send("touch began 2 " + at(x + 100) + " " + at(y));
    game.advance(50);
    game.send("touch moved 1 " + at(x - 115) + " " + at(y));
    game.send("touch moved 2 " + at(x + 115) + " " + at(y));
    game.advance(50);
    game.send("touch ended 2 " + at(x + 115) + " " + at(y));
    game.advance(300);
    game.send("touch ended 1 " + at(x - 115) + " " + at(y));
    game.advance(400);
    EXPECT_EQ(game.state()["play"]["errors"], 1) << "the finger left from a pinch is no tap";
    game.advance(60);
    ASSERT_TRUE(game.tapUnfoundZone());
    game.advance(1500);
    EXPECT_EQ(game.state()["play"]["rights"], 1) << "and a zone tapped after it counts";
}

} // namespace
