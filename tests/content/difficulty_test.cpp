// The difficulty model: what makes a zone harder, the picture score, the curve's plot and the rule
// that it rises set by set.
#include "core/output.h"
#include "pictures/difficulty.h"
#include "pictures/verify_mode.h"

#include <gtest/gtest.h>

using namespace assetgen::pictures;
namespace fs = std::filesystem;

// The variants start as copies of one plain zone and differ from it in a single respect, so a
// higher score can be put down to that respect alone.
TEST(DifficultyModel, ScoresSmallerFainterBusierAndSubtlerChangesHigher) {
    // The two colour-vision areas are set along with the plain one because the smallest of the
    // three decides the area score; shrinking one of them is enough to raise it.
    ZoneFigures plain{.area = 9000, .meanDeltaE = 45, .areaProtan = 9000, .areaDeutan = 9000};
    ZoneScore base = scoreZone(ChangeKind::Remove, plain, 0.1);
    ZoneFigures small = plain;
    small.area = small.areaProtan = small.areaDeutan = 900;
    ZoneFigures faint = plain;
    faint.meanDeltaE = 18;
    ZoneFigures colourBlind = plain;
    colourBlind.areaDeutan = 900; // the smallest vision counts
    EXPECT_GT(scoreZone(ChangeKind::Remove, small, 0.1).total, base.total);
    EXPECT_GT(scoreZone(ChangeKind::Remove, faint, 0.1).total, base.total);
    EXPECT_GT(scoreZone(ChangeKind::Remove, colourBlind, 0.1).area, base.area);
    EXPECT_GT(scoreZone(ChangeKind::Remove, plain, 0.9).total, base.total);
    EXPECT_GT(scoreZone(ChangeKind::Count, plain, 0.1).total, base.total);
    EXPECT_LT(kindDifficulty(ChangeKind::Add), kindDifficulty(ChangeKind::Swap));
    EXPECT_LT(kindDifficulty(ChangeKind::Swap), kindDifficulty(ChangeKind::PartRecolour));
    // Checks both ends of the scale: the easy base, and a small Count zone with clutter at 1, must
    // stay between 0 and 1.
    for (auto z : {base, scoreZone(ChangeKind::Count, small, 1)}) {
        EXPECT_GE(z.total, 0);
        EXPECT_LE(z.total, 1);
    }
    // A fuller picture scores higher with the same zones; what a picture aims at rises.
    std::vector<ZoneScore> zones(6, base);
    EXPECT_GT(scorePicture(zones, 80), scorePicture(zones, 20));
    EXPECT_LT(targetPictureScore(0.2), targetPictureScore(0.8));
    EXPECT_GT(targetZoneScore(0.8, 30), targetZoneScore(0.8, 80)) << "fewer objects ask for harder zones";
}

TEST(DifficultyModel, CountsClutterFromLightEdges) {
    const int w = 200, h = 200;
    // The stripes start as a copy of the flat picture; columns 3 to 5, 9 to 11 and so on then turn
    // dark, which puts an edge at every third pixel.
    std::vector<std::uint32_t> flat(w * h, 0xff80a0c0u), stripes = flat;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3) % 2) stripes[y * w + x] = 0xff102030u;
    Box zone{70, 70, 130, 130};
    EXPECT_EQ(clutterAround({flat.data(), w, h, w}, zone), 0);
    EXPECT_GT(clutterAround({stripes.data(), w, h, w}, zone), 0.9);
}

TEST(DifficultyCurve, RisesSetBySetOrSaysWhereItFalls) {
    // Makes six scores per mean, offset from -0.025 to +0.025. The offsets sum to zero, so a set
    // made from 0.2 runs from 0.175 to 0.225 and still averages 0.2.
    auto sets = [](std::vector<double> means) {
        std::vector<double> scores;
        for (double m : means)
            for (int k = 0; k < 6; ++k)
                scores.push_back(m + (k - 2.5) * 0.01); // a saw-tooth inside each set
        return scores;
    };
    EXPECT_EQ(checkRisingBySet(sets({0.2, 0.25, 0.3, 0.29, 0.4, 0.5})), "") << "a dip within the slack";
    EXPECT_EQ(checkRisingBySet(sets({0.2, 0.3, 0.25, 0.4, 0.5})),
              "the difficulty falls from set 2 (0.300) to set 3 (0.250)");
    // Every step here rises, yet 0.03 from first set to last is too little, so a nearly flat curve
    // is reported as well.
    EXPECT_NE(checkRisingBySet(sets({0.3, 0.31, 0.32, 0.33})).find("rises only from 0.300 to 0.330"),
              std::string::npos);

    fs::path png = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "content" / "difficulty_plot_test.png";
    // Clears the plot of an earlier run, so the bytes read below must come from this call.
    fs::remove(png);
    ASSERT_TRUE(writeDifficultyPlot(sets({0.2, 0.3, 0.4}), png));
    auto bytes = assetgen::readBytes(png);
    ASSERT_TRUE(bytes);
    // A PNG file opens with a non-letter byte, so its three letters start at index 1.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
}
