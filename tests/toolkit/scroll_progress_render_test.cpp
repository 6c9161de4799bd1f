// The progress bars and a scrolled list as the real renderer draws them headless, with the
// generated interface art; the screenshot is written for a person to look at.
#include "Utils/Design/designProgress.h"
#include "Utils/Design/designScene.h"
#include "Utils/Design/designScroll.h"

#include "engine/app.h"
#include "engine/display_objects.h"
#include "engine/scenegraph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using engine::TouchPhase;

namespace {

// Builds one picture from three progress bars and a list of cards, scrolls the list by touches
// sent through the scene graph, then reads back chosen pixels. SetUp opens the app before passing
// on its resources, which the bars and labels take their images and font from. Layout and pixel
// reads use the same 750 × 1334 coordinates. The final drawNow comes after the scrolling, so the
// screenshot and the pixels show the list where it came to rest.
class ListsRender : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<engine::App>(
            engine::AppConfig{.options = {.headless = true}, .resourceRoot = KESTRELLE_RESOURCES_DIR});
        ASSERT_TRUE(app->open()) << app->error();
        app->setClient(&sg);
        designScene::setResources(&app->resources());
    }
    void TearDown() override {
        sg.stage().removeAll(); // textures go back before the renderer does
        // The global pointer refers to resources owned by app, so it is cleared while app still
        // exists.
        designScene::setResources(nullptr);
        app->setClient(nullptr);
    }
    std::array<int, 4> px(int x, int y) {
        const auto p = app->renderer().readPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    std::shared_ptr<engine::Text> label(const std::string& s, double size) {
        return engine::Text::create(app->resources(),
                                    {.text = s, .font = "calibri-bold.ttf", .fontSize = size});
    }
    void touch(TouchPhase p, double x, double y) {
        // One id for all phases makes them a single finger, and the app's clock stamps them, so
        // advance sets the time between touches.
        sg.touches().dispatch({.phase = p, .id = 1, .x = x, .y = y, .timeMs = app->nowMs()});
    }

    engine::SceneGraph sg;
    // Declared after sg and so destroyed first; that is why TearDown has to empty the stage by
    // hand.
    std::unique_ptr<engine::App> app;
};

// Compares red, green and blue only. The tolerance of 8 absorbs rounding, such as 0.85 × 255 =
// 216.75 drawn as 217.
bool same(const std::array<int, 4>& a, const std::array<int, 4>& b, int tol = 8) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tol) return false;
    return true;
}

TEST_F(ListsRender, ProgressBarsAndAScrolledList) {
    auto bg = engine::Rect::create(750, 1334);
    bg->setPosition(375, 667);
    bg->setGradient(engine::Gradient{{0.55f, 0.78f, 0.95f, 1}, {0.27f, 0.55f, 0.85f, 1}});
    sg.stage().insert(bg);

    auto root = engine::Group::create();
    sg.stage().insert(root);
    // Paths with and without the resources prefix, as the screens write them.
    for (const auto& [y, percent] : {std::pair{160.0, 60.0}, std::pair{260.0, 20.0}}) {
        auto bar =
            designProgress::gameProgress({.group = root,
                                          .x = 375,
                                          .y = y,
                                          .width = 425,
                                          .height = 18,
                                          .backgroundImage = "GameResources/interface/backprogress.png",
                                          .fillImage = "interface/fillprogress.png",
                                          .progressItem = "interface/pritem.png"});
        // The two bars cover both fill rules: 0.6 × 425 = 255 for the first and 0.2 × 421 = 84.2
        // for the second.
        bar->updateProgress({.percent = percent});
    }
    auto plain = designProgress::newProgress({.group = root,
                                              .x = 375,
                                              .y = 330,
                                              .width = 425,
                                              .height = 14,
                                              .backgroundColor = {0.1f, 0.1f, 0.1f, 1},
                                              .fillColor = {1, 0.85f, 0.2f, 1},
                                              .strokeColor = engine::Rgba{1, 1, 1, 1}});
    plain->updateProgress({.percent = 75});

    auto list = designScroll::newScrollView({.group = root,
                                             .x = 375,
                                             .y = 860,
                                             .width = 600,
                                             .height = 800,
                                             .hideBackground = true,
                                             .headerHeight = 120});
    auto title = label("Daily pictures", 56);
    list.headerView->insert(title);
    // Starts at the header's height, so the first card begins right below the header.
    double y = 120;
    for (int i = 1; i <= 8; ++i) {
        auto card = engine::RoundedRect::create(560, 180, 24);
        card->setFillColor(1, 0.97f, 0.88f);
        card->setStroke(engine::Stroke{{0.62f, 0.41f, 0.18f, 1}, 4});
        // Positions are centres: half of 180 is added to the card's top, and the step of 200
        // leaves a gap of 20.
        card->setPosition(300, y + 90);
        list.scrollView->insert(card);
        auto t = label("Day " + std::to_string(i), 48);
        t->setFillColor(0.62f, 0.41f, 0.18f);
        t->setPosition(300, y + 90);
        list.scrollView->insert(t);
        y += 200;
    }
    // After eight cards y is 120 + 8 × 200 = 1720, so the footer takes the content to 1920.
    list.addFooterView({.height = 200, .y = y});
    // A finger scrolls the list up by 30; the last card shown is cut by the list's bottom edge.
    touch(TouchPhase::Began, 375, 900);
    app->advance(50);
    touch(TouchPhase::Moved, 375, 885);
    app->advance(50);
    touch(TouchPhase::Moved, 375, 870);
    // The finger rests before it lifts, so the release has no speed to throw the list and the
    // offset stays at exactly 15 + 15 = 30.
    app->advance(200);
    touch(TouchPhase::Ended, 375, 870);
    app->advance(1000);
    EXPECT_DOUBLE_EQ(list.scrollView->scrollY(), -30);

    fs::create_directories(fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit");
    const auto path = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit" / "lists.png";
    app->drawNow();
    ASSERT_TRUE(app->screenshot(path.string()).ok);

    // The fill shows up to 60 % of the bar and the background beyond it.
    EXPECT_FALSE(same(px(375 - 212 + 100, 160), px(375 - 212 + 350, 160)));
    // The plain bar: yellow fill, then the dark background.
    EXPECT_TRUE(same(px(375 - 212 + 100, 330), {255, 217, 51, 255}));
    // The bar starts at 162.5 and its fill ends at 162.5 + 0.75 × 425 = 481.25, so x = 543 lies
    // beyond the fill.
    EXPECT_TRUE(same(px(375 - 212 + 380, 330), {26, 26, 26, 255}));
    // Rows are clipped at the list's bottom edge (y = 1260): the background shows below it.
    EXPECT_TRUE(same(px(375, 1258), {255, 247, 224, 255}) || !same(px(375, 1258), px(375, 1275)));
    // The fourth card covers 1150 to 1330 after the scroll, so without clipping it would show at
    // 1275. The point at x = 40 is left of the list, which starts at 75, and gives the bare
    // background at the same height.
    EXPECT_TRUE(same(px(375, 1275), px(40, 1275)));
}

} // namespace
