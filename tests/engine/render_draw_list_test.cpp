// The draw list: batching of consecutive equal states, clip stacking, dropped bad input.
#include "engine/draw_list.h"
#include "engine/resources.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(DrawList, ConsecutiveEqualStatesShareOneBatchAndAChangeStartsAnother) {
    DrawList dl;
    const DrawState a{.texture = 1}, b{.texture = 2};
    const DrawState add{.texture = 1, .blend = {BlendMode::Additive}};
    // The fourth quad has the same state as the first two but comes after b. Joining their batch
    // would draw it beneath b, so only neighbours may be merged.
    for (const DrawState* s : {&a, &a, &b, &a, &add, &add})
        dl.addQuad(*s, Affine{}, 0, 0, 10, 10, Color{});
    // Every quad keeps its own command even when it shares a batch, so the two counts differ: 6
    // commands, 4 batches.
    EXPECT_EQ(dl.commands().size(), 6u);
    EXPECT_EQ(dl.batchCount(), 4u); // a a | b | a | add add
    EXPECT_EQ(dl.vertices().size(), 24u);
    // A quad has 4 vertices and 6 indices, so index 6 is the first of the second quad and must
    // point at vertex 4, not start again from 0.
    EXPECT_EQ(dl.indices()[6], 4u) << "indices are absolute into the shared vertex array";

    // Two separate objects with equal contents: they must batch by value, as comparing the
    // pointers held in the state would split them. The state only points at an effect, so these
    // stay alive while the list is examined.
    FillEffect grey1{.name = "greyscale"}, grey2{.name = "greyscale"}, pix{.name = "pixelate"};
    pix.set("size", 4);
    dl.clear();
    dl.addQuad({.texture = 1, .effect = &grey1}, Affine{}, 0, 0, 1, 1, Color{});
    dl.addQuad({.texture = 1, .effect = &grey2}, Affine{}, 0, 0, 1, 1, Color{});
    dl.addQuad({.texture = 1, .effect = &pix}, Affine{}, 0, 0, 1, 1, Color{});
    EXPECT_EQ(dl.batchCount(), 2u) << "equal effect settings batch; another effect does not";
}

TEST(DrawList, ClipsNestByIntersectionAndAnEmptyClipDropsTheMesh) {
    DrawList dl;
    dl.pushClip({0, 0, 100, 100});
    // The numbers are x, y, width and height. The first clip covers 0 to 100 and this one 50 to
    // 150, so their overlap starts at 50 and is 50 wide and high.
    dl.pushClip({50, 50, 100, 100});
    dl.addQuad({}, Affine{}, 0, 0, 10, 10, Color{});
    ASSERT_TRUE(dl.commands().back().state.clip);
    // The quad lies wholly outside this clip and is still recorded. Only an empty clip drops a
    // mesh; its own position is not compared with the clip.
    EXPECT_EQ(*dl.commands().back().state.clip, (ClipRect{50, 50, 50, 50}));
    dl.pushClip({200, 200, 10, 10}); // disjoint: nothing inside can show
    dl.addQuad({}, Affine{}, 0, 0, 10, 10, Color{});
    EXPECT_EQ(dl.commands().size(), 1u);
    dl.popClip();
    dl.popClip();
    dl.popClip();
    dl.popClip(); // one pop too many is harmless
    // After the extra pop the list must still work, with no clip left over from the earlier
    // nesting.
    dl.addQuad({}, Affine{}, 0, 0, 10, 10, Color{});
    EXPECT_FALSE(dl.commands().back().state.clip);
    EXPECT_EQ(dl.batchCount(), 2u) << "a clip change starts a batch";
}

TEST(DrawList, OutOfRangeIndicesAndPartialTrianglesAreDropped) {
    DrawList dl;
    const Vertex v[3] = {{0, 0}, {1, 0}, {0, 1}};
    // With three vertices, index 7 is out of range and is taken out by itself. That leaves 0, 1,
    // 2, 1: one whole triangle, and a last index that cannot form another.
    const uint16_t bad[5] = {0, 1, 7, 2, 1};
    dl.addMesh({}, v, bad);
    ASSERT_EQ(dl.commands().size(), 1u);
    EXPECT_EQ(dl.commands()[0].indexCount, 3u);
    // Removing 9 leaves a single index and no triangle, so the mesh adds neither a command nor its
    // vertices, and the vertex count below stays at 3.
    const uint16_t none[2] = {0, 9};
    dl.addMesh({}, v, none);
    EXPECT_EQ(dl.commands().size(), 1u);
    EXPECT_EQ(dl.vertices().size(), 3u);
}

TEST(Affine, ComposesInOrderAndInverts) {
    // The rightmost step applies first: (1, 0) is scaled to (2, 0), turned to (0, 2), then moved
    // to (10, 22).
    const Affine m = Affine::translate(10, 20) * Affine::rotateDegrees(90) * Affine::scale(2, 2);
    const auto p = m.apply(1, 0);
    EXPECT_NEAR(p[0], 10, 1e-4);
    EXPECT_NEAR(p[1], 22, 1e-4);
    const auto back = m.inverse()->apply(p[0], p[1]);
    EXPECT_NEAR(back[0], 1, 1e-4);
    EXPECT_NEAR(back[1], 0, 1e-4);
    // A zero scale flattens the x axis and cannot be undone, so the result is empty rather than a
    // matrix of infinities. Callers have to check before using it.
    EXPECT_FALSE(Affine::scale(0, 1).inverse());
    EXPECT_EQ(blendFactorFromGL(770), BlendFactor::SrcAlpha);
    EXPECT_FALSE(blendFactorFromGL(12345));
}

TEST(FakeResources, CachesImagesByPathAndCountsReferencesThroughTextureRef) {
    FakeResources res;
    res.setImage("a.png", 40, 30);
    res.setMissing("gone.png");
    const auto a = res.acquireImage("a.png");
    EXPECT_EQ(a.width, 40);
    // Asking again gives the same handle but still takes a reference, so two calls need two
    // releases.
    EXPECT_EQ(res.acquireImage("a.png").texture, a.texture);
    EXPECT_EQ(res.references(a.texture), 2);
    EXPECT_FALSE(res.acquireImage("gone.png").ok());
    {
        // The wrapper takes over one of the two existing references without adding its own; the
        // copy adds one, making 3. When both go out of scope they release one each, leaving 1 for
        // the explicit release below.
        TextureRef r1(&res, a.texture);
        TextureRef r2 = r1;
        EXPECT_EQ(res.references(a.texture), 3);
    }
    EXPECT_EQ(res.references(a.texture), 1);
    res.release(a.texture);
    EXPECT_EQ(res.liveTextures(), 0);
}

TEST(TextLayout, WrapsAtSpacesWithinTheBoxAndKeepsLongWordsWhole) {
    FakeResources res; // glyph 10 wide at size 20
    struct Case {
        std::string text;
        std::optional<float> box;
        int lines;
        // With a box this is the box's own width, whatever the lines measure: "hello world" in 60
        // gives 60 although each word is 50 wide, and "unbreakable" gives 30 although it sticks
        // out. Without a box it is the widest line.
        float width;
    } cases[] = {
        {"hello world", std::nullopt, 1, 110},
        {"hello world", 60, 2, 60},
        {"a b c", 30, 2, 30},       // "a b" fits in 30, "c" wraps
        {"unbreakable", 30, 1, 30}, // a long word stands alone
        {"one\ntwo", std::nullopt, 2, 30},
        {"éé", std::nullopt, 1, 20}, // characters, not bytes
        {"", std::nullopt, 1, 0},
        // Chinese and Japanese break between characters, but a closing mark never starts a line
        // and an opening one never ends one; Korean keeps its words.
        {"日本語の文", 30, 2, 30},
        {"あいう。", 30, 2, 30}, // "あい" and "う。", not "あいう" and "。"
        {"「あ」いう", 30, 2, 30},
        {"レベル30で解放", 50, 2, 50},
        {"한국어 텍스트", 40, 2, 40},
        {"상대보다먼저", 30, 1, 30},
    };
    for (const auto& c : cases) {
        // Each line is 24 high at size 20, or 1.2 times the size. Empty text still counts as one
        // line, so it has a height but no width.
        const auto m = res.measureText({.size = 20, .text = c.text, .width = c.box});
        EXPECT_EQ(m.lines, c.lines) << c.text;
        EXPECT_FLOAT_EQ(m.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(m.height, 24.0f * c.lines) << c.text;
    }
}
