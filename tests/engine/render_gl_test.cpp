// The GLES2 renderer, headless: batching figures, clips, blending, effects, images with suffixes,
// texts, and a context lost and rebuilt with every handle still good.
#include "engine/app.h"
#include "list_client.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A solid PNG of w × h in the test output folder.
std::string writePng(const std::string& name, int w, int h, SDL_Color c) {
    // The same folder is the app's resource root in the fixture below, so a file written here can
    // also be requested by its bare name.
    const auto dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "render";
    fs::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    const auto path = (dir / name).string();
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// The app is created once for the suite and its state outlasts a test; what a test acquires it has
// to release itself.
class RenderGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app = new App({.options = {.headless = true},
                       .resourceRoot = (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "render").string()});
        ASSERT_TRUE(app->open()) << app->error();
        app->setClient(&client);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    // Undoes a content scale that an earlier test has set, so the outcome does not depend on the
    // order of the tests.
    void SetUp() override { app->renderer().setContentScale(0); }

    static std::array<int, 4> px(int x, int y) {
        const auto p = app->renderer().readPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // Stores the fill and draws at once, so px() afterwards reads this frame and the lambda may
    // refer to the caller's locals.
    static FrameInfo draw(std::function<void(DrawList&)> fill) {
        client.fill = std::move(fill);
        return app->drawNow();
    }

    static App* app;
    static ListClient client;
};
App* RenderGL::app = nullptr;
ListClient RenderGL::client;

const Color kRed{1, 0, 0, 1};

} // namespace

TEST_F(RenderGL, DrawCallsFollowStateChangesAndVerticesAreCounted) {
    const auto red = app->resources().acquireImage(writePng("red.png", 4, 4, {255, 0, 0, 255}));
    const auto blue = app->resources().acquireImage(writePng("blue.png", 4, 4, {0, 0, 255, 255}));
    ASSERT_TRUE(red.ok() && blue.ok());
    const auto f = draw([&](DrawList& dl) {
        for (int i = 0; i < 10; ++i)
            dl.addQuad({.texture = red.texture}, Affine{}, 0, 0, 10, 10, Color{});
        dl.addQuad({.texture = blue.texture}, Affine{}, 0, 0, 10, 10, Color{});
        // The same texture as the first ten, but it cannot join their batch: it comes after the
        // blue quad and has to be painted over it.
        dl.addQuad({.texture = red.texture}, Affine{}, 0, 0, 10, 10, Color{});
    });
    EXPECT_EQ(f.drawCalls, 3);
    // Twelve quads of four vertices each; batching lowers the number of draw calls, not of
    // vertices.
    EXPECT_EQ(f.vertices, 48);
    app->resources().release(red.texture);
    app->resources().release(blue.texture);
}

TEST_F(RenderGL, ClipRectanglesScissorInCanvasUnits) {
    draw([&](DrawList& dl) {
        // Left, top, width and height, so columns 100 to 149 and rows 200 to 239 stay visible. The
        // quad beneath spans the canvas, which leaves the clip as the only thing that can limit
        // it.
        dl.pushClip({100, 200, 50, 40});
        dl.addQuad({}, Affine{}, 0, 0, 750, 1334, kRed);
        dl.popClip();
    });
    EXPECT_EQ(px(120, 220), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(px(99, 220)[0], 0);
    EXPECT_EQ(px(151, 220)[0], 0);
    // GL counts scissor rows from the bottom, so the renderer has to turn the rectangle over. A
    // clip left unturned would show up far down the canvas.
    EXPECT_EQ(px(120, 199)[0], 0) << "y runs down from the top, as on the canvas";
    EXPECT_EQ(px(120, 241)[0], 0);
}

TEST_F(RenderGL, BlendingIsPremultiplied) {
    draw([&](DrawList& dl) {
        dl.addQuad({}, Affine{}, 0, 0, 100, 100, Color::straight(1, 1, 1, 0.5f));
        dl.addQuad({}, Affine{}, 200, 0, 300, 100, Color::straight(1, 0, 0, 1));
        dl.addQuad({.blend = {BlendMode::Additive}}, Affine{}, 200, 0, 300, 100, Color::straight(0, 1, 0, 1));
        // Zero times the source plus one times what is there: the quad is drawn but must change
        // nothing.
        dl.addQuad({.blend = Blend::custom(BlendFactor::Zero, BlendFactor::One)}, Affine{}, 0, 0, 100, 100,
                   kRed);
    });
    EXPECT_NEAR(px(50, 50)[0], 128, 2) << "half white over black; the custom zero/one quad leaves it";
    EXPECT_EQ(px(250, 50), (std::array<int, 4>{255, 255, 0, 255})) << "additive adds";
}

TEST_F(RenderGL, BuiltInEffectsShadeAsNamed) {
    const auto red = app->resources().acquireImage(writePng("red_fx.png", 8, 8, {255, 0, 0, 255}));
    FillEffect grey{.name = "greyscale"}, circle{.name = "circleMask"}, sun{.name = "sunrays"};
    draw([&](DrawList& dl) {
        dl.addQuad({.texture = red.texture, .effect = &grey}, Affine{}, 0, 0, 100, 100, Color{});
        dl.addQuad({.texture = red.texture, .effect = &circle}, Affine{}, 200, 0, 300, 100, Color{});
        dl.addQuad({.effect = &sun}, Affine{}, 400, 0, 600, 200, Color{});
    });
    const auto g = px(50, 50);
    // The grey of pure red is its weight in brightness, about 0.3 × 255 = 76, and the three
    // channels have to be equal.
    EXPECT_NEAR(g[0], 76, 3);
    EXPECT_EQ(g[0], g[1]);
    EXPECT_EQ(g[1], g[2]);
    EXPECT_EQ(px(250, 50)[0], 255) << "inside the circle";
    // The corner is about 68 units from the centre at (250, 50), outside the radius of 50.
    EXPECT_EQ(px(202, 2)[0], 0) << "the corner is masked away";
    EXPECT_GT(px(500, 100)[0], 100) << "the rays glow at their centre";
    // 98 units from the centre of a quad whose half-width is 100, so just inside the rim.
    EXPECT_LT(px(402, 100)[0], 10) << "and fade out towards the rim";
    EXPECT_EQ(px(402, 2)[0], 0) << "nothing outside the circle";
    app->resources().release(red.texture);
}

TEST_F(RenderGL, CustomFiltersGetTheirParametersAndTime) {
    // The source uses u_time without declaring it; the renderer supplies that declaration.
    // Registering builds the shader at once, so a faulty source is reported by the return value
    // and not only when drawing.
    ASSERT_TRUE(app->renderer().registerFilterSource(
        "test.level",
        "uniform float level;\nvoid main() { gl_FragColor = vec4(level, fract(u_time), 0.0, 1.0); }"));
    EXPECT_FALSE(app->renderer().registerFilterSource("test.broken", "void main() { nonsense }"));
    EXPECT_FALSE(app->renderer().lastError().empty());
    EXPECT_FALSE(app->renderer().registerFilter("test.missing", "no/such/file.glsl"));
    FillEffect level{.name = "test.level"}, broken{.name = "test.broken"};
    // Sets the uniform of the same name; 0.5 comes back as about 128 in the red channel.
    level.set("level", 0.5f);
    app->advance(250); // u_time is frame time in seconds
    draw([&](DrawList& dl) {
        dl.addQuad({.effect = &level}, Affine{}, 0, 0, 100, 100, Color{});
        dl.addQuad({.effect = &broken}, Affine{}, 200, 0, 300, 100, kRed);
    });
    const auto p = px(50, 50);
    EXPECT_NEAR(p[0], 128, 2);
    // Computed from the clock and not from the 250 ms alone, because the shared app may have
    // advanced in earlier tests. At 250 ms the fraction is 0.25, which gives about 64.
    EXPECT_NEAR(p[1], 255 * (app->nowMs() / 1000.0 - std::floor(app->nowMs() / 1000.0)), 3);
    EXPECT_EQ(px(250, 50)[0], 255) << "an effect that failed to build draws plainly";
}

TEST_F(RenderGL, SharperSuffixFilesAreChosenByContentScale) {
    writePng("pic.png", 10, 6, {255, 0, 0, 255});
    writePng("pic@2x.png", 20, 12, {0, 255, 0, 255});
    app->renderer().setContentScale(1);
    auto one = app->resources().acquireImage("pic.png");
    // Given back before the scale changes, so that the next request for the same name is not
    // answered with a texture still held.
    app->resources().release(one.texture);
    app->renderer().setContentScale(2);
    auto two = app->resources().acquireImage("pic.png");
    EXPECT_FLOAT_EQ(one.width, 10);
    EXPECT_FLOAT_EQ(two.width, 10) << "canvas size stays; only the pixels double";
    EXPECT_FLOAT_EQ(two.height, 6);
    app->renderer().setContentScale(0);
    draw([&](DrawList& dl) { dl.addQuad({.texture = two.texture}, Affine{}, 0, 0, 10, 6, Color{}); });
    // The two files differ in colour, so green tells which was loaded although both have the same
    // canvas size.
    EXPECT_EQ(px(5, 3)[1], 255) << "the @2x file was used";
    EXPECT_EQ(app->resources().acquireImage("pic.png").texture, two.texture) << "cached by path";
    // Released twice: the check above acquired the texture a second time.
    app->resources().release(two.texture);
    app->resources().release(two.texture);
    EXPECT_EQ(app->renderer().references(two.texture), 0);
    EXPECT_FALSE(app->resources().acquireImage("missing.png").ok());
}

TEST_F(RenderGL, TextsAreMeasuredWrappedAlignedAndDrawnWhite) {
    const std::string font = "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf";
    if (!fs::exists(font)) GTEST_SKIP() << "Carlito is not installed";
    auto& res = app->resources();
    const auto one = res.measureText({.font = font, .size = 40, .text = "Find the differences"});
    const auto wrapped =
        res.measureText({.font = font, .size = 40, .text = "Find the differences", .width = 200});
    EXPECT_GT(one.width, 200);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GE(wrapped.lines, 2);
    // With a box width given, the reported width is that of the box, not of the longest line.
    EXPECT_FLOAT_EQ(wrapped.width, 200);
    EXPECT_GT(res.measureText({.font = font, .size = 40, .text = "ÄÖÜ éè"}).width, 0) << "UTF-8";
    // No box width here: the longer second line sets the width, and the first has to be pushed to
    // its right edge.
    const auto right =
        res.acquireText({.font = font, .size = 40, .text = "I\nIIIIIIII", .align = TextAlign::Right});
    ASSERT_TRUE(right.ok());
    const float w = right.metrics.width, h = right.metrics.height;
    draw([&](DrawList& dl) { dl.addQuad({.texture = right.texture}, Affine{}, 0, 0, w, h, Color{}); });
    int leftInk = 0, rightInk = 0;
    // The top half of the texture is the first of the two lines.
    for (int y = 0; y < static_cast<int>(h / 2); ++y) {
        leftInk += px(static_cast<int>(w * 0.2f), y)[0] > 128;
        // Scans a strip of 14 columns, since the letter's stem may stand a little in from the
        // edge.
        for (int x = static_cast<int>(w) - 14; x < static_cast<int>(w); ++x)
            rightInk += px(x, y)[0] > 128;
    }
    EXPECT_EQ(leftInk, 0) << "a short first line sits at the right";
    EXPECT_GT(rightInk, 0);
    res.release(right.texture);
    EXPECT_FALSE(res.acquireText({.font = "no-such-font.ttf", .size = 20, .text = "x"}).ok());
}

TEST_F(RenderGL, ALostContextIsRebuiltAndHandlesStayValid) {
    const auto green = app->resources().acquireImage(writePng("green.png", 4, 4, {0, 255, 0, 255}));
    const auto text = app->resources().acquireText({.size = 60, .text = "HH"});
    ASSERT_TRUE(text.ok()) << "the default font";
    ASSERT_TRUE(app->renderer().registerFilterSource(
        "test.blue", "void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }"));
    FillEffect grey{.name = "greyscale"}, blue{.name = "test.blue"};
    // Kept as a lambda so that exactly the same list is drawn before and after the loss, with the
    // same handles.
    auto fill = [&](DrawList& dl) {
        dl.addQuad({.texture = green.texture}, Affine{}, 0, 0, 100, 100, Color{});
        dl.addQuad({.texture = green.texture, .effect = &grey}, Affine{}, 200, 0, 300, 100, Color{});
        dl.addQuad({.effect = &blue}, Affine{}, 400, 0, 500, 100, Color{});
        dl.addQuad({.texture = text.texture}, Affine{}, 0, 200, text.metrics.width, 200 + text.metrics.height,
                   Color{});
    };
    // Samples the middle of the three quads and every third pixel of a row through the text, so a
    // text that comes back empty or shifted is noticed.
    auto picture = [&] {
        std::vector<std::array<int, 4>> p = {px(50, 50), px(250, 50), px(450, 50)};
        for (int x = 0; x < static_cast<int>(text.metrics.width); x += 3)
            p.push_back(px(x, 200 + static_cast<int>(text.metrics.height / 2)));
        return p;
    };
    draw(fill);
    const auto before = picture();
    // Without these checks, two blank frames would also count as equal.
    ASSERT_EQ(before[0][1], 255);
    ASSERT_EQ(before[2][2], 255);
    ASSERT_TRUE(app->simulateContextLoss());
    const auto f = draw(fill);
    // One call per quad, because neighbours differ in texture or effect.
    EXPECT_EQ(f.drawCalls, 4);
    EXPECT_EQ(picture(), before) << "images, texts, built-in and custom effects all came back";
    // Rebuilding must not touch the reference counts; a single release still has to free the
    // texture.
    EXPECT_EQ(app->renderer().references(green.texture), 1);
    app->resources().release(green.texture);
    app->resources().release(text.texture);
}

TEST_F(RenderGL, ACutImageFileIsReportedAndGivesNoTexture) {
    const auto good = writePng("whole.png", 16, 16, {10, 20, 30, 255});
    std::string bytes;
    {
        FILE* f = std::fopen(good.c_str(), "rb");
        char buf[4096];
        const size_t n = std::fread(buf, 1, sizeof buf, f);
        std::fclose(f);
        // Half the file: the signature and header are intact and the data breaks off. The buffer
        // is large enough because a solid 16 × 16 PNG takes far less than 4096 bytes.
        bytes.assign(buf, n / 2);
    }
    const auto cut = (fs::path(good).parent_path() / "cut.png").string();
    FILE* f = std::fopen(cut.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_FALSE(app->resources().acquireImage(cut).ok());
    EXPECT_FALSE(app->resources().acquireImage(fs::path(good).parent_path().string()).ok()) << "a folder";
    // The intact file still loads after the failures, so they leave the loader usable.
    const auto whole = app->resources().acquireImage(good);
    EXPECT_TRUE(whole.ok());
    app->resources().release(whole.texture);
}

TEST_F(RenderGL, ScreenshotsAreThePngOfTheFrame) {
    const auto path = (fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "render" / "shot.png").string();
    // Only sets the fill: the screenshot draws the frame itself.
    client.fill = [&](DrawList& dl) { dl.addQuad({}, Affine{}, 10, 20, 30, 40, kRed); };
    ASSERT_TRUE(app->screenshot(path).ok);
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    // The loader may return another pixel format; converting fixes the byte order that at() relies
    // on.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    EXPECT_EQ(c->w, 750);
    EXPECT_EQ(c->h, 1334);
    auto at = [&](int x, int y) { return static_cast<const uint8_t*>(c->pixels) + y * c->pitch + x * 4; };
    EXPECT_EQ(at(15, 25)[0], 255);
    // Row 45 is below the quad, which ends at 40. Together with the check before it, this would
    // catch a picture saved upside down.
    EXPECT_EQ(at(15, 45)[0], 0);
    SDL_FreeSurface(c);
    SDL_FreeSurface(s);
    EXPECT_FALSE(app->screenshot("/no/such/folder/x.png").ok);
}
