// Skeletons as other exporters write them, drawn headless: a premultiplied page beside a straight
// one, a page without a size line through both creation paths, a turntable whose back comes to the
// front by its draw order, a sequence in each mode, and Nearest, Linear and mipmapped pages. Each
// writes test-output/effects-formats/<fixture>.png.
#include "formats_scene.h"

#include "engine/effects/effect_objects.h"

#include <cmath>

using namespace engine;
using namespace engine::effects;
using namespace effects_test;

namespace {

// One bone, one slot showing region attachment `region`, w × h.
std::string oneRegion(const std::string& region, int w, int h) {
    return R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}],
        "slots": [{"name": "s", "bone": "root", "attachment": ")" +
           region + R"("}], "skins": {"default": {"s": {")" + region + R"(": {"width": )" +
           std::to_string(w) + R"(, "height": )" + std::to_string(h) + "}}}}}";
}

std::shared_ptr<SkeletonObject> place(FormatsScene& scene, const std::string& json, const std::string& atlas,
                                      double x, double y) {
    auto o = SkeletonObject::create(scene.app.resources(),
                                    {.json = json, .atlas = atlas, .root = scene.dir.string()});
    EXPECT_TRUE(o->isLoaded()) << json;
    o->setPosition(x, y);
    scene.engine.stage().insert(o);
    return o;
}

bool near(const Rgba8& p, int r, int g, int b, int tolerance = 40) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
           std::abs(p[2] - b) <= tolerance;
}

} // namespace

TEST(SkeletonFormatsScreens, APremultipliedPageLooksLikeTheSameArtStraight) {
    FormatsScene scene("pma");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    // A soft orange disc; the pma file holds its colours already multiplied by alpha.
    const auto disc = [](int x, int y, bool pma) -> Rgba8 {
        const auto a = softDot(x, y, 32)[3];
        const auto m = [&](int c) { return static_cast<uint8_t>(pma ? (c * a + 127) / 255 : c); };
        return {m(255), m(140), m(20), a};
    };
    writePng(scene.dir / "straight.png", 32, 32, [&](int x, int y) { return disc(x, y, false); });
    writePng(scene.dir / "pma.png", 32, 32, [&](int x, int y) { return disc(x, y, true); });
    for (const char* name : {"straight", "pma"})
        writeText(scene.dir / (std::string(name) + ".atlas"),
                  std::string(name) + ".png\nsize: 32, 32\nfilter: Linear, Linear\n" +
                      (std::string(name) == "pma" ? "pma: true\n" : "") + "disc\nbounds: 0, 0, 32, 32\n");
    writeText(scene.dir / "disc.json", oneRegion("disc", 280, 280));
    scene.background(0.35f, 0.4f, 0.5f);
    place(scene, "disc.json", "straight.atlas", 190, 600);
    place(scene, "disc.json", "pma.atlas", 560, 600);
    scene.app.advance(100);
    scene.screenshot();

    // Pixel for pixel the same, rim included; the double-premultiplied page was darker.
    int worst = 0, lit = 0;
    for (int y = 470; y < 730; y += 3)
        for (int x = -130; x < 130; x += 3) {
            const auto a = scene.pixel(190 + x, y), b = scene.pixel(560 + x, y);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(a[c] - b[c]));
            if (a[0] > 200) ++lit;
        }
    EXPECT_LE(worst, 3);
    EXPECT_GT(lit, 300);
    EXPECT_TRUE(near(scene.pixel(560, 600), 255, 140, 20, 12)) << "the centre is opaque orange";
}

TEST(SkeletonFormatsScreens, APageWithoutASizeDrawsThroughBothCreationPaths) {
    FormatsScene scene("sizeless_page");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    // The region (16, 0, 16 × 16): red left half, green right half; the rest of the page empty.
    writePng(scene.dir / "flags.png", 32, 16, [](int x, int) -> Rgba8 {
        if (x < 16) return {0, 0, 0, 0};
        return x < 24 ? Rgba8{230, 30, 30, 255} : Rgba8{30, 200, 60, 255};
    });
    // The oldest layout: a leading blank line, no size line, a line per field.
    writeText(scene.dir / "flags.atlas",
              "\nflags.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
              "flag\n  rotate: false\n  xy: 16, 0\n  size: 16, 16\n  orig: 16, 16\n"
              "  offset: 0, 0\n  index: -1\n");
    writeText(scene.dir / "flag.json", oneRegion("flag", 240, 240));
    scene.background(0.9f, 0.9f, 0.85f);
    // The game's path: data loaded once and cached, an object made from it.
    auto loaded = loadSkeleton((scene.dir / "flag.json").string(), (scene.dir / "flags.atlas").string());
    ASSERT_TRUE(loaded.data) << loaded.error;
    auto shared = SkeletonObject::create(scene.app.resources(), loaded.data);
    ASSERT_TRUE(shared->isLoaded());
    shared->setPosition(190, 600);
    scene.engine.stage().insert(shared);
    place(scene, "flag.json", "flags.atlas", 560, 600); // and from its files
    scene.app.advance(100);
    scene.screenshot();

    for (int cx : {190, 560}) {
        SCOPED_TRACE(cx);
        EXPECT_TRUE(near(scene.pixel(cx - 60, 600), 230, 30, 30));
        EXPECT_TRUE(near(scene.pixel(cx + 60, 600), 30, 200, 60));
        EXPECT_TRUE(near(scene.pixel(cx, 760), 230, 230, 217, 8)) << "nothing below the flag";
    }
}

TEST(SkeletonFormatsScreens, ATurntablesBackCoversItsFrontOnceTurned) {
    FormatsScene scene("draw_order");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    // Front: red with a white edge on its left; back: blue with a white edge on its right.
    writePng(scene.dir / "table.png", 32, 16, [](int x, int) -> Rgba8 {
        if (x < 16) return x < 3 ? Rgba8{255, 255, 255, 255} : Rgba8{220, 40, 40, 255};
        return x >= 29 ? Rgba8{255, 255, 255, 255} : Rgba8{40, 70, 220, 255};
    });
    writeText(scene.dir / "table.atlas", "table.png\nsize: 32, 16\nfilter: Linear, Linear\n"
                                         "front\nbounds: 0, 0, 16, 16\nback\nbounds: 16, 0, 16, 16\n");
    // The disc turns about its upright axis (its x scale 1 → -1); half-way round the back face is
    // brought in front, in each file version's spelling.
    const auto turntable = [&](const char* file, const char* version, const char* key) {
        writeText(scene.dir / file, std::string(R"({"skeleton": {"spine": ")") + version + R"("},
            "bones": [{"name": "root"}, {"name": "disc", "parent": "root"}],
            "slots": [{"name": "back", "bone": "disc", "attachment": "back"},
                      {"name": "front", "bone": "disc", "attachment": "front"}],
            "skins": {"default": {"back": {"back": {"width": 150, "height": 200}},
                                  "front": {"front": {"width": 150, "height": 200}}}},
            "animations": {"turn": {
                "bones": {"disc": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": -1, "y": 1}]}},
                ")" + key + R"(": [{"time": 0.5, "offsets": [{"slot": "back", "offset": 1}]}]}}})");
    };
    turntable("table3.json", "3.8.99", "drawOrder");
    turntable("table2.json", "2.1.27", "draworder");
    turntable("table4.json", "4.1.24", "drawOrder");
    scene.background(0.2f, 0.2f, 0.2f);
    const char* files[] = {"table3.json", "table3.json", "table2.json", "table4.json"};
    for (int i = 0; i < 4; ++i) {
        auto o = place(scene, files[i], "table.atlas", 105 + i * 180, 600);
        ASSERT_TRUE(o->setAnimation(0, "turn", false));
        if (i == 0) o->state()->timeScale = 1.0f / 3; // a quarter turn behind the others
    }
    scene.app.advance(750);
    scene.screenshot();

    EXPECT_TRUE(near(scene.pixel(105, 600), 220, 40, 40)) << "a quarter round: the front shows";
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(near(scene.pixel(105 + i * 180, 600), 40, 70, 220))
            << files[i] << ": the back covers the front";
}

TEST(SkeletonFormatsScreens, ASequenceShowsItsSetupFrameAndPlaysEachMode) {
    FormatsScene scene("sequence");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    const Rgba8 colours[4] = {
        {220, 40, 40, 255}, {40, 190, 70, 255}, {50, 80, 230, 255}, {240, 210, 30, 255}};
    writePng(scene.dir / "wings.png", 64, 16, [&](int x, int y) -> Rgba8 {
        // Each frame a colour with its number as that many dots along the top.
        const int frame = x / 16, lx = x % 16;
        if (y >= 2 && y < 5 && lx >= 2 && lx < 2 + 4 * (frame + 1) && lx % 4 != 1)
            return {255, 255, 255, 255};
        return colours[frame];
    });
    std::string atlas = "wings.png\nsize: 64, 16\nfilter: Linear, Linear\n";
    for (int i = 0; i < 4; ++i)
        atlas +=
            "left-wing0" + std::to_string(i + 1) + "\nbounds: " + std::to_string(i * 16) + ", 0, 16, 16\n";
    writeText(scene.dir / "wings.atlas", atlas);
    const char* modes[] = {"once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};
    std::string animations;
    for (const char* m : modes)
        animations += std::string(animations.empty() ? "" : ",") + "\"" + m +
                      R"(": {"attachments": {"default": {"wing": {"left-wing": {"sequence": [{"mode": ")" +
                      m + R"(", "delay": 0.25}]}}}}})";
    writeText(scene.dir / "bird.json", R"({"skeleton": {"spine": "4.1.24"}, "bones": [{"name": "root"}],
        "slots": [{"name": "wing", "bone": "root", "attachment": "left-wing"}],
        "skins": [{"name": "default", "attachments": {"wing": {"left-wing": {"width": 90, "height": 90,
            "sequence": {"count": 4, "start": 1, "digits": 2, "setup": 1}}}}}],
        "animations": {)" + animations + "}}");
    scene.background(0.1f, 0.1f, 0.12f);
    place(scene, "bird.json", "wings.atlas", 54, 600); // no animation: the setup frame, left-wing02
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(place(scene, "bird.json", "wings.atlas", 54 + (i + 1) * 107, 600)
                        ->setAnimation(0, modes[i], true));
    scene.app.advance(1100); // four delays and a bit after the key
    scene.screenshot();

    // setup, once, loop, pingpong, onceReverse, loopReverse, pingpongReverse
    const int expect[7] = {1, 3, 0, 2, 0, 3, 1};
    for (int i = 0; i < 7; ++i) {
        const Rgba8& c = colours[expect[i]];
        EXPECT_TRUE(near(scene.pixel(54 + i * 107, 610), c[0], c[1], c[2])) << i;
    }
}

TEST(SkeletonFormatsScreens, PagesAreSampledAsTheirFilterSays) {
    FormatsScene scene("filter");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    writePng(scene.dir / "checker.png", 4, 4, [](int x, int y) -> Rgba8 {
        return (x + y) % 2 ? Rgba8{255, 255, 255, 255} : Rgba8{20, 20, 20, 255};
    });
    writePng(scene.dir / "stripes.png", 256, 256, [](int x, int) -> Rgba8 {
        return x % 2 ? Rgba8{255, 255, 255, 255} : Rgba8{0, 0, 0, 255};
    });
    const auto page = [&](const char* atlas, const char* image, const char* filter, int size) {
        writeText(scene.dir / atlas, std::string(image) + "\nsize: " + std::to_string(size) + ", " +
                                         std::to_string(size) + "\n" + filter + "r\nbounds: 0, 0, " +
                                         std::to_string(size) + ", " + std::to_string(size) + "\n");
    };
    page("nearest.atlas", "checker.png", "filter: Nearest, Nearest\n", 4);
    page("plain.atlas", "checker.png", "", 4); // no filter line: Nearest too
    page("linear.atlas", "checker.png", "filter: Linear, Linear\n", 4);
    page("mipmaps.atlas", "stripes.png", "filter: MipMapLinearLinear, Linear\n", 256);
    page("nomipmaps.atlas", "stripes.png", "filter: Linear, Linear\n", 256);
    writeText(scene.dir / "big.json", oneRegion("r", 200, 200));
    writeText(scene.dir / "small.json", oneRegion("r", 80, 80)); // 3.2 texels a pixel
    scene.background(0.5f, 0.3f, 0.3f);
    place(scene, "big.json", "nearest.atlas", 130, 300);
    place(scene, "big.json", "plain.atlas", 375, 300);
    place(scene, "big.json", "linear.atlas", 620, 300);
    place(scene, "small.json", "mipmaps.atlas", 250, 700);
    place(scene, "small.json", "nomipmaps.atlas", 500, 700);
    scene.app.advance(100);
    scene.screenshot();

    // Enlarged 50×: a Nearest page keeps hard cell edges, a Linear one blends across them.
    const auto blended = [&](int cx) {
        return scene.count(
            cx - 95, 210, cx + 95, 390, [](const Rgba8& p) { return p[0] > 40 && p[0] < 235; }, 3);
    };
    EXPECT_EQ(blended(130), 0);
    EXPECT_EQ(blended(375), 0);
    EXPECT_GT(blended(620), 500);
    // Minified 3.2×: mipmaps average 1-pixel stripes to grey; without, they alias.
    const auto spread = [&](int cx) {
        int lo = 255, hi = 0;
        for (int y = 670; y < 730; y += 5)
            for (int x = cx - 35; x < cx + 35; ++x) {
                lo = std::min<int>(lo, scene.pixel(x, y)[0]);
                hi = std::max<int>(hi, scene.pixel(x, y)[0]);
            }
        return hi - lo;
    };
    EXPECT_LT(spread(250), 40);
    EXPECT_GT(spread(500), 100);
}
