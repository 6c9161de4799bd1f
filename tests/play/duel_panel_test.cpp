// The duel panel on a headless engine: both players' columns (the bot's mirrored, its texts
// readable), the shared star row, the clock, and photos that arrive late or after the panel went.
#include "GameViews/GameStarsViewOnline.h"

#include "play_views_fixture.h"

#include <gtest/gtest.h>

namespace {

// A participant whose photo arrives when the test says so.
class WaitingPlayer final : public Player {
public:
    // The base is initialised before name_, so it gets its copy of the name before the move
    // empties the parameter.
    WaitingPlayer(std::string name, bool bot) : Player(name, nullptr), name_(std::move(name)), bot_(bot) {}
    std::string name() const override { return name_; }
    std::string flagPath() const override {
        return "GameResources/flags/" + std::string(bot_ ? "mx" : "en") + ".jpg";
    }
    bool isBot() const override { return bot_; }
    // Only stores the callback, so no photo arrives until deliver() is called; a second request
    // replaces the first.
    void loadPhoto(const LoadPhotoArgs& args) override { pending = args.onComplete; }
    // The callback is kept after use, so it can still be fired once the panel has been released.
    // Without a request this does nothing.
    void deliver(const std::string& path) {
        if (pending) pending(std::make_shared<PlayerPhoto>(path, 80));
    }
    PhotoCallback pending;

private:
    std::string name_;
    bool bot_;
};

struct DuelPanelTest : playviews::PlayViewsFixture {
    std::shared_ptr<WaitingPlayer> me = std::make_shared<WaitingPlayer>("Ana", false);
    std::shared_ptr<WaitingPlayer> bot = std::make_shared<WaitingPlayer>("Diego", true);
    // The order fixes the panel's numbering: players[0] is column 1, the local player, and
    // players[1] is column 2, the bot.
    std::vector<std::shared_ptr<GamePlayer>> players = {std::make_shared<GamePlayer>(me),
                                                        std::make_shared<GamePlayer>(bot)};
    std::shared_ptr<GameStarsViewOnline> panel;

    void SetUp() override {
        // The base fixture goes first because the panel is built into its scene group. 375 is the
        // centre line that the position checks measure from.
        PlayViewsFixture::SetUp();
        panel = GameStarsViewOnline::newGame(scene.group, 375, 180);
        panel->startQuestion({.players = players, .gameTime = 120});
    }
    void TearDown() override {
        // The panel is let go before the base fixture takes down what it was built in.
        panel.reset();
        PlayViewsFixture::TearDown();
    }
};

TEST_F(DuelPanelTest, BotColumnIsMirroredWithReadableTextsAndTheClockReadsTwoMinutes) {
    EXPECT_EQ(panel->clock()->text(), "02:00");
    // The argument is the time left to show, not the time elapsed: 65 reads 01:05, where elapsed
    // time would give 00:55.
    panel->timerTick(65);
    EXPECT_EQ(panel->clock()->text(), "01:05");
    const auto mine = panel->nameText(1)->contentBounds();
    const auto theirs = panel->nameText(2)->contentBounds();
    EXPECT_LT(mine.centerX(), 375);
    EXPECT_GT(theirs.centerX(), 375);
    EXPECT_NEAR(mine.centerX() - 375, 375 - theirs.centerX(), 1) << "the bot's column mirrors the player's";
    // Mirrored twice: the bot's name reads left to right.
    const auto origin = panel->nameText(2)->localToContent(0, 0),
               right = panel->nameText(2)->localToContent(10, 0);
    // A point 10 units along the text's own axis must land further right; a single mirroring would
    // put it to the left.
    EXPECT_GT(right.x, origin.x);
}

TEST_F(DuelPanelTest, SlotsFillInTheOrderOfFindsWithTheFindersStar) {
    // The slot follows the shared count in rights, not the finder's own total: the bot takes slot
    // 1 and the player's first find goes to slot 2.
    panel->performAnswer({.isRight = true, .rights = 1, .player = players[1]});
    panel->performAnswer({.isRight = true, .rights = 2, .player = players[0]});
    EXPECT_EQ(panel->slotState(1), "bot");
    EXPECT_EQ(panel->slotState(2), "player");
    EXPECT_EQ(panel->slotState(3), "");
    panel->performAnswer({.isRight = false, .rights = 3, .player = players[0]});
    EXPECT_EQ(panel->slotState(3), "") << "a wrong answer lights nothing";
    const auto s1 = panel->starOnPosition(1), s6 = panel->starOnPosition(6);
    // Six stars span five steps, and their midpoint sits on the centre line.
    EXPECT_NEAR(s6.x - s1.x, 5 * GameStarsViewOnline::slotStep, 0.01);
    EXPECT_NEAR((s1.x + s6.x) / 2, 375, 0.01);
}

TEST_F(DuelPanelTest, APhotoReplacesThePlaceholderInPlaceAndOneAfterTheReleaseIsDropped) {
    // Holding the old object and its bounds lets the test check, after the swap, that it was
    // removed and that the new photo has the same centre.
    const auto placeholder = panel->photo(2);
    const auto at = placeholder->contentBounds();
    bot->deliver("GameResources/players/anna.jpg");
    const auto photo = panel->photo(2);
    ASSERT_NE(photo, placeholder);
    EXPECT_TRUE(placeholder->isRemoved());
    EXPECT_NEAR(photo->contentBounds().centerX(), at.centerX(), 0.01);
    EXPECT_NEAR(photo->contentBounds().width(), 80, 0.01);
    ASSERT_NE(photo->fillEffect(), nullptr) << "cut to a circle like the placeholder";

    const auto mine = panel->photo(1);
    panel->release();
    // The fixture still holds the panel, so this checks that release() itself makes the late
    // callback ineffective, not the panel's destruction.
    me->deliver("GameResources/players/aino.jpg"); // the duel ended before the photo came
    EXPECT_EQ(panel->photo(1), mine) << "a photo after the release is dropped";
}

} // namespace
