// The pair verifier on small synthetic pairs: at 743 x 442 pixels one pixel is one field point.
#include "core/image.h"
#include "pictures/pair.h"
#include "pictures/verify.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace assetgen::pictures;

namespace {

constexpr int W = 743, H = 442;

// Both pictures start as the same plain ground and only `a` gets the objects, so the painted
// squares are the whole difference. `b` is copied from `a`, which must therefore be declared
// first.
struct Pair {
    std::vector<std::uint32_t> a = std::vector<std::uint32_t>(W * H, 0xff8fc4e8u);
    std::vector<std::uint32_t> b = a;
    std::vector<Zone> zones;
    std::vector<DrawnObject> objects;

    // The right and bottom edges are excluded, so the painted area is exactly width times height.
    // Nothing is clipped: the rectangle must lie within the picture.
    void fill(std::vector<std::uint32_t>& img, int x0, int y0, int x1, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                img[static_cast<size_t>(y) * W + x] = colour;
    }
    // A zone at field point (x, y) whose object (a dark square of side `side`) is gone in B.
    void removal(double x, double y, double r = 40, int side = 40) {
        // Field points count from the centre of the picture. For (-250, -100) the centre pixel is
        // (121, 121), as 371.5 - 250 is cut to 121, and a side of 40 covers 101 up to but not
        // including 141 both ways.
        int cx = static_cast<int>(W / 2.0 + x), cy = static_cast<int>(H / 2.0 + y);
        fill(a, cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2, 0xff203040u);
        // The index is taken before the zone is added below, so it names the zone about to be
        // pushed. The other order would be off by one.
        objects.push_back({.box = {cx - side / 2.0, cy - side / 2.0, cx + side / 2.0, cy + side / 2.0},
                           .zone = static_cast<int>(zones.size())});
        zones.push_back({x, y, r});
    }
    VerifyReport verify() const {
        ImageView va{a.data(), W, H, W}, vb{b.data(), W, H, W};
        return verifyPair(va, vb, zones, objects, {});
    }
};

// Six removals of dark squares on a sky-blue ground; the last square's side can be chosen.
Pair sixGoodZones(int lastSide = 40) {
    Pair p;
    // The top row comes first, so the problems call these zones 1 to 3 and the bottom row 4 to 6.
    // With a radius of 40 the squares stay clear of each other and of the border: the rightmost
    // ends at 371.5 + 250 + 40 = 661.5 of 743.
    const double spots[6][2] = {{-250, -100}, {0, -100}, {250, -100}, {-250, 100}, {0, 100}, {250, 100}};
    for (int i = 0; i < 6; ++i)
        p.removal(spots[i][0], spots[i][1], 40, i == 5 ? lastSide : 40);
    return p;
}

bool mentions(const VerifyReport& r, const std::string& text) {
    for (const auto& p : r.problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

TEST(PairVerifier, AcceptsSixPlainChangesAndReportsTheirFigures) {
    auto report = sixGoodZones().verify();
    EXPECT_TRUE(report.ok) << (report.problems.empty() ? "" : report.problems.front());
    ASSERT_EQ(report.zones.size(), 6u);
    for (const auto& z : report.zones) {
        EXPECT_EQ(z.area, 40 * 40);
        EXPECT_GT(z.meanDeltaE, 30);
        // The dark square differs from the ground in lightness too, so its whole area still counts
        // when red and green are hard to tell apart.
        EXPECT_EQ(z.areaDeutan, 40 * 40);
    }
    EXPECT_EQ(report.pixelsOutside, 0);
}

TEST(PairVerifier, NamesTheFaultOfEachBrokenPair) {
    struct Case {
        const char* what;
        std::function<void(Pair&)> breakIt;
        std::string expected;
    };
    // The numbers follow from the good pair. A side of 6 leaves 6 * 6 = 36 changed pixels. Zone
    // 1's square ends at x -210: a neighbour centred at -180 begins at -220 and overlaps it, one
    // at -166 begins at -206 and leaves a gap of only 4. A zone at 340 would reach 371.5 + 340 +
    // 40 = 751.5, past the width of 743.
    const std::vector<Case> cases = {
        {"a pixel changed outside every zone", [](Pair& p) { p.b[5 * W + 5] = 0xff000000u; },
         "1 pixels differ outside the zones, the first at (5, 5)"},
        {"a change too small to see", [](Pair& p) { p = sixGoodZones(6); }, "zone 6: changed area 36 px"},
        {"a faint change (CIEDE2000 11.4 on every pixel)",
         [](Pair& p) {
             Box o = p.objects[2].box;
             p.fill(p.a, int(o.x0), int(o.y0), int(o.x1), int(o.y1), 0xff5e9ed4u);
         },
         "zone 3: mean colour difference 11.4 is below 14.0"},
        {"a change below CIEDE2000 10 everywhere",
         [](Pair& p) {
             // All 1600 pixels differ here, but each by too little to count, so the area is 0
             // rather than merely small.
             Box o = p.objects[1].box;
             p.fill(p.a, int(o.x0), int(o.y0), int(o.x1), int(o.y1), 0xff64a4d8u);
         },
         "zone 2: changed area 0 px"},
        {"a red-green change of equal lightness",
         [](Pair& p) {
             // Both pictures are painted, since the ground left in B would differ from the red in
             // lightness as well.
             Box o = p.objects[3].box;
             p.fill(p.a, int(o.x0), int(o.y0), int(o.x1), int(o.y1), 0xffc05a50u);
             p.fill(p.b, int(o.x0), int(o.y0), int(o.x1), int(o.y1), 0xff827850u);
         },
         "zone 4: under red-green colour blindness"},
        {"overlapping zones", [](Pair& p) { p.zones[1].x = -180; }, "zone 1 and zone 2: squares overlap"},
        {"zones closer than the gap", [](Pair& p) { p.zones[1].x = -250 + 84; }, "zone 1 and zone 2"},
        {"a zone at the border", [](Pair& p) { p.zones[2].x = 340; }, "zone 3: square reaches the border"},
        {"a radius above 80", [](Pair& p) { p.zones[4].r = 85; }, "zone 5: r 85.0 outside 30.0..80.0"},
        {"a radius below 30", [](Pair& p) { p.zones[4].r = 25; }, "zone 5: r 25.0"},
        {"five zones", [](Pair& p) { p.zones.pop_back(); }, "5 zones instead of 6"},
        {"a changed object under a later one",
         [](Pair& p) {
             // The added object is shifted by 30 of 40 pixels, so it covers a 10 by 10 corner of
             // the first. Its zone of -1 ties it to no change. No pixel is painted: the verdict
             // comes from the object list alone.
             Box o = p.objects[0].box;
             p.objects.push_back({.box = {o.x0 + 30, o.y0 + 30, o.x1 + 30, o.y1 + 30}, .zone = -1});
         },
         "zone 1: changed object is partly hidden under another"},
    };
    for (const auto& c : cases) {
        // A fresh good pair for each case keeps one fault from leaking into the next.
        Pair p = sixGoodZones();
        c.breakIt(p);
        auto report = p.verify();
        EXPECT_FALSE(report.ok) << c.what;
        // One fault can bring several problems: a moved zone leaves its painted square behind,
        // outside all zones. The expected text may therefore stand anywhere in the list.
        EXPECT_TRUE(mentions(report, c.expected))
            << c.what << ": " << (report.problems.empty() ? "no problem" : report.problems.front());
    }
}

TEST(PairVerifier, ObjectsDrawnBeforeAChangeOrInsideItsZoneDoNotCountAsCover) {
    Pair p = sixGoodZones();
    // The box is copied, because the insert below may move the vector's elements.
    Box o = p.objects[0].box;
    // Scenery beneath the changed object, and a second piece of the same change above it.
    p.objects.insert(p.objects.begin(), {.box = o.expanded(50), .zone = -1});
    // This covers the first object completely, but belongs to the same zone, so it hides nothing
    // of another change.
    p.objects.push_back({.box = o, .zone = 0});
    EXPECT_TRUE(p.verify().ok);
}

TEST(PairVerifier, MeasuresCiede2000AsPublished) {
    // Pairs from Sharma, Wu and Dalal's test data (Lab in, CIEDE2000 out).
    struct Case {
        double l1, a1, b1, l2, a2, b2, expected;
    };
    const Case cases[] = {{50, 2.6772, -79.7751, 50, 0, -82.7485, 2.0425},
                          {50, 0, 0, 50, -1, 2, 2.3669},
                          {50, 2.5, 0, 73, 25, -18, 27.1492},
                          {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
                          {2.0776, 0.0795, -1.135, 0.9033, -0.0636, -0.5514, 0.9082}};
    // The expected values have four decimals, and the tolerance matches that.
    for (const auto& c : cases)
        EXPECT_NEAR(ciede2000Lab(c.l1, c.a1, c.b1, c.l2, c.a2, c.b2), c.expected, 1e-4)
            << c.l1 << " " << c.a1;
    EXPECT_NEAR(deltaE2000(0xffffff, 0xffffff), 0, 1e-9);
}

TEST(ShippedVerifier, AllowsCompressionNearAZoneButNothingFarFromIt) {
    Pair p = sixGoodZones();
    ImageView va{p.a.data(), W, H, W}, vb{p.b.data(), W, H, W};
    EXPECT_TRUE(verifyShipped(va, vb, p.zones).ok);

    // Block noise just outside zone 1's square (it is 80 points wide, centred at -250, -100).
    Pair noisy = p;
    // Zone 1's square ends at x 161.5 in pixels, and this one lies at 171.
    int x = static_cast<int>(W / 2.0 - 250 + 40 + 10), y = static_cast<int>(H / 2.0 - 100);
    // Flipping the two lowest bits of each colour channel moves it by at most 3, here 8f to 8c, c4
    // to c7 and e8 to eb. Alpha stays as it was.
    noisy.b[static_cast<size_t>(y) * W + x] ^= 0x00030303u;
    ImageView nb{noisy.b.data(), W, H, W};
    EXPECT_TRUE(verifyShipped(va, nb, p.zones).ok) << "10 points outside is within a block of the change";

    // `nb` looks into the same buffer, so it sees this second change without being made anew. The
    // count of 1 below shows that the pixel near zone 1 is still let through.
    noisy.b[5 * W + 5] ^= 0x00030303u;
    auto far = verifyShipped(va, nb, p.zones);
    EXPECT_FALSE(far.ok);
    EXPECT_TRUE(mentions(far, "1 pixels of the shipped files differ away from the zones"));
}

TEST(ShippedVerifier, ReadsBrokenFilesAsAFailureNotACrash) {
    std::vector<Zone> zones(6);
    // The length of 9 takes in the literal's closing zero byte. This input starts with JPEG
    // markers and then breaks off, while the first is no JPEG from its first byte.
    auto report = verifyJpegs("not a jpeg", std::string("\xff\xd8\xff\xe0 cut", 9), zones, {});
    EXPECT_FALSE(report.ok);
    EXPECT_TRUE(mentions(report, "does not decode"));
    EXPECT_FALSE(assetgen::decodeJpeg(std::string("\xff\xd8\xff", 3)));
}
