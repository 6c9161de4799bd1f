// What keeps a frame cheap without changing what it shows: commands a later opaque quad covers and
// fully clear textures are left out, equal texts share one texture, image files decode in one pass
// to the same pixels whatever their PNG kind, and load options reach the texture.
#include "engine/app.h"
#include "list_client.h"
#include "render/image_decode.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Creates the directory on each call, which does nothing when it already exists, so a helper can
// write a file without any setup before it. The fixture below also uses it as the app's resource
// root.
fs::path folder() {
    const auto dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "render-cost";
    fs::create_directories(dir);
    return dir;
}

// ---- a small PNG writer: any colour type, depth and interlace, stored (uncompressed) deflate

uint32_t crc32(const std::string& bytes) {
    // The CRC a PNG chunk ends with: the register starts as all ones and is inverted at the end.
    // Leaving out either step gives a sum that decoders reject.
    uint32_t c = 0xFFFFFFFFu;
    // Read as unsigned char, because a negative char would sign-extend and flip the upper bits of
    // the register.
    for (unsigned char b : bytes) {
        c ^= b;
        // One shift per bit, low bit first. 0u - (c & 1u) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is mixed in without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG stores its numbers with the high byte first: 750 becomes 00 00 02 EE. The casts keep the low
// eight bits of each shift, and the list form keeps zero bytes in the string.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. An empty chunk such
// as IEND therefore has length 0 but still carries a checksum of its four type letters.
std::string chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
}

// Wraps the rows in a zlib stream without compressing them: two header bytes, one stored block,
// then the Adler-32 of the raw bytes with the high byte first.
std::string zlibStored(const std::string& raw) {
    std::string z = "\x78\x01";
    z += '\x01'; // one final stored block
    // A stored block has a 16-bit length, so raw may hold at most 65535 bytes; the images written
    // here need a few dozen at most.
    const auto n = static_cast<uint16_t>(raw.size());
    // The length goes low byte first, unlike the numbers of PNG itself, and is followed by its
    // complement, which decoders check. 14 bytes give 0E 00 F1 FF.
    z += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
          static_cast<char>((~n >> 8) & 0xFF)};
    z += raw;
    // Adler-32: a is one plus the sum of the bytes, b the sum of the successive values of a, both
    // modulo 65521. A single byte 5 gives a = 6 and b = 6, stored as 00 06 00 06.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return z + be32((b << 16) | a);
}

// The defaults describe a 2 × 2 image of 8-bit RGBA, so a case names only what differs. Nothing
// checks that the scanlines fit the size, depth and colour type; the caller has to keep them in
// step.
struct PngSpec {
    int width = 2, height = 2, depth = 8, colorType = 6;
    bool interlaced = false;
    std::string palette, transparency; // PLTE and tRNS data
    std::string scanlines;             // filtered rows (a 0 filter byte before each), passes in order
};

std::string writePng(const std::string& name, const PngSpec& p) {
    std::string ihdr = be32(static_cast<uint32_t>(p.width)) + be32(static_cast<uint32_t>(p.height));
    // The two zeros are the compression and filter methods, the only values PNG defines for them.
    // The last byte is 1 for Adam7 and 0 for no interlacing.
    ihdr +=
        {static_cast<char>(p.depth), static_cast<char>(p.colorType), 0, 0, static_cast<char>(p.interlaced)};
    std::string file = "\x89PNG\r\n\x1a\n";
    file += chunk("IHDR", ihdr);
    // The order matters: PNG wants the palette before the transparency, and both before the
    // picture data. An empty string leaves its chunk out.
    if (!p.palette.empty()) file += chunk("PLTE", p.palette);
    if (!p.transparency.empty()) file += chunk("tRNS", p.transparency);
    file += chunk("IDAT", zlibStored(p.scanlines)) + chunk("IEND", "");
    const auto path = (folder() / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << file;
    return path;
}

// Takes ints so that pixel values up to 255 can be written without a cast, and keeps the zeros at
// which a plain string literal would end.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
        s += static_cast<char>(b);
    return s;
}

using Rgba = std::array<int, 4>;
// Steps through the buffer four bytes at a time with no row pitch, so it relies on the decoder
// packing its rows without padding.
std::vector<Rgba> pixelsOf(const render::DecodedImage& img) {
    std::vector<Rgba> out;
    for (int i = 0; i < img.width * img.height; ++i) {
        const uint8_t* p = img.pixels.data() + i * 4;
        out.push_back({p[0], p[1], p[2], p[3]});
    }
    return out;
}

// One headless App serves all the tests of the suite, so textures and reference counts carry over
// from test to test. That is why the tests release what they acquire and compare live counts with
// a value taken at their start.
class RenderCost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app = new App({.options = {.headless = true}, .resourceRoot = folder().string()});
        ASSERT_TRUE(app->open()) << app->error();
        app->setClient(&client);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }
    // Reads the frame drawn last, so a draw has to come first. The coordinates are canvas pixels,
    // with 0 to 255 for red, green, blue and alpha.
    static Rgba px(int x, int y) {
        const auto p = app->renderer().readPixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    // The frame is drawn before this returns, which is what allows the tests to pass lambdas that
    // capture their locals by reference.
    static FrameInfo draw(std::function<void(DrawList&)> fill) {
        client.fill = std::move(fill);
        return app->drawNow();
    }
    // Asks the renderer about the list it has just drawn and counts the commands marked as left
    // out. It describes the latest draw only.
    static int hidden() {
        const auto h = app->renderer().hiddenCommands(app->lastDrawList());
        return static_cast<int>(std::count(h.begin(), h.end(), true));
    }
    static std::string solidPng(const std::string& name, SDL_Color c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        // Filling a surface writes the colour without blending, so the file holds the given alpha
        // with its colour not premultiplied.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        const auto path = (folder() / name).string();
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }

    static App* app;
    // A static object, so it is still there when the suite's teardown deletes the app that was
    // given its address.
    static ListClient client;
};
App* RenderCost::app = nullptr;
ListClient RenderCost::client;

} // namespace

// Only a quad that surely hides everything beneath counts: opaque texture, opaque colour, normal
// blending, no clip or effect, not turned, over every pixel of the drawable.
TEST_F(RenderCost, WhatAnOpaqueQuadCoversIsLeftOutAndTheFrameLooksTheSame) {
    auto& res = app->resources();
    const auto opaque = res.acquireImage(solidPng("cover-blue.png", {0, 0, 255, 255}));
    const auto seeThrough = res.acquireImage(solidPng("cover-half.png", {0, 0, 255, 128}));
    ASSERT_TRUE(opaque.ok() && seeThrough.ok());
    // The quads hold a pointer to this effect, so it has to live until the last draw of the test.
    FillEffect grey{.name = "greyscale"};
    struct Case {
        const char* what;
        std::function<void(DrawList&)> cover;
        bool hides;
    } cases[] = {
        {"an opaque image over the canvas",
         [&](DrawList& dl) { dl.addQuad({.texture = opaque.texture}, Affine{}, 0, 0, 750, 1334, Color{}); },
         true},
        {"a tinted opaque rectangle beyond the edges",
         [&](DrawList& dl) {
             // No texture here: a plain coloured quad can hide what is beneath as well. It reaches
             // past the canvas on all four sides, so covering more than the screen must count too.
             dl.addQuad({}, Affine{}, -20, -20, 800, 1400, Color{0, 0, 1, 1});
         },
         true},
        {"at 99 % opacity",
         [&](DrawList& dl) {
             dl.addQuad({.texture = opaque.texture}, Affine{}, 0, 0, 750, 1334, Color{}.withAlpha(0.99f));
         },
         false},
        {"an image with alpha",
         [&](DrawList& dl) {
             dl.addQuad({.texture = seeThrough.texture}, Affine{}, 0, 0, 750, 1334, Color{});
         },
         false},
        {"a pixel short of the right edge",
         [&](DrawList& dl) { dl.addQuad({.texture = opaque.texture}, Affine{}, 0, 0, 749, 1334, Color{}); },
         false},
        {"turned, though large",
         [&](DrawList& dl) {
             // The half-diagonal of the canvas is √(375² + 667²) ≈ 765, less than 900, so this
             // quad really does cover the screen. It still must not count, since only quads that
             // are not turned are taken as covers.
             dl.addQuad({.texture = opaque.texture}, Affine::translate(375, 667) * Affine::rotateDegrees(1),
                        -900, -900, 900, 900, Color{});
         },
         false},
        {"clipped",
         [&](DrawList& dl) {
             // The clip is the whole canvas and cuts nothing away, yet having one is enough to
             // rule the quad out.
             dl.addQuad({.texture = opaque.texture, .clip = ClipRect{0, 0, 750, 1334}}, Affine{}, 0, 0, 750,
                        1334, Color{});
         },
         false},
        {"with an effect",
         [&](DrawList& dl) {
             dl.addQuad({.texture = opaque.texture, .effect = &grey}, Affine{}, 0, 0, 750, 1334, Color{});
         },
         false},
        {"added",
         [&](DrawList& dl) {
             // Additive blending keeps what is beneath and adds to it, so dropping the red would
             // change the picture.
             dl.addQuad({.texture = opaque.texture, .blend = {BlendMode::Additive}}, Affine{}, 0, 0, 750,
                        1334, Color{});
         },
         false},
    };
    for (const Case& c : cases) {
        draw([&](DrawList& dl) {
            dl.addQuad({}, Affine{}, 0, 0, 750, 1334, Color{1, 0, 0, 1}); // red beneath
            dl.addQuad({}, Affine{}, 100, 100, 200, 200, Color{0, 1, 0, 1});
            c.cover(dl);
        });
        // Two commands lie beneath the cover, and the cover itself is not counted: either both are
        // left out or none is.
        EXPECT_EQ(hidden(), c.hides ? 2 : 0) << c.what;
        if (c.hides) {
            // This point lies inside the green square as well as the red, so blue here means the
            // cover won over both.
            EXPECT_EQ(px(150, 150), (Rgba{0, 0, 255, 255})) << c.what;
        }
    }
    // Nothing of the red shows through the 99 % cover if it was really drawn beneath.
    draw([&](DrawList& dl) {
        dl.addQuad({}, Affine{}, 0, 0, 750, 1334, Color{1, 0, 0, 1});
        // Index 2 is the 99 % case, so this depends on the order of the table above.
        cases[2].cover(dl);
    });
    // One hundredth of 255 is about 2.5, so a value of 2 or 3 is all that can be expected; a
    // dropped red quad would leave exactly 0.
    EXPECT_GT(px(300, 300)[0], 0) << "the red beneath the 99 % cover shows a little";
    res.release(opaque.texture);
    res.release(seeThrough.texture);
}

// A fully clear texture (the transparent placeholder) adds nothing: it is left out, and what lies
// either side of it still shares one draw call.
TEST_F(RenderCost, AFullyClearTextureIsLeftOut) {
    auto& res = app->resources();
    const auto clear = res.acquireImage(solidPng("clear.png", {255, 255, 255, 0}));
    const auto red = res.acquireImage(solidPng("red.png", {255, 0, 0, 255}));
    const auto f = draw([&](DrawList& dl) {
        dl.addQuad({.texture = red.texture}, Affine{}, 0, 0, 10, 10, Color{});
        // Lies between the two red quads in the list and spans the canvas. If drawn, its other
        // texture would split them into three draw calls.
        dl.addQuad({.texture = clear.texture}, Affine{}, 0, 0, 750, 1334, Color{});
        dl.addQuad({.texture = red.texture}, Affine{}, 20, 0, 30, 10, Color{});
    });
    EXPECT_EQ(f.drawCalls, 1);
    // One and not two: the clear quad is left out, but although it spans the canvas it must not
    // hide the red quad beneath it.
    EXPECT_EQ(hidden(), 1);
    EXPECT_EQ(px(25, 5), (Rgba{255, 0, 0, 255}));
    res.release(clear.texture);
    res.release(red.texture);
}

// What covers no pixel, off the screen or outside its clip (the rows of a scrolled list), is left
// out, and what lies either side still shares one draw call; what touches the view is drawn.
TEST_F(RenderCost, WhatLiesOutsideTheViewIsLeftOut) {
    auto& res = app->resources();
    const auto red = res.acquireImage(solidPng("view-red.png", {255, 0, 0, 255}));
    const auto blue = res.acquireImage(solidPng("view-blue.png", {0, 0, 255, 255}));
    // Left, top, width and height: the clip covers rows 100 to 299, and row 300 is the first one
    // outside.
    const ClipRect list{0, 100, 750, 200};
    struct Case {
        const char* what;
        std::function<void(DrawList&)> between;
        bool outside;
    } cases[] = {
        {"below the screen",
         [&](DrawList& dl) { dl.addQuad({.texture = blue.texture}, Affine{}, 0, 1334, 50, 1400, Color{}); },
         true},
        {"left of it, turned",
         [&](DrawList& dl) {
             // Turned by 30°, the square reaches 20 × (cos 30° + sin 30°) ≈ 27 units from its
             // centre at x = -100, so its right edge ends near -73, still off the screen.
             dl.addQuad({.texture = blue.texture}, Affine::translate(-100, 500) * Affine::rotateDegrees(30),
                        -20, -20, 20, 20, Color{});
         },
         true},
        {"under its clip",
         [&](DrawList& dl) {
             // On the screen, but starting at row 300, exactly where the clip ends: touching the
             // edge shares no pixel.
             dl.addQuad({.texture = blue.texture, .clip = list}, Affine{}, 0, 300, 50, 350, Color{});
         },
         true},
        {"a pixel into the screen",
         [&](DrawList& dl) { dl.addQuad({.texture = blue.texture}, Affine{}, 0, 1333, 50, 1400, Color{}); },
         false},
        {"across its clip's edge",
         [&](DrawList& dl) {
             // Rows 290 to 299 are inside the clip, so the quad has to be kept for those ten rows.
             dl.addQuad({.texture = blue.texture, .clip = list}, Affine{}, 0, 290, 50, 350, Color{});
         },
         false},
    };
    for (const Case& c : cases) {
        const auto f = draw([&](DrawList& dl) {
            dl.addQuad({.texture = red.texture}, Affine{}, 0, 0, 10, 10, Color{});
            c.between(dl);
            dl.addQuad({.texture = red.texture}, Affine{}, 20, 0, 30, 10, Color{});
        });
        EXPECT_EQ(hidden(), c.outside ? 1 : 0) << c.what;
        // Red, blue, red takes three draw calls because the texture changes twice. With the blue
        // quad gone the two red ones fall into one batch.
        EXPECT_EQ(f.drawCalls, c.outside ? 1 : 3) << c.what;
        EXPECT_EQ(px(25, 5), (Rgba{255, 0, 0, 255})) << c.what;
    }
    // The last row and the clip's last row still get their pixels.
    draw([&](DrawList& dl) {
        dl.addQuad({.texture = blue.texture}, Affine{}, 0, 1333, 50, 1400, Color{});
        dl.addQuad({.texture = blue.texture, .clip = list}, Affine{}, 100, 290, 150, 350, Color{});
    });
    EXPECT_EQ(px(10, 1333), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(px(110, 299), (Rgba{0, 0, 255, 255}));
    // The first row below the clip stays free of blue although the quad runs on to 350.
    EXPECT_NE(px(110, 300), (Rgba{0, 0, 255, 255}));
    res.release(red.texture);
    res.release(blue.texture);
}

// An outline's eight copies and its main text ask for the same text: one texture, counted nine times,
// freed with the last reference; another text, size or box is a texture of its own.
TEST_F(RenderCost, EqualTextsShareOneTextureUntilTheLastGoes) {
    auto& res = app->resources();
    // Taken before anything is acquired, so the checks below count only this test's textures and
    // not what the shared app already holds.
    const int live = app->renderer().liveTextures();
    // Names no font, so the renderer's default font is used.
    const TextRequest level{.size = 40, .text = "LEVEL 2"};
    std::vector<TextInfo> copies;
    for (int i = 0; i < 9; ++i)
        copies.push_back(res.acquireText(level));
    ASSERT_TRUE(copies[0].ok());
    for (const auto& c : copies)
        EXPECT_EQ(c.texture, copies[0].texture);
    EXPECT_EQ(app->renderer().references(copies[0].texture), 9);
    // A request answered with the shared texture still has to return full metrics, not just the
    // handle.
    EXPECT_FLOAT_EQ(copies[8].metrics.width, copies[0].metrics.width);
    EXPECT_EQ(copies[8].metrics.lines, 1);
    const auto other = res.acquireText({.size = 40, .text = "LEVEL 3"});
    const auto bigger = res.acquireText({.size = 41, .text = "LEVEL 2"});
    const auto boxed = res.acquireText({.size = 40, .text = "LEVEL 2", .width = 300});
    EXPECT_NE(other.texture, copies[0].texture);
    EXPECT_NE(bigger.texture, copies[0].texture);
    EXPECT_NE(boxed.texture, copies[0].texture);
    // Four new textures: the one shared by nine requests, the other text, the larger size and the
    // boxed one.
    EXPECT_EQ(app->renderer().liveTextures(), live + 4);
    for (const auto& c : copies)
        res.release(c.texture);
    // Asking about a handle whose texture is gone gives 0, so the old handle may still be used for
    // this question.
    EXPECT_EQ(app->renderer().references(copies[0].texture), 0);
    const auto again = res.acquireText(level);
    EXPECT_EQ(app->renderer().references(again.texture), 1) << "made anew after the last went";
    // With these four gone the count has to be back at its starting value; a reference left over
    // would show in the next check.
    for (const auto& t : {again, other, bigger, boxed})
        res.release(t.texture);
    EXPECT_EQ(app->renderer().liveTextures(), live);
}

// Premultiplied pages go up as they are; the filter reaches the sampler; the options are part of
// the cache key.
TEST_F(RenderCost, LoadOptionsReachTheTexture) {
    auto& res = app->resources();
    // Straight red at half alpha: premultiplied on upload, it shows half red over black; taken as
    // already premultiplied, the red is used whole.
    const auto file = solidPng("half-red.png", {255, 0, 0, 128});
    const auto straight = res.acquireImage(file);
    const auto pma = res.acquireImage(file, {.premultiplied = true});
    EXPECT_NE(straight.texture, pma.texture);
    // The same file with the same options finds the texture already loaded and adds a second
    // reference to it, which is why pma is released twice below.
    EXPECT_EQ(res.acquireImage(file, {.premultiplied = true}).texture, pma.texture);
    draw([&](DrawList& dl) {
        dl.addQuad({.texture = straight.texture}, Affine{}, 0, 0, 100, 100, Color{});
        dl.addQuad({.texture = pma.texture}, Affine{}, 200, 0, 300, 100, Color{});
    });
    // Premultiplied, the red becomes 255 × 128 / 255 = 128, and over black that is what remains.
    // The other texture keeps its 255 as stored.
    EXPECT_NEAR(px(50, 50)[0], 128, 2);
    EXPECT_EQ(px(250, 50)[0], 255);
    res.release(straight.texture);
    res.release(pma.texture);
    res.release(pma.texture);

    // Two texels stretched over 100 units: linear blends them across, nearest keeps each whole.
    const auto pair = writePng(
        "pair.png", {.width = 2, .height = 1, .colorType = 2, .scanlines = bytes({0, 255, 0, 0, 0, 0, 255})});
    const auto linear = res.acquireImage(pair);
    const auto nearest = res.acquireImage(pair, {.filter = TextureFilter::Nearest});
    const auto mipmapped = res.acquireImage(pair, {.mipmaps = true});
    draw([&](DrawList& dl) {
        dl.addQuad({.texture = linear.texture}, Affine{}, 0, 0, 100, 10, Color{});
        dl.addQuad({.texture = nearest.texture}, Affine{}, 0, 20, 100, 30, Color{});
        dl.addQuad({.texture = mipmapped.texture}, Affine{}, 0, 40, 100, 50, Color{});
    });
    // The texel centres lie at 25 and 75 of the 100 units. Pixel 45 has its centre at 45.5, so
    // blue has a share of (45.5 - 25) / 50 = 0.41, about 105.
    EXPECT_GT(px(45, 5)[2], 60) << "linear: blue already mixed in left of the middle";
    EXPECT_EQ(px(45, 25), (Rgba{255, 0, 0, 255})) << "nearest";
    EXPECT_EQ(px(55, 25), (Rgba{0, 0, 255, 255}));
    EXPECT_GT(px(45, 45)[2], 60) << "a mipmapped texture drawn large samples its full level";
    for (const auto& t : {linear, nearest, mipmapped})
        res.release(t.texture);

    // A JPEG drawn across at most 20 × 20 pixels is decoded at the smallest eighth that covers that
    // (3/8: 24 × 24), and keeps the file's size in canvas units.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 30, 160, 90, 255));
    const auto jpg = (folder() / "cover.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 90), 0);
    SDL_FreeSurface(s);
    // Two eighths of 64 would be 16, short of the 20 asked for, so three eighths is the smallest
    // that will do.
    const auto small = res.acquireImage(jpg, {.coverWidth = 20, .coverHeight = 20});
    const auto whole = res.acquireImage(jpg);
    ASSERT_TRUE(small.ok() && whole.ok());
    // The wanted cover size is part of the cache key too; otherwise the whole picture would be
    // served from the small one.
    EXPECT_NE(small.texture, whole.texture);
    EXPECT_FLOAT_EQ(small.width, 64);
    EXPECT_FLOAT_EQ(small.height, 64);
    EXPECT_EQ(app->renderer().textureSource(small.texture)->pixelWidth, 24);
    EXPECT_EQ(app->renderer().textureSource(whole.texture)->pixelWidth, 64);
    draw([&](DrawList& dl) { dl.addQuad({.texture = small.texture}, Affine{}, 0, 0, 64, 64, Color{}); });
    EXPECT_NEAR(px(32, 32)[1], 160, 4) << "the same picture, from fewer texels";
    res.release(small.texture);
    res.release(whole.texture);
}

// Every PNG kind to the same premultiplied RGBA; JPEG opaque; flags tell opaque and clear files.
TEST(ImageDecode, EveryPngKindBecomesPremultipliedRgba) {
    const Rgba red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    // The two flags describe the whole image: opaque needs alpha 255 throughout, transparent alpha
    // 0 throughout, and a mixed image has neither. In the palette case, 2-bit indices are packed
    // from the high bits down: 0b00010000 holds entries 0 and 1. Entry 2 is blue with alpha 51,
    // which premultiplies to {0, 0, 51, 51}.
    struct Case {
        const char* name;
        PngSpec png;
        std::vector<Rgba> expected;
        bool opaque, transparent;
    } cases[] = {
        {"rgba",
         {.scanlines = bytes({0, 255, 0, 0, 255, 0, 0, 255, 128, 0, 255, 255, 255, 255, 0, 0, 0, 0})},
         {red, {0, 0, 128, 128}, {255, 255, 255, 255}, clear},
         false,
         false},
        {"rgb",
         {.colorType = 2, .scanlines = bytes({0, 255, 0, 0, 0, 0, 255, 0, 10, 20, 30, 1, 2, 3})},
         {red, {0, 0, 255, 255}, {10, 20, 30, 255}, {1, 2, 3, 255}},
         true,
         false},
        {"palette with tRNS",
         {.depth = 2,
          .colorType = 3,
          .palette = bytes({255, 0, 0, 0, 255, 0, 0, 0, 255}),
          .transparency = bytes({255, 0, 51}),
          .scanlines = bytes({0, 0b00010000, 0, 0b10000000})},
         {red, {0, 0, 0, 0}, {0, 0, 51, 51}, red},
         false,
         false},
        {"grey",
         {.depth = 8, .colorType = 0, .scanlines = bytes({0, 0, 255, 0, 77, 200})},
         {{0, 0, 0, 255}, {255, 255, 255, 255}, {77, 77, 77, 255}, {200, 200, 200, 255}},
         true,
         false},
        {"grey with alpha",
         {.colorType = 4, .scanlines = bytes({0, 255, 0, 255, 0, 0, 200, 255, 100, 255})},
         {clear, clear, {200, 200, 200, 255}, {100, 100, 100, 255}},
         false,
         false},
        {"16-bit rgb",
         {.width = 1,
          .height = 1,
          .depth = 16,
          .colorType = 2,
          .scanlines = bytes({0, 255, 1, 128, 2, 0, 3})},
         {{255, 128, 0, 255}},
         true,
         false},
        // Adam7 over 2 × 2: pass 1 holds (0,0), pass 6 (1,0), pass 7 the second row.
        {"interlaced",
         {.colorType = 2,
          .interlaced = true,
          .scanlines = bytes({0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 4, 5, 6})},
         {red, {0, 255, 0, 255}, {0, 0, 255, 255}, {4, 5, 6, 255}},
         true,
         false},
        {"all clear",
         {.colorType = 6, .scanlines = bytes({0, 9, 9, 9, 0, 9, 9, 9, 0, 0, 9, 9, 9, 0, 9, 9, 9, 0})},
         {clear, clear, clear, clear},
         false,
         true},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto img = render::decodeImage(writePng(std::string(c.name) + ".png", c.png), true, error);
        // Has to stop the test here, since the lines below dereference the image.
        ASSERT_TRUE(img) << c.name << ": " << error;
        EXPECT_EQ(img->width, c.png.width) << c.name;
        EXPECT_EQ(pixelsOf(*img), c.expected) << c.name;
        EXPECT_EQ(img->opaque, c.opaque) << c.name;
        EXPECT_EQ(img->transparent, c.transparent) << c.name;
    }
    // Already premultiplied files keep their bytes.
    std::string error;
    // Passing false instead of true turns the premultiplying off. The second pixel, blue at alpha
    // 128, then keeps its 255, where the table above expects 128.
    const auto kept = render::decodeImage(writePng("rgba-kept.png", cases[0].png), false, error);
    ASSERT_TRUE(kept);
    EXPECT_EQ(pixelsOf(*kept)[1], (Rgba{0, 0, 255, 128}));
}

TEST(ImageDecode, JpegIsOpaqueRgbaAndBrokenFilesSayWhy) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 100, 50, 255));
    const auto jpg = (folder() / "solid.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 95), 0);
    SDL_FreeSurface(s);
    std::string error;
    const auto img = render::decodeImage(jpg, true, error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 8);
    EXPECT_TRUE(img->opaque);
    // Pixel 60 of a 16-wide image is column 12 of row 3. JPEG is lossy, so the colours get a
    // tolerance; alpha is filled in by the decoder and has to be exact.
    const Rgba p = pixelsOf(*img)[60];
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 100, 4);
    EXPECT_NEAR(p[2], 50, 4);
    EXPECT_EQ(p[3], 255);

    // Cut in its picture data (where libjpeg would grey out the rest), a missing file, a file of
    // nothing: no image and a reason each.
    SDL_Surface* noise = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    // A pattern that changes from byte to byte compresses badly, so most of the file is picture
    // data and a cut at two thirds falls inside it, not in the headers.
    for (int i = 0; i < 64 * 64 * 4; ++i)
        static_cast<uint8_t*>(noise->pixels)[i] = static_cast<uint8_t>(i * 7919 % 251);
    const auto busy = (folder() / "busy.jpg").string();
    ASSERT_EQ(IMG_SaveJPG(noise, busy.c_str(), 90), 0);
    SDL_FreeSurface(noise);
    std::string whole;
    {
        std::ifstream in(busy, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto cut = (folder() / "cut.jpg").string();
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    const auto empty = (folder() / "empty.png").string();
    std::ofstream(empty, std::ios::binary) << "";
    const auto badPng = (folder() / "bad.png").string();
    // The signature is right and the chunks after it are not, so the failure has to be noticed
    // after the file was recognised as a PNG.
    std::ofstream(badPng, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "garbage";
    for (const auto& path : {cut, empty, badPng, (folder() / "none.png").string()}) {
        // Cleared for each path, so that the reason given for the previous file cannot pass for
        // this one.
        error.clear();
        EXPECT_FALSE(render::decodeImage(path, true, error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

// Goes through all 65536 pairs of colour and alpha and compares them with plain integer division.
TEST(ImageDecode, PremultiplyingRoundsToNearestWithoutDividing) {
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
            uint8_t p[4] = {static_cast<uint8_t>(c), 0, 0, static_cast<uint8_t>(a)};
            bool opaque = false, transparent = false;
            render::premultiplyRgba(p, 1, opaque, transparent);
            // Adding 127 before dividing by 255 rounds to nearest, and as 255 is odd there are no
            // ties. Colour 1 at alpha 127 gives 254 / 255 = 0, at alpha 128 it gives 255 / 255 =
            // 1.
            wrong += p[0] != (c * a + 127) / 255;
        }
    EXPECT_EQ(wrong, 0);
}
