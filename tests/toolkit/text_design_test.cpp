// The game's texts on the fake text layout (a glyph is 0.5 × size wide, a line 1.2 × size high).
#include "Utils/Design/designScene.h"
#include "Utils/Design/designText.h"
#include "Utils/Utils.h"

#include <gtest/gtest.h>

#include <numbers>

#include <cmath>
#include <string>

namespace {

// Texts reach their resources through designScene, so no app or stage is needed. The pointer is
// reset in TearDown because the fake is destroyed with the fixture.
class Texts : public ::testing::Test {
protected:
    void SetUp() override { designScene::setResources(&fake); }
    void TearDown() override { designScene::setResources(nullptr); }
    engine::FakeResources fake;
};

TEST_F(Texts, ShrinksToTheLimitButNeverBelow5AndNeverGrowsBack) {
    // 15 characters at 40 are 300 wide; 26 is the first size within 200.
    auto t = designText::newText({.text = std::string(15, 'W'), .fontSize = 40, .maxWidth = 200});
    // 15 glyphs × 0.5 × 26 = 195 fits within 200, while 27 would give 202.5.
    EXPECT_EQ(t->fontSize(), 26);
    EXPECT_LE(t->width(), 200);

    // At 40 these five characters would be 100 wide and fit easily, so the size staying at 26
    // shows that setText does not start again from the requested size.
    t->setText("short");
    EXPECT_EQ(t->fontSize(), 26) << "a shorter text keeps the reduced size";

    t->setText(std::string(100, 'W')); // 250 wide even at 5
    // The floor of 5 wins over maxWidth: the text stays too wide rather than becoming smaller
    // still.
    EXPECT_EQ(t->fontSize(), 5);
    EXPECT_GT(t->width(), 200);

    auto free = designText::newText({.text = std::string(100, 'W'), .fontSize = 40});
    EXPECT_EQ(free->fontSize(), 40) << "no limit, no shrinking";
}

// Whole doubles must appear without a decimal point, and 0.1 without the digits of its binary
// approximation. One text object takes all the values in turn, so each call has to replace the
// previous string.
TEST_F(Texts, NumbersShowTheirDecimalForm) {
    auto t = designText::newText({.text = "", .fontSize = 20});
    const struct {
        double value;
        const char* shown;
    } cases[] = {{600, "600"}, {-3, "-3"}, {2.5, "2.5"}, {0, "0"}, {0.1, "0.1"}};
    for (const auto& c : cases) {
        t->setText(c.value);
        EXPECT_EQ(t->text(), c.shown);
    }
    t->setText(42);
    EXPECT_EQ(t->text(), "42");
}

TEST_F(Texts, PlacementColourAndParent) {
    auto group = engine::Group::create();
    auto t = designText::newText(
        {.group = group, .text = "Hi", .x = 10, .y = 20, .fillColor = designColor::red, .anchorX = 0});
    EXPECT_EQ(t->parent(), group.get());
    EXPECT_EQ(t->x(), 10);
    EXPECT_EQ(t->anchorX(), 0);
    // anchorY was not passed, so this is the default: setting one anchor leaves the other centred.
    EXPECT_EQ(t->anchorY(), 0.5);
    EXPECT_EQ(t->fillColor(), designColor::red);
}

// The average is the line's width divided by its number of characters. Three glyphs at size 20 are
// 30 wide, which gives 10; dividing by the 6 bytes of the umlauts would give 5.
TEST_F(Texts, AverageCharacterSizeCountsCharactersNotBytes) {
    const auto ascii = designText::getAverageTextSize({.text = "abc", .fontSize = 20});
    EXPECT_DOUBLE_EQ(ascii.width, 10);
    EXPECT_DOUBLE_EQ(ascii.height, 24);
    const auto umlauts = designText::getAverageTextSize({.text = "äöü", .fontSize = 20}); // 6 bytes
    EXPECT_DOUBLE_EQ(umlauts.width, 10);
    EXPECT_EQ(fake.liveTextures(), 0) << "the measuring text leaves nothing behind";
}

// The shrinking is worked out on the main text and handed to the copies. If each part kept its own
// size, the outline would no longer match the letters it surrounds.
TEST_F(Texts, OutlineTextHasEightCopiesAroundTheMainTextOnTop) {
    auto o = designText::newOutlineText(
        {.text = std::string(15, 'W'),
         .x = 100,
         .y = 50,
         .fontSize = 40,
         .maxWidth = 200,
         .glow = designText::Glow{.size = 3, .fillColor = designColor::brown, .offset = {.x = 0, .y = 1}}});
    EXPECT_EQ(o->x(), 100);
    ASSERT_EQ(o->glowTexts.size(), 8u);
    ASSERT_TRUE(o->mainDesignText());
    // Later children are drawn over earlier ones, so the main text has to be the last child, after
    // the eight copies.
    EXPECT_EQ(o->child(o->numChildren() - 1), o->mainText) << "the main text is drawn on top";
    EXPECT_EQ(o->mainText->x(), 0);
    for (size_t i = 0; i < 8; ++i) {
        // Copy i sits at i × 45° on a circle of radius size, and the offset is then added. With
        // size 3 and offset (0, 1), copy 0 is at (3, 1) and copy 2 at (0, 4).
        const double a = static_cast<double>(i) * 45 * M_PI / 180;
        auto* copy = dynamic_cast<designText::DesignText*>(o->glowTexts[i].get());
        ASSERT_TRUE(copy);
        EXPECT_NEAR(copy->x(), std::cos(a) * 3, 1e-9) << i;
        EXPECT_NEAR(copy->y(), std::sin(a) * 3 + 1, 1e-9) << i;
        EXPECT_EQ(copy->fontSize(), 26) << "copies take the main text's size after shrinking";
        EXPECT_EQ(copy->fillColor(), designColor::brown);
    }
    // setText on the group has to reach the copies too, or the old word would show behind the new
    // one. The last copy is checked as well as the main text.
    o->setText("NEW");
    EXPECT_EQ(o->mainDesignText()->text(), "NEW");
    EXPECT_EQ(dynamic_cast<designText::DesignText*>(o->glowTexts[7].get())->text(), "NEW");
}

// The x and y passed in name the top point of the arc, where a single letter lands, and not the
// centre of the circle.
TEST_F(Texts, ArchedLettersRunAcrossTheTopOfTheCircle) {
    auto one = designText::newArchedText({.text = "A",
                                          .x = 300,
                                          .y = 200,
                                          .fontSize = 30,
                                          .arche = designText::Arche{.radius = 500, .angle = 4}});
    ASSERT_EQ(one->letters.size(), 1u);
    const auto p = one->letters[0]->localToContent(0, 0);
    EXPECT_NEAR(p.x, 300, 1e-9);
    EXPECT_NEAR(p.y, 200, 1e-9);
    // A letter's rotation is its angle plus 90, so the top of the circle at 270° gives 360. fmod
    // makes that equal to an unrotated 0.
    EXPECT_NEAR(std::fmod(one->letters[0]->rotation(), 360), 0, 1e-9) << "upright at the top";

    auto three = designText::newArchedText(
        {.text = "Äbc", .fontSize = 30, .arche = designText::Arche{.radius = 500, .angle = 4}});
    // The letters are spread evenly about 270° in steps of the given angle: 270 − 4, 270, 270 + 4.
    // The two-byte Ä counts as one letter.
    EXPECT_EQ(three->angles, (std::vector<double>{266, 270, 274}));
    EXPECT_NEAR(three->letters[0]->rotation(), 356, 1e-9);
    EXPECT_LT(three->letters[0]->x(), three->letters[2]->x()) << "left to right";

    auto derived = designText::newArchedText({.text = "ab", .fontSize = 30, .arche = designText::Arche{}});
    // No y was given, so the top of the arc is at 0 and the centre lies one default radius lower.
    EXPECT_EQ(derived->y(), 500) << "the group sits at the circle's centre, radius 500 below";
}

TEST_F(Texts, ArchedLettersKeepTheLinesOwnSpacing) {
    // Without an angle each letter takes the arc of its advance in the straight line, and a space
    // opens a gap as wide as the line's own.
    const auto arc = [](const std::string& text) {
        auto t = designText::newArchedText({.text = text, .fontSize = 30, .arche = designText::Arche{}});
        std::vector<double> steps;
        // Turns each difference in degrees into a length along the arc, where 500 must match the
        // default radius. Entry i − 1 is the distance from letter i − 1 to letter i.
        for (size_t i = 1; i < t->angles.size(); ++i)
            steps.push_back((t->angles[i] - t->angles[i - 1]) * std::numbers::pi / 180 * 500);
        return steps;
    };
    const auto wide = arc("WW");
    ASSERT_EQ(wide.size(), 1u);
    const double line = designText::newText({.text = "WW", .fontSize = 30})->width();
    EXPECT_NEAR(wide[0], line / 2, 2) << "the straight line's advance, not an average";
    const auto spaced = arc("Day 10"), tight = arc("Day10");
    // The space has an angle of its own, so "y" to "1" takes two steps in the spaced text, 2 and
    // 3, but only step 2 in the tight one. From there on the spaced indices run one ahead.
    EXPECT_GT(spaced[2] + spaced[3], tight[2] + 4) << "the space keeps its width";
    EXPECT_NEAR(spaced[4], tight[3], 0.5) << "and the letters after it keep theirs";
}

// The arch is considered first: with both glow and arche given the result is an ArchedText. Glow
// alone gives an OutlineText, and neither gives a plain DesignText.
TEST_F(Texts, ChoiceByParametersAndTheStandardText) {
    EXPECT_TRUE(std::dynamic_pointer_cast<designText::ArchedText>(designText::newArcheGlowText(
        {.text = "ab", .glow = designText::Glow{}, .arche = designText::Arche{.radius = 100, .angle = 5}})));
    EXPECT_TRUE(std::dynamic_pointer_cast<designText::OutlineText>(
        designText::newArcheGlowText({.text = "ab", .glow = designText::Glow{}})));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<designText::DesignText>(designText::newArcheGlowText({.text = "ab"})));

    // The caller's glow of size 9 must be ignored: copy 2 would then sit 9 or more below the main
    // text instead of 2 + 1 = 3.
    auto d = designText::defaultText({.text = "Title", .glow = designText::Glow{.size = 9}});
    auto* main = d->mainDesignText();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->fontSize(), 40);
    EXPECT_EQ(main->fillColor(), designColor::white);
    auto* below = dynamic_cast<designText::DesignText*>(d->glowTexts[2].get()); // 90°: straight down
    EXPECT_NEAR(below->y(), 3, 1e-9) << "outline 2 moved one unit down replaces the caller's glow";
    EXPECT_EQ(below->fillColor(), designColor::outline);
    // The glow's colour, unlike its size, can be chosen by the caller, through glowFillColor.
    auto green = designText::defaultText({.text = "x", .glowFillColor = designColor::green});
    EXPECT_EQ(green->glowTexts[0]->fillColor(), designColor::green);
}

// The offset depends on the platform at the moment of the call: the same font object answers 4 and
// then 0 once the global platform has been switched.
TEST_F(Texts, TitleFontOffsetByPlatform) {
    platform.this_ = PlatformDescriptor::ios;
    EXPECT_EQ(designFont::titleFont.platformSpec().y, 4);
    platform.this_ = PlatformDescriptor::android;
    EXPECT_EQ(designFont::titleFont.platformSpec().y, 0);
    EXPECT_EQ(designFont::titleFont.name, "calibri-bold");
}

} // namespace
