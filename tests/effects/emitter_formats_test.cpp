// The designer's other forms of emitter descriptions: .pex XML and embedded textures.
#include "engine/effects/emitter.h"

#include "format_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numbers>

using namespace engine::effects;
using namespace effects_test;
namespace fs = std::filesystem;

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Whatever an earlier run left is deleted first, so a stale dot.png cannot make a missing-texture
// check pass. Two tests must not share a name, or one would wipe the other's files.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "effects-formats" / "unit" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

} // namespace

TEST(EmitterPex, ReadsTheDesignersXmlInItsOwnYDirection) {
    auto r = parseEmitter(flamePex, {.baseDir = "fx"});
    ASSERT_TRUE(r.config) << r.error;
    const EmitterConfig& c = *r.config;
    EXPECT_EQ(c.maxParticles, 120);
    EXPECT_FLOAT_EQ(c.life, 1.5f);
    EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
    // The emission angle comes out in radians, 1.5π being 270°, while rotationEnd below is
    // expected as 90. The conversion is why this check allows a small tolerance.
    EXPECT_NEAR(c.angle, 1.5f * pi, 1e-5);
    EXPECT_FLOAT_EQ(c.posVarX, 7);
    EXPECT_FLOAT_EQ(c.posVarY, 2);
    EXPECT_FLOAT_EQ(c.gravityY, -120);
    EXPECT_FLOAT_EQ(c.tangentialAccelVar, 2);
    EXPECT_FLOAT_EQ(c.finishSizeVar, 4);
    EXPECT_FLOAT_EQ(c.rotationEnd, 90);
    // Colours are 0–1 in the file and stay so.
    EXPECT_NEAR(c.startColor.g, 0.5f, 1e-6);
    EXPECT_NEAR(c.startColor.a, 0.8f, 1e-6);
    EXPECT_NEAR(c.startColorVar.a, 0.2f, 1e-6);
    EXPECT_NEAR(c.finishColor.r, 0.6f, 1e-6);
    EXPECT_EQ(c.blendSource, 770u);
    EXPECT_EQ(c.blendDestination, 1u);
    EXPECT_EQ(c.texturePath, "fx/dot.png");
    EXPECT_FALSE(c.yUp) << "a .pex is authored y-down";

    // The simulated flame rises on screen: quads above the emitter.
    auto rising = c;
    // With these spreads at zero, particles start at the emitter and leave straight along 270°,
    // which is up when y grows downwards. Otherwise posVarY of 2 could start one below the origin
    // and fail the check on each quad.
    rising.speedVar = rising.angleVar = rising.posVarX = rising.posVarY = 0;
    ParticleEmitter e(rising);
    // Thirty steps make half a second, less than the shortest life of 1.5 - 0.25 = 1.25 s, so no
    // particle has expired when the quads are counted.
    for (int i = 0; i < 30; ++i)
        e.update(1.0 / 60);
    std::vector<ParticleVertex> quads;
    ASSERT_GT(e.buildQuads(quads), 20u);
    // Vertices come four to a quad. The y values of corners 0 and 2 add up to twice the y of their
    // midpoint, so the sign alone tells above (negative) from below, whatever the particle's size.
    for (size_t q = 0; q < quads.size(); q += 4)
        EXPECT_LT(quads[q].y + quads[q + 2].y, 0) << "a particle below the emitter";

    // A file that says its y direction keeps it.
    std::string yUp = flamePex;
    // The flag has to go inside the root element, hence before its closing tag. The edit is made
    // on a copy, leaving the shared fixture as it was.
    yUp.insert(yUp.find("</particleEmitterConfig>"), "<yCoordFlipped value=\"1\"/>\n");
    ASSERT_TRUE(parseEmitter(yUp).config);
    EXPECT_TRUE(parseEmitter(yUp).config->yUp);
}

TEST(EmitterPex, BrokenXmlGivesOneLine) {
    // The last two are not malformed: an element without any settings and a lone comment must be
    // refused as well, not turned into a default emitter.
    for (const char* text : {"<", "<particleEmitterConfig>", "<a><maxParticles value=\"5\"/></b>",
                             "<particleEmitterConfig/>", "  <!-- only a comment -->"}) {
        auto r = parseEmitter(text);
        EXPECT_FALSE(r.config) << text;
        EXPECT_TRUE(r.error.starts_with("emitter: ")) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    // Values of the wrong kind read as absent; nothing else is lost.
    auto odd = parseEmitter(R"(<c><maxParticles value="12"/><speed value="fast"/><gravity x="inf" y="-3"/>
        <startColor red="1" green="x"/><texture/></c>)");
    ASSERT_TRUE(odd.config) << odd.error;
    EXPECT_EQ(odd.config->maxParticles, 12);
    EXPECT_FLOAT_EQ(odd.config->speed, 0);
    // Some number parsers accept "inf", but here it has to count as absent, and the y of the same
    // element must still be read.
    EXPECT_FLOAT_EQ(odd.config->gravityX, 0);
    EXPECT_FLOAT_EQ(odd.config->gravityY, -3);
    EXPECT_FLOAT_EQ(odd.config->startColor.r, 1);
}

TEST(EmbeddedTexture, DecodesGzipZlibOrPlainImagesAndRefusesTheRest) {
    const std::string png = pngSignature + "rest of a picture";
    // The explicit length of 4 keeps the zero byte: built from the bare literals, the strings
    // would stop at "II*" and "MM" and lose part of the signature.
    const std::string tiffLittle = std::string("II*\0", 4) + "strips",
                      tiffBig = std::string("MM\0*", 4) + "x";
    std::string wrapped = base64(gzip(png));
    // The step is 61 because each inserted newline shifts the rest by one, which leaves 60
    // characters of data to a line.
    for (size_t i = 60; i < wrapped.size(); i += 61)
        wrapped.insert(i, "\n"); // files break long values into lines
    struct Case {
        std::string data;
        std::string image; // expected bytes; empty: refused
        const char* why = "";
    };
    // Each refusal breaks at a different stage: the alphabet, the signature of the unpacked bytes,
    // a stream cut after 12 bytes, a missing header, the size, and text after the padding. The
    // size case is 9 MiB of zeros, which pack very small, so the 8 MiB limit has to apply to the
    // unpacked data.
    const Case cases[] = {
        {base64(gzip(png)), png},
        {wrapped, png},
        {base64(gzip(png, true)), png},
        {base64(png), png}, // left uncompressed
        {base64(gzip(tiffLittle)), tiffLittle},
        {base64(gzip(tiffBig)), tiffBig},
        {"not base64!", "", "not base64"},
        {base64(gzip("a plain text")), "", "not a PNG or TIFF"},
        {base64(gzip(png).substr(0, 12)), "", "gzip"},
        {base64("random bytes, no header"), "", "gzip"},
        {base64(gzip(std::string(9u << 20, '\0'))), "", "8 MiB"},
        {"QUJD=x", "", "padding"},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters are traced, as the large case would flood the log.
        SCOPED_TRACE(c.data.substr(0, 40));
        std::string error;
        const auto image = decodeEmbeddedImage(c.data, error);
        // A refusal returns no bytes, so this comparison serves both outcomes, and the message is
        // checked only for refusals.
        EXPECT_EQ(std::string(image.begin(), image.end()), c.image);
        if (c.image.empty()) {
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
        }
    }
}

TEST(EmbeddedTexture, ADescriptionThatCarriesItsTextureNeedsNoFile) {
    const fs::path dir = freshDir("embedded");
    const std::string image = pngSignature + "pixels";
    const auto write =
        [&](const char* name, const std::string& data) {
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before the path is handed to loadEmitter.
            std::ofstream(dir / name)
                << R"({"maxParticles": 5, "particleLifespan": 1, "textureFileName": "dot.png",
            "textureImageData": ")"
                << data << "\"}";
            return (dir / name).string();
        };
    // No dot.png exists in the folder yet, so this can load only through the embedded data. The
    // file is created further down, and the checks up to there depend on that order.
    const std::string good = write("good.json", base64(gzip(image)));
    auto r = loadEmitter(good);
    ASSERT_TRUE(r.config) << r.error;
    ASSERT_TRUE(r.config->textureImage);
    EXPECT_EQ(std::string(r.config->textureImage->begin(), r.config->textureImage->end()), image);
    EXPECT_EQ(r.config->textureKey, good) << "cached under the description's path";

    // Unreadable data and no file: one line that says both.
    auto bad = loadEmitter(write("bad.json", "@@@"));
    ASSERT_FALSE(bad.config);
    EXPECT_NE(bad.error.find("dot.png not found"), std::string::npos) << bad.error;
    EXPECT_NE(bad.error.find("embedded texture cannot be read: not base64"), std::string::npos) << bad.error;
    // With the file beside it, the file serves; an empty value is no embedded texture.
    std::ofstream(dir / "dot.png") << "x";
    // The same bad.json now loads. The file's content is just "x", so loading a description does
    // not decode the picture.
    EXPECT_TRUE(loadEmitter((dir / "bad.json").string()).config);
    auto empty = loadEmitter(write("empty.json", ""));
    ASSERT_TRUE(empty.config) << empty.error;
    EXPECT_FALSE(empty.config->textureImage);

    // Without a path the cache name follows the data, so two different images never share one.
    auto a = parseEmitter(R"({"maxParticles": 1, "textureImageData": ")" + base64(image) + "\"}");
    // The two images differ only by one added last byte, so a key made from the opening bytes
    // alone would clash here.
    auto b = parseEmitter(R"({"maxParticles": 1, "textureImageData": ")" + base64(image + "2") + "\"}");
    ASSERT_TRUE(a.config && b.config);
    EXPECT_NE(a.config->textureKey, b.config->textureKey);
}
