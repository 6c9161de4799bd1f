// The list tiles tell played from unplayed: a daily picture completed once and a bonus group with
// all six pictures completed carry a done mark, a group part way through an "n/6" plate, and a
// locked or unplayed tile neither.
#include "lists_support.h"

#include "GameViews/GameBonusLevelsScene.h"
#include "GameViews/GameEverydaysScene.h"
#include "GameViews/GameListTile.h"

#include <cmath>

namespace {

using lists_test::GameFixture;
namespace fs = std::filesystem;

// Each test gets its own engine, documents folder and model from the fixture, so open flags and
// play counts set in one test do not reach the next.
class ListMarks : public GameFixture {
protected:
    // False covers both a missing object and a hidden one, because find() passes over objects that
    // are not visible.
    bool shown(const std::string& name) { return find(name).has_value(); }
    void shot(const std::string& file) {
        const auto dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "polish" / "750x1334";
        fs::create_directories(dir);
        const auto r = app->screenshot((dir / file).string());
        EXPECT_TRUE(r.ok) << r.error;
    }
};

// Tile names count from 1 while days and tiles() count from 0, so days[0], tile.1 and tiles()[0]
// are the same picture.
TEST_F(ListMarks, APlayedDayCarriesADoneMarkAndTheOthersNone) {
    const auto days = model->_questionDayManager.getQuestions();
    ASSERT_GE(days.size(), 2u);
    days[0]->setOpen(true);
    days[0]->setPlaysAmount(1);
    days[1]->setOpen(true); // open, never played
    open("GameEverydaysScene", "days");
    auto list = scene<GameEverydaysScene>();
    ASSERT_TRUE(list);
    EXPECT_TRUE(shown("days.tile.1.done"));
    EXPECT_FALSE(shown("days.tile.1.progress"));
    EXPECT_FALSE(shown("days.tile.2.done"));
    EXPECT_TRUE(list->tiles()[0].played);
    EXPECT_FALSE(list->tiles()[1].played);
    // The mark sits on the tile's picture, inside the tile.
    const auto tile = find("days.tile.1"), mark = find("days.tile.1.done");
    ASSERT_TRUE(tile && mark);
    // Compares centres: an offset under half the tile's size puts the mark's centre inside the
    // tile, though its edges may still reach past the border.
    EXPECT_LT(std::abs(mark->x - tile->x), tile->width / 2);
    EXPECT_LT(std::abs(mark->y - tile->y), tile->height / 2);
    shot("days_marks.png");
}

TEST_F(ListMarks, BonusGroupsShowTheirShareOfPlayedPicturesOrDone) {
    const auto entries = model->_questionBonusManager.getBonusList();
    ASSERT_GE(entries.size(), 3u);
    // Opens the group even for zero pictures, so group 3 is tested as open but unplayed rather
    // than locked. `pictures` must not exceed the group's question count, since the index is not
    // checked here.
    auto play = [&](size_t group, int pictures) {
        entries[group].group->setOpen(true);
        for (int i = 0; i < pictures; ++i)
            entries[group].questions[static_cast<size_t>(i)]->setPlaysAmount(1);
    };
    play(0, 6);
    play(1, 2);
    play(2, 0);
    open("GameBonusLevelsScene", "bonus");
    app->advance(1500);
    auto list = scene<GameBonusLevelsScene>();
    ASSERT_TRUE(list);
    struct Case {
        int group;
        bool done, progress;
        int played;
    };
    // Group 2 has 2 pictures played, so it expects a plate, no done mark and a count of 2. Group 1
    // with 6 swaps plate for mark, and group 3 with 0 has neither.
    for (const Case c : {Case{1, true, false, 6}, Case{2, false, true, 2}, Case{3, false, false, 0}}) {
        SCOPED_TRACE(c.group);
        const std::string tile = "bonus.tile." + std::to_string(c.group);
        EXPECT_EQ(shown(tile + ".done"), c.done);
        EXPECT_EQ(shown(tile + ".progress"), c.progress);
        EXPECT_EQ(list->tiles()[static_cast<size_t>(c.group - 1)].played, c.played);
    }
    shot("bonus_marks.png");
}

TEST_F(ListMarks, ListsScrollBelowTheTopPanelNotUnderIt) {
    open("GameEverydaysScene", "days");
    auto list = scene<GameEverydaysScene>();
    ASSERT_TRUE(list && list->list().scrollView);
    const auto& scroll = *list->list().scrollView;
    // A halfway position moves the content away from its starting place, so the checks below see a
    // list that has really scrolled.
    list->list().scrollView->scrollToY(scroll.minScrollY() / 2);
    app->advance(300);
    const double panelBottom = designDisplay::minH + gameListTile::panelHeight();
    // Y grows downwards, so the panel's lower edge is the screen top plus the panel height. The
    // scroll area must start there and end at the screen bottom, within half a unit.
    EXPECT_NEAR(scroll.contentBounds().yMin, panelBottom, 0.5);
    EXPECT_NEAR(scroll.contentBounds().yMax, designDisplay::maxH, 0.5);
    shot("days_scrolled.png");
}

} // namespace
