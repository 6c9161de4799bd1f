// Emitters as other tools write them, drawn headless: an endless zero-life fountain beside a
// one-burst ring, textures embedded as gzip'd PNG and TIFF, and a .pex flame authored y-down. Each
// writes test-output/effects-formats/<fixture>.png.
#include "formats_scene.h"

#include "../format_fixtures.h"

#include "engine/effects/effect_objects.h"

#include <cstring>

using namespace engine;
using namespace engine::effects;
using namespace effects_test;

namespace {

// Loads an emitter from the scene's folder and puts it on the stage. The seed is the same for each
// call, so the pixel counts can be repeated. The load check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
std::shared_ptr<ParticleEmitterObject> place(FormatsScene& scene, const std::string& file, double x,
                                             double y) {
    auto e = ParticleEmitterObject::create(scene.app.resources(),
                                           {.path = file, .root = scene.dir.string(), .seed = 5});
    EXPECT_TRUE(e->isLoaded()) << file;
    e->setPosition(x, y);
    scene.engine.stage().insert(e);
    return e;
}

// Red has to be strong and well above blue: the start colour (255, 190, 60) passes, while white
// and the dark backgrounds do not.
bool warm(const Rgba8& p) {
    return p[0] > 150 && p[0] > p[2] + 60;
}

// An uncompressed little-endian RGBA TIFF of w × h, one strip.
std::string tiff(int w, int h, const Picture& fn) {
    // The length is given because the mark ends in a zero byte: "II" for little-endian, then 42 as
    // two bytes.
    std::string out("II*\0", 4);
    const auto u16 = [&](uint32_t v) {
        out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8);
    };
    const auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t pixels = static_cast<uint32_t>(w * h * 4), entries = 11;
    // Offsets are worked out ahead of writing: the directory at 8, the sample sizes at 8 + 2 + 11
    // × 12 + 4 = 146, the pixels at 154. Adding a tag means raising entries as well, or both later
    // offsets point at the wrong bytes.
    const uint32_t ifd = 8, bits = ifd + 2 + entries * 12 + 4, data = bits + 8;
    u32(ifd);
    u16(entries);
    const auto tag = [&](uint16_t id, uint16_t type, uint32_t count, uint32_t value) {
        u16(id), u16(type), u32(count);
        // A single 16-bit value sits in the low half of the 4-byte field and is padded. The four
        // sample sizes take 8 bytes and do not fit, so tag 258 holds their offset instead.
        type == 3 && count == 1 ? (u16(value), u16(0)) : u32(value);
    };
    // TIFF wants the tags in ascending order of their numbers.
    tag(256, 3, 1, static_cast<uint32_t>(w)); // width
    tag(257, 3, 1, static_cast<uint32_t>(h)); // height
    tag(258, 3, 4, bits);                     // 8 bits a sample, at `bits`
    tag(259, 3, 1, 1);                        // no compression
    tag(262, 3, 1, 2);                        // RGB
    tag(273, 4, 1, data);                     // the strip
    tag(277, 3, 1, 4);                        // samples a pixel
    tag(278, 3, 1, static_cast<uint32_t>(h)); // rows a strip
    tag(279, 4, 1, pixels);                   // strip bytes
    tag(284, 3, 1, 1);                        // interleaved
    tag(338, 3, 1, 2);                        // the fourth sample is straight alpha
    // A zero offset to the next directory marks this one as the last.
    u32(0);
    for (int i = 0; i < 4; ++i)
        u16(8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (uint8_t c : fn(x, y))
                out += static_cast<char>(c);
    return out;
}

} // namespace

TEST(EmitterFormatsScreens, AnEndlessZeroLifeFountainKeepsFlowingWhileAShortBurstGoesDark) {
    FormatsScene scene("endless_zero_life");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    writePng(scene.dir / "dot.png", 16, 16, [](int x, int y) { return softDot(x, y, 16); });
    // Life 0 ± variance: about half the particles live up to the variance. The fountain never
    // ends; the ring lasts 0.01 s, one burst.
    const std::string common = R"("maxParticles": 80, "particleLifespan": 0, "startParticleSize": 26,
        "finishParticleSize": 8, "startColorRed": 255, "startColorGreen": 190, "startColorBlue": 60,
        "startColorAlpha": 255, "finishColorRed": 255, "finishColorGreen": 90, "finishColorBlue": 20,
        "finishColorAlpha": 40, "blendFuncSource": 770, "blendFuncDestination": 1, "textureFileName": "dot.png")";
    writeText(scene.dir / "fountain.json",
              "{" + common + R"(, "particleLifespanVariance": 1.4, "duration": -1,
        "speed": 200, "speedVariance": 40, "angle": 90, "angleVariance": 15, "gravityy": -160,
        "sourcePositionVariancex": 6})");
    writeText(scene.dir / "ring.json", "{" + common + R"(, "particleLifespanVariance": 0.8, "duration": 0.01,
        "speed": 240, "angleVariance": 180})");
    scene.background(0.05f, 0.05f, 0.12f);
    auto fountain = place(scene, "fountain.json", 220, 900);
    auto ring = place(scene, "ring.json", 560, 700);
    // Early enough to catch the burst, whose particles live 0.8 s at most. By 3 s they are long
    // gone, while the fountain has replaced its own several times over.
    scene.app.advance(200);
    EXPECT_GT(ring->emitter().count(), 10u) << "the burst";
    scene.app.advance(2800);
    scene.screenshot();

    EXPECT_TRUE(fountain->emitter().isEmitting());
    EXPECT_GT(scene.count(60, 550, 380, 920, warm), 200) << "the fountain still flows after 3 s";
    EXPECT_EQ(ring->emitter().count(), 0u);
    // This box surrounds the ring at (560, 700) and starts to the right of the fountain's box, so
    // the two counts share no pixels.
    EXPECT_EQ(scene.count(400, 500, 720, 900, warm), 0) << "the ring burst once and is gone";
}

TEST(EmitterFormatsScreens, EmbeddedPngAndTiffTexturesAreDrawnWithoutTheirFiles) {
    FormatsScene scene("embedded_texture");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    // An orange ring as PNG, a magenta diamond as TIFF (opaque or clear, so no alpha question).
    const fs::path scratch = FormatsScene::fresh("embedded_texture_scratch");
    // The picture is written to a separate scratch folder, so the scene's own root never holds it
    // as a file.
    writePng(scratch / "ring.png", 24, 24, [](int x, int y) -> Rgba8 {
        const double d = std::hypot(x - 11.5, y - 11.5);
        return d > 6 && d < 11 ? Rgba8{255, 150, 30, 255} : Rgba8{0, 0, 0, 0};
    });
    const std::string png = readBytes(scratch / "ring.png");
    const std::string diamond = tiff(24, 24, [](int x, int y) -> Rgba8 {
        return std::abs(x - 11.5) + std::abs(y - 11.5) < 11 ? Rgba8{230, 40, 220, 255} : Rgba8{0, 0, 0, 0};
    });
    // The texture name refers to a file that is not written here, so the picture has to come from
    // the embedded data. White start and finish colours leave the texture's own colours as they
    // are, which the colour tests need.
    const auto emitter = [&](const char* file, const std::string& image) {
        writeText(scene.dir / file,
                  R"({"maxParticles": 40, "particleLifespan": 3, "duration": -1, "speed": 10,
            "angleVariance": 180, "sourcePositionVariancex": 110, "sourcePositionVariancey": 160,
            "startParticleSize": 44, "finishParticleSize": 44, "startColorRed": 255, "startColorGreen": 255,
            "startColorBlue": 255, "startColorAlpha": 255, "finishColorRed": 255, "finishColorGreen": 255,
            "finishColorBlue": 255, "finishColorAlpha": 255, "textureFileName": "not-shipped.png",
            "textureImageData": ")" +
                      base64(gzip(image)) + "\"}");
    };
    emitter("ring.json", png);
    emitter("diamond.json", diamond);
    scene.background(0.12f, 0.14f, 0.18f);
    place(scene, "ring.json", 190, 600);
    place(scene, "diamond.json", 560, 600);
    scene.app.advance(3000);
    scene.screenshot();

    // The limits exclude each other: orange needs green above 100, magenta green below 100. The
    // drawn colours (255, 150, 30) and (230, 40, 220) lie well inside them.
    const auto orange = [](const Rgba8& p) { return p[0] > 200 && p[1] > 100 && p[1] < 200 && p[2] < 90; };
    const auto magenta = [](const Rgba8& p) { return p[0] > 170 && p[1] < 100 && p[2] > 160; };
    EXPECT_GT(scene.count(40, 400, 340, 800, orange), 150);
    // Both emitters give the same texture name. If textures were shared by name alone, one of them
    // would show the other's picture and a zero count would fail.
    EXPECT_EQ(scene.count(40, 400, 340, 800, magenta), 0);
    EXPECT_GT(scene.count(410, 400, 710, 800, magenta), 150);
    EXPECT_EQ(scene.count(410, 400, 710, 800, orange), 0);
}

TEST(EmitterFormatsScreens, APexFlameRisesAsItWasAuthored) {
    FormatsScene scene("pex_flame");
    ASSERT_TRUE(scene.open()) << scene.app.error();
    writePng(scene.dir / "dot.png", 32, 32, [](int x, int y) { return softDot(x, y, 32); });
    writeText(scene.dir / "flame.pex", flamePex); // y-down: up is angle 270 and a negative gravity y
    scene.background(0.06f, 0.05f, 0.08f);
    auto flame = place(scene, "flame.pex", 375, 950);
    scene.app.advance(2000);
    scene.screenshot();

    // The emitter stands at y = 950. If the file's angle were taken as y-up, the flame would point
    // down and fill the lower box instead; the gap down to 990 leaves room for the size of the
    // particles at the source.
    EXPECT_GT(scene.count(250, 650, 500, 940, warm), 300) << "above the emitter";
    EXPECT_LT(scene.count(250, 990, 500, 1250, warm), 10) << "nothing falls below it";
}
