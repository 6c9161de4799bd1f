// The game's two custom filters drawn by the real renderer: the shine band sweeping across an
// opaque image on the frame clock, and the orange glow the rainbow outline puts around a shape.
#include "widgets_fixture.h"

#include "Utils/Design/designAnimation.h"
#include "Utils/Design/designButton.h"
#include "Utils/Design/designImage.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;
namespace anim = designAnimation;

// A size × size RGBA PNG whose pixel (x, y) is fn(x, y); its absolute path.
std::string writePng(const std::string& name, int size, const std::function<SDL_Color(int, int)>& fn) {
    const fs::path dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit";
    fs::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const SDL_Color c = fn(x, y);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    const auto path = (dir / (name + ".png")).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

struct ShaderTest : WidgetsFixture {
    std::shared_ptr<engine::Image> image(const std::string& path, double x, double y, double size) {
        auto img = engine::Image::create(app.resources(), {.path = path, .width = size, .height = size});
        img->setPosition(x, y);
        root->insert(img);
        return img;
    }
    int red(int x, int y) { return app.renderer().readPixel(x, y)[0]; }
};

TEST_F(ShaderTest, ShineSweepsABrightBandAcrossTheImageAndRepeats) {
    ASSERT_TRUE(anim::registerShineFilter());
    const auto grey = writePng("shine_fixture", 64, [](int, int) { return SDL_Color{128, 128, 128, 255}; });
    auto plain = image(grey, 200, 400, 256);
    auto shiny = image(grey, 550, 400, 256);
    ASSERT_TRUE(anim::shaderShine({.target = shiny, .value = true}));

    // L = 1.5 − sin 45° + 0.1 ≈ 0.893 s: the band is on the centre at t = L, off it at t = 0 and 2L.
    const double L = 1.5 - std::sin(0.785398163397) + 0.1;
    const auto drawAt = [&](double seconds) {
        advance(seconds * 1000 - now());
        app.drawNow();
    };
    drawAt(L);
    const auto shotBand = screenshot("shine_band");
    EXPECT_NEAR(red(200, 400), 128, 2);
    EXPECT_NEAR(red(550, 400), 128 + 64, 4);        // +0.25 at the band's middle
    EXPECT_NEAR(red(550 - 100, 400 - 100), 128, 2); // the upper-left corner is outside the band

    drawAt(2 * L + 0.05); // one sweep done: plain again
    EXPECT_NEAR(red(550, 400), 128, 2);
    drawAt(3 * L); // the next sweep (cycles 1)
    EXPECT_NEAR(red(550, 400), 128 + 64, 4);

    // Three cycles: the band crosses once every 6L and spends the rest of the period outside.
    anim::shaderShine({.target = shiny, .value = true, .params = {{"cycles", {3}}}});
    drawAt(6 * L + L);
    EXPECT_NEAR(red(550, 400), 128 + 64, 4);
    drawAt(6 * L + 3 * L);
    EXPECT_NEAR(red(550, 400), 128, 2);
}

TEST_F(ShaderTest, RainbowOutlineGlowsAroundTheShapeAndLeavesItAlone) {
    ASSERT_TRUE(anim::registerCustomFilter(anim::rainbowOutlineFilter));
    // An opaque blue square over the middle half of a transparent texture.
    const auto square = writePng("outline_fixture", 64, [](int x, int y) {
        const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
        return inside ? SDL_Color{40, 90, 220, 255} : SDL_Color{0, 0, 0, 0};
    });
    auto plain = image(square, 200, 400, 300);
    auto glowing = image(square, 550, 400, 300);
    ASSERT_TRUE(anim::shader({.target = glowing, .value = true, .name = anim::rainbowOutlineFilter}));
    advance(20);
    app.drawNow();
    screenshot("rainbow_outline");
    const auto at = [&](int x, int y) { return app.renderer().readPixel(x, y); };
    // The square's edge is 75 units from the centre; just outside it the glow is yellow: red and
    // green (0.8 of red before they saturate), hardly any blue.
    const auto near = at(550 - 78, 400);
    EXPECT_GT(near[0], 150);
    EXPECT_GE(near[1], near[0] * 0.7);
    EXPECT_LT(near[2], 60);
    EXPECT_EQ(at(200 - 78, 400)[0], 0);    // the plain image has no glow
    EXPECT_EQ(at(550 - 130, 400)[0], 0);   // far from the shape: nothing
    EXPECT_EQ(at(550, 400), at(200, 400)); // the shape itself unchanged
}

TEST_F(ShaderTest, AFilterFileThatIsMissingIsReportedNotRegistered) {
    EXPECT_FALSE(anim::registerCustomFilter("nosuchfilter"));
    EXPECT_FALSE(app.renderer().hasEffect("nosuchfilter"));
    ASSERT_FALSE(utils::printedLines().empty());
    EXPECT_TRUE(
        utils::printedLines().back().starts_with("designAnimation: filter nosuchfilter not registered"));
}

} // namespace

namespace {

TEST_F(ShaderTest, ShaderSupportIsReadFromTheDeviceAtLoad) {
    anim::setHighPrecisionShaders(false);
    EXPECT_TRUE(anim::registerShineFilter());  // reads the support first
    EXPECT_TRUE(anim::highPrecisionShaders()); // this machine's renderer has highp
    EXPECT_TRUE(app.renderer().hasEffect(anim::shineFilter));
}

} // namespace

namespace {

TEST_F(ShaderTest, ScreenshotOfAShiningButtonAndAGlowingStar) {
    ASSERT_TRUE(anim::registerShineFilter());
    ASSERT_TRUE(anim::registerCustomFilter(anim::rainbowOutlineFilter));
    auto bg = engine::Rect::create(750, 1334);
    bg->setAnchor(0, 0);
    bg->setFillColor(0.55f, 0.75f, 0.95f);
    root->insert(bg);
    const auto button = [&](double y) {
        return designButton::gameButton({.group = root,
                                         .x = 375,
                                         .y = y,
                                         .width = 420,
                                         .height = 130,
                                         .image = "interface/button_green.png",
                                         .label = designButton::LabelParams{.text = "PLAY", .fontSize = 60}});
    };
    auto plain = button(300);
    auto shiny = button(500);
    ASSERT_TRUE(anim::shaderShine({.target = shiny->buttonImage, .value = true}));
    auto star = designImage::newImage(
        {.group = root, .image = "interface/star-on.png", .width = 240, .height = 225, .x = 375, .y = 850});
    anim::shader({.target = star, .value = true, .name = anim::rainbowOutlineFilter});
    const double L = 1.5 - std::sin(0.785398163397) + 0.1;
    advance(L * 1000 - now());
    app.drawNow();
    screenshot("shine_button");
    // On the band's middle line (u.x + u.y = 1), away from the label: brighter than the plain face.
    const auto a = app.renderer().readPixel(375 - 126, 300 + 39);
    const auto b = app.renderer().readPixel(375 - 126, 500 + 39);
    EXPECT_GT(b[0] + b[1] + b[2], a[0] + a[1] + a[2] + 60);
}

} // namespace

namespace {

TEST(ShaderPackaged, AFilterAmongTheResourcesComesBeforeTheSourceTree) {
    const fs::path root = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "toolkit" / "packaged";
    fs::create_directories(root / "shaders");
    std::ofstream(root / "shaders" / "shine.glsl")
        << "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    engine::App app({.options = {.headless = true}, .resourceRoot = root.string()});
    ASSERT_TRUE(app.open()) << app.error();
    engine::Engine engine(app);
    designScene::attach(engine, nullptr);
    ASSERT_TRUE(anim::registerShineFilter());
    auto r = engine::Rect::create(100, 100);
    r->setPosition(375, 600);
    engine.stage().insert(r);
    ASSERT_TRUE(anim::shaderShine({.target = r, .value = true}));
    app.drawNow();
    const auto p = app.renderer().readPixel(375, 600);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    designScene::detach();
}

} // namespace
