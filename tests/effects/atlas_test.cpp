/*
 * Reads texture atlas descriptions, from fixture files and from inline text, and checks the pages,
 * regions and corner coordinates that come out. A result holds either an atlas or an error, with
 * warnings beside it, so the tests look at `atlas` before they use it.
 */
#include "engine/effects/atlas.h"

#include <gtest/gtest.h>

using namespace engine::effects;

TEST(Atlas, BothLayoutsGiveTheSamePagesAndRegions) {
    // The two files write the same atlas in different layouts, so one set of expectations serves
    // both.
    for (const char* file : {"cursor_old.atlas", "cursor_new.atlas"}) {
        SCOPED_TRACE(file);
        auto r = loadAtlas(std::string(KESTRELLE_FIXTURES_DIR) + "/effects/" + file);
        ASSERT_TRUE(r.atlas) << r.error;
        const Atlas& a = *r.atlas;
        ASSERT_EQ(a.pages.size(), 2u);
        EXPECT_EQ(a.pages[0].width, 64);
        EXPECT_EQ(a.pages[0].height, 32);
        EXPECT_EQ(a.pages[0].magFilter, AtlasFilter::Linear);
        EXPECT_EQ(a.pages[1].name, "extra page.png"); // names may hold spaces
        EXPECT_EQ(a.pages[1].path, std::string(KESTRELLE_FIXTURES_DIR) + "/effects/extra page.png");
        ASSERT_EQ(a.regions.size(), 4u);

        const AtlasRegion* hand = a.find("hand");
        ASSERT_TRUE(hand);
        EXPECT_EQ(hand->page, 0);
        EXPECT_EQ(hand->degrees, 90);
        EXPECT_EQ(std::tuple(hand->x, hand->y, hand->width, hand->height), std::tuple(2, 4, 20, 10));
        // This region was trimmed: 20 x 10 pixels are packed out of an original of 24 x 12, at
        // offset (1, 2).
        EXPECT_EQ(std::tuple(hand->originalWidth, hand->originalHeight, hand->offsetX, hand->offsetY),
                  std::tuple(24, 12, 1, 2));

        const AtlasRegion* ring = a.find("ring");
        ASSERT_TRUE(ring);
        EXPECT_FALSE(ring->rotated());
        // Untrimmed: the original is the packed size.
        EXPECT_EQ(std::tuple(ring->originalWidth, ring->originalHeight, ring->offsetX, ring->offsetY),
                  std::tuple(16, 16, 0, 0));

        const AtlasRegion* walk1 = a.find("walk", 1);
        ASSERT_TRUE(walk1);
        EXPECT_EQ(walk1->page, 1);
        EXPECT_EQ(walk1->x, 4);
        EXPECT_EQ(a.find("walk", 0)->x, 0);
        // Regions may share a name and differ by index; an index that is not there gives null.
        EXPECT_FALSE(a.find("walk", 2));
    }
    EXPECT_TRUE(
        loadAtlas(std::string(KESTRELLE_FIXTURES_DIR) + "/effects/cursor_new.atlas").atlas->pages[0].pma);
}

TEST(Atlas, RotatedRegionCornersUndoTheCounterClockwisePacking) {
    // A 4 × 2 image packed turned: it covers 2 × 4 pixels at (0, 0) of an 8 × 8 page.
    auto r = parseAtlas(
        "p.png\nsize: 8, 8\nflag\nrotate: true\nxy: 0, 0\nsize: 4, 2\nplain\nxy: 4, 4\nsize: 4, 2\n");
    ASSERT_TRUE(r.atlas) << r.error;
    // Coordinates are pixels divided by the page size, with v growing downwards. The turned image
    // ends at x 2 and y 4, hence 2 / 8 = 0.25 and 4 / 8 = 0.5.
    const auto& rot = r.atlas->find("flag")->uvs; // BL, UL, UR, BR of the image
    // The image's upper-left went to the page's bottom-left, its bottom-left to the bottom-right.
    EXPECT_FLOAT_EQ(rot[1].u, 0);
    EXPECT_FLOAT_EQ(rot[1].v, 0.5f);
    EXPECT_FLOAT_EQ(rot[0].u, 0.25f);
    EXPECT_FLOAT_EQ(rot[0].v, 0.5f);
    EXPECT_FLOAT_EQ(rot[2].u, 0);
    EXPECT_FLOAT_EQ(rot[2].v, 0);
    EXPECT_FLOAT_EQ(rot[3].u, 0.25f);
    EXPECT_FLOAT_EQ(rot[3].v, 0);
    const auto& plain = r.atlas->find("plain")->uvs;
    // Unturned, the region covers x 4 to 8 and y 4 to 6, so the bottom edge has the larger v, 6 /
    // 8 = 0.75.
    EXPECT_FLOAT_EQ(plain[0].u, 0.5f); // BL
    EXPECT_FLOAT_EQ(plain[0].v, 0.75f);
    EXPECT_FLOAT_EQ(plain[2].u, 1); // UR
    EXPECT_FLOAT_EQ(plain[2].v, 0.5f);
}

TEST(Atlas, DegenerateFilesFailWithOneLine) {
    // In turn: nothing, blank lines only, a page size with one number, a word among the bounds,
    // and a negative position.
    for (const char* text : {"", "\n\n", "p.png\nsize: 8\n", "p.png\nsize: 8, 8\nr\nbounds: 1, x, 2, 2\n",
                             "p.png\nsize: 8, 8\nr\nxy: -3, 0\n"}) {
        auto r = parseAtlas(text);
        EXPECT_FALSE(r.atlas) << text;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    // An odd angle does not fail the file: the region falls back to 0 degrees, and the whole text
    // gives one warning.
    auto odd = parseAtlas("p.png\nsize: 8, 8\nr\nrotate: 45\nbounds: 0, 0, 2, 2\nmask: png\n");
    ASSERT_TRUE(odd.atlas);
    EXPECT_EQ(odd.warnings.size(), 1u);
    EXPECT_EQ(odd.atlas->regions[0].degrees, 0);
    EXPECT_FALSE(loadAtlas("/nonexistent/x.atlas").atlas);
}
