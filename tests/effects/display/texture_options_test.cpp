// How a file becomes a texture: one image loaded premultiplied-as-is and straight is two textures,
// an image held in memory is cached by its key, and both keep how they were loaded when the GL
// context is lost and rebuilt.
#include "formats_scene.h"

#include "engine/app.h"
#include "list_client.h"

using namespace engine;
using namespace effects_test;

TEST(TextureOptions, LoadedAsTheirOptionsSayCachedByThemAndKeptAcrossAContextLoss) {
    const fs::path dir = FormatsScene::fresh("texture_options");
    // Half-covered, colours already multiplied by that half: as a pma page stores them.
    writePng(dir / "half.png", 4, 4, [](int, int) { return Rgba8{100, 50, 20, 128}; });
    App app({.options = {.headless = true}, .resourceRoot = dir.string()});
    ASSERT_TRUE(app.open()) << app.error();
    ListClient client;
    std::vector<TextureHandle> textures; // one 100 × 100 quad each, side by side
    client.fill = [&](DrawList& out) {
        for (size_t i = 0; i < textures.size(); ++i)
            out.addQuad({.texture = textures[i]}, Affine{}, 100.0f * i, 0, 100.0f * i + 100, 100, Color{});
    };
    app.setClient(&client);
    Resources& res = app.resources();

    const ImageInfo straight = res.acquireImage("half.png");
    const ImageInfo pma = res.acquireImage("half.png", {.premultiplied = true});
    ASSERT_TRUE(straight.ok() && pma.ok());
    EXPECT_NE(straight.texture, pma.texture);
    const ImageInfo again = res.acquireImage("half.png", {.premultiplied = true});
    EXPECT_EQ(again.texture, pma.texture);
    res.release(again.texture);
    EXPECT_NE(res.acquireImage("half.png", {.filter = TextureFilter::Nearest}).texture, straight.texture);

    const std::string bytes = readBytes(dir / "half.png");
    const auto span = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const ImageInfo memory = res.acquireImageData("fx/flame.json", span, {.premultiplied = true});
    ASSERT_TRUE(memory.ok());
    EXPECT_FLOAT_EQ(memory.width, 4);
    EXPECT_EQ(res.acquireImageData("fx/flame.json", span.first(10), {.premultiplied = true}).texture,
              memory.texture)
        << "cached by its key: the bytes are not decoded again";
    EXPECT_FALSE(res.acquireImageData("junk", span.first(10), {}).ok());

    textures = {straight.texture, pma.texture, memory.texture};
    const auto red = [&](int i) { return static_cast<int>(app.renderer().readPixel(50 + 100 * i, 50)[0]); };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a context loss" : "first upload");
        app.drawNow();
        EXPECT_NEAR(red(0), 50, 2) << "straight colours are premultiplied on upload: 100 × 128/255";
        EXPECT_NEAR(red(1), 100, 2) << "premultiplied ones stand as they are";
        EXPECT_NEAR(red(2), 100, 2);
        if (pass == 0) {
            ASSERT_TRUE(app.simulateContextLoss());
        }
    }
    app.setClient(nullptr);
}
