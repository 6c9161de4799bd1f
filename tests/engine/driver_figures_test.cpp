// The driver's figures for benchmarks: `draw` draws the frame now and counts what it sent (an
// advance alone draws nothing), `cputime` is the process's CPU time and only grows.
#include "engine/display_objects.h"
#include "engine/driver.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

using namespace engine;
using nlohmann::json;

TEST(DriverFigures, DrawCountsTheFrameNowAndCpuTimeGrows) {
    App app({.options = {.headless = true, .documents = KESTRELLE_TEST_OUTPUT_DIR "/driver_figures"}});
    ASSERT_TRUE(app.open()) << app.error();
    Engine engine(app);
    Driver d(app);
    const auto draw = [&] { return json::parse(d.handle("draw")); };
    EXPECT_EQ(draw()["drawCalls"], 0) << "an empty stage";

    auto r = Rect::create(40, 40);
    r->setPosition(100, 100);
    engine.stage().insert(r);
    d.handle("advance 100");
    const json one = draw();
    EXPECT_EQ(one["ok"], true);
    EXPECT_EQ(one["drawCalls"], 1);
    EXPECT_GE(one["vertices"].get<int>(), 4);
    auto c = Circle::create(20);
    engine.stage().insert(c);
    EXPECT_GE(draw()["vertices"].get<int>(), one["vertices"].get<int>() + 3)
        << "drawn now, not at the last frame";

    const double before = json::parse(d.handle("cputime"))["ms"];
    for (int i = 0; i < 200; ++i)
        draw();
    const double after = json::parse(d.handle("cputime"))["ms"];
    EXPECT_GT(before, 0);
    EXPECT_GT(after, before);
}
