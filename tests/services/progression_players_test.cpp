// The local player and the duel bots: names, flags (and the country code that names one), photos
// and their timing, the random pick of a bot.
#include "progression_support.h"

#include "BusinessLayer/Managers/PlayersManager.h"

#include <set>

using progression_test::VirtualTime;

namespace {

using PhotoAnswer = std::function<void(std::optional<std::string>)>;

// Bot 1 is always Anna with the German flag, and the rest are "Bot2", "Bot3" and so on. With bots
// = 1 the random pick can only return Anna, which makes the tests of a single bot predictable.
LevelData playersData(int bots) {
    Json other = Json::array({Json{{"n", "Anna"}, {"f", "de"}}});
    for (int i = 2; i <= bots; ++i)
        other.push_back(Json{{"n", "Bot" + std::to_string(i)}, {"f", "us"}});
    return std::make_shared<const Json>(
        Json{{"players", {{"me", {{"1", Json::object()}}}, {"other", other}}}});
}

class Players : public VirtualTime {
protected:
    void start(int bots = 20) {
        manager.loadBaseData(playersData(bots));
        // The services read the fixture's members when they are called, not when they are set, so
        // a test can change the name or the country after start and see the player follow.
        manager.setServices({.playerName = [this] { return signedInName; },
                             .loadPlayerPhoto =
                                 [this](double, const PhotoAnswer& answer) {
                                     answer(servicePhoto ? std::optional<std::string>("service.jpg")
                                                         : std::nullopt);
                                 },
                             .countryId = [this] { return country; }});
        manager.startGame(gameRecord);
    }
    void TearDown() override {
        // DebugVideo is a global; left on, it would replace the bots in the tests that follow.
        DebugVideo = false;
        VirtualTime::TearDown();
    }

    Json gameRecord = Json::object();
    PlayersManager manager;
    std::optional<std::string> signedInName;
    std::string country = "US";
    bool servicePhoto = true;
};

TEST_F(Players, LocalPlayerFollowsGameServicesAndTheCountryPreference) {
    start();
    const auto me = manager.getPlayer();
    ASSERT_TRUE(me);
    EXPECT_EQ(me->id(), "1");
    EXPECT_FALSE(me->isBot());
    // Without a signed-in name the player is called "Player 1". The name is asked for again on
    // each call, so the sign-in below shows on the same object.
    EXPECT_EQ(me->name(), "Player 1");
    signedInName = "Kim";
    EXPECT_EQ(me->name(), "Kim");
    EXPECT_EQ(me->flagPath(), "GameResources/flags/us.jpg");
    EXPECT_EQ((std::vector<std::string>{me->tapRingColor(), me->starImage(), me->circleImage()}),
              (std::vector<std::string>{"green", "star-on.png", "circle.png"}));
    // startGame writes the local player into the record it was given, so the fixture's copy
    // already holds the entry.
    EXPECT_EQ(gameRecord["playersManager"]["objects"], Json::array({Json{{"id", "1"}}}));
}

TEST_F(Players, OnlyATwoLetterCountryCodeNamesAFlag) {
    start();
    const auto me = manager.getPlayer();
    // The country code becomes part of a file path, so anything but two plain letters falls back
    // to "en", as "../../x" and "u/" do. The length alone does not decide: "é" is two bytes long
    // in UTF-8 and is still refused.
    for (const auto& [code, flag] : std::vector<std::pair<std::string, std::string>>{{"DE", "de"},
                                                                                     {"gb", "gb"},
                                                                                     {"../../x", "en"},
                                                                                     {"", "en"},
                                                                                     {"USA", "en"},
                                                                                     {"u/", "en"},
                                                                                     {"é", "en"}}) {
        country = code;
        EXPECT_EQ(me->flagPath(), "GameResources/flags/" + flag + ".jpg") << code;
    }
}

TEST_F(Players, BotNameFlagAndDelayedPhoto) {
    start(1);
    const auto bot = manager.getEnemy();
    ASSERT_TRUE(bot);
    EXPECT_TRUE(bot->isBot());
    EXPECT_EQ(bot->name(), "Anna");
    EXPECT_EQ(bot->flagPath(), "GameResources/flags/de.jpg");
    EXPECT_EQ((std::vector<std::string>{bot->tapRingColor(), bot->starImage(), bot->circleImage()}),
              (std::vector<std::string>{"red", "star-no.png", "circle-no.png"}));

    std::shared_ptr<PlayerPhoto> photo;
    bot->loadPhoto(
        {.width = 120, .onComplete = [&](std::shared_ptr<PlayerPhoto> p) { photo = std::move(p); }});
    // Frames of 1 ms make the limits exact: nothing at 999 ms, then 999 + 2001 = 3000 ms, by when
    // the photo must be there whatever delay was drawn.
    advance(999, 1);
    EXPECT_FALSE(photo) << "never before 1000 ms";
    advance(2001, 1);
    ASSERT_TRUE(photo) << "always by 3000 ms";
    // The file name is the bot's name in lower case.
    EXPECT_EQ(photo->path, "GameResources/players/anna.jpg");
    EXPECT_DOUBLE_EQ(photo->width, 120);
}

TEST_F(Players, ABotNameThatWouldLeaveThePlayersFolderNamesNoPhoto) {
    // The name of a bot is used as a file name, so one with a path separator or a leading dot must
    // give an empty path. The name itself is still shown unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"Anna", "GameResources/players/anna.jpg"},
        {"../../interface/logo-1", ""},
        {"..", ""},
        {"sub/anna", ""},
        {"/etc/passwd", ""},
        {".hidden", ""},
    };
    for (const auto& [name, path] : cases) {
        utils::clearPrintedLines();
        // Loading again replaces the bot of the case before, so the only possible pick is the name
        // under test.
        manager.loadBaseData(std::make_shared<const Json>(
            Json{{"players", {{"me", {{"1", Json::object()}}}, {"other", {{{"n", name}, {"f", "de"}}}}}}}));
        const auto bot = manager.getEnemy();
        EXPECT_EQ(bot->name(), name) << "the name still shows";
        EXPECT_EQ(bot->photoPath(), path) << name;
        // A refused name prints exactly one line and an accepted one prints nothing, which is why
        // the lines are cleared for each case.
        EXPECT_EQ(utils::printedLines().size(), path.empty() ? 1u : 0u) << name;
    }
}

TEST_F(Players, PhotoWithoutACallerIsRemovedAndAGoneBotDeliversNothing) {
    start(1);
    std::shared_ptr<PlayerPhoto> made;
    manager.setServices({.newImage = [&](const std::string& path, double w) {
        made = std::make_shared<PlayerPhoto>(path, w);
        return made;
    }});
    // Nothing keeps the returned bot, so it is destroyed at the end of this statement, before its
    // delayed photo is due. No image may be made for it, even after 3500 ms, which is past the
    // longest delay of 3000.
    manager.getEnemy()->loadPhoto({.width = 50}); // the bot is gone at once
    advance(3500);
    EXPECT_FALSE(made);

    // This time the bot is kept alive but no onComplete is given. The image is made and has no
    // taker, so it must be marked as removed instead of staying behind.
    const auto bot = manager.getEnemy();
    bot->loadPhoto({.width = 50});
    advance(3500);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->removed);

    // The local player: only a photo the services deliver is handed over, as the screens' image.
    std::vector<std::string> handed;
    // The callback uses the photo without a null check, so a call made without a photo would fail
    // the test hard.
    const auto record = [&](std::shared_ptr<PlayerPhoto> p) { handed.push_back(p->path); };
    manager.setServices({.loadPlayerPhoto = [](double, const PhotoAnswer& answer) { answer(std::nullopt); }});
    manager.getPlayer()->loadPhoto({.width = 80, .onComplete = record});
    EXPECT_TRUE(handed.empty());
    manager.setServices(
        {.loadPlayerPhoto =
             [](double, const PhotoAnswer& answer) { answer("GameResources/interface/tempphoto.png"); },
         .newImage =
             [&](const std::string& path, double w) {
                 made = std::make_shared<PlayerPhoto>(path, w);
                 return made;
             }});
    // Here the image from newImage goes to the caller, who owns it from then on, so it must not be
    // marked as removed.
    manager.getPlayer()->loadPhoto({.width = 80, .onComplete = record});
    EXPECT_EQ(handed, (std::vector<std::string>{"GameResources/interface/tempphoto.png"}));
    EXPECT_FALSE(made->removed);
}

TEST_F(Players, EnemyIdsCoverEveryBotAndNoOther) {
    start(20);
    // A fixed seed makes the 2000 picks repeatable. With 20 bots that is about 100 picks for each,
    // enough for all of them to turn up.
    utils::seedRandom(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(manager.getEnemy()->number());
    EXPECT_EQ(seen.size(), 20u);
    // The set is ordered, so its two ends are the lowest and highest number drawn; they show that
    // the pick neither starts at 0 nor runs past the last bot.
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 20);

    PlayersManager none;
    // No bots and an empty "me" must give null players, so callers have to check before use.
    none.loadBaseData(std::make_shared<const Json>(Json{{"players", {{"me", Json::object()}}}}));
    Json record = Json::object();
    none.startGame(record);
    EXPECT_EQ(none.getEnemy(), nullptr);
    EXPECT_EQ(none.getPlayer(), nullptr);
}

TEST_F(Players, DebugVideoShowsPlayerTwoWithOneFixedPhotoAtOnce) {
    start(5);
    DebugVideo = true;
    // Five bots and ten picks would show several photos in normal play. The set ends with one path
    // only if every pick gives the same photo, and as no time is advanced, it must arrive inside
    // loadPhoto.
    utils::seedRandom(3);
    std::set<std::string> photos;
    for (int i = 0; i < 10; ++i) {
        const auto bot = manager.getEnemy();
        EXPECT_EQ(bot->name(), "Player 2");
        bot->loadPhoto(
            {.width = 10, .onComplete = [&](std::shared_ptr<PlayerPhoto> p) { photos.insert(p->path); }});
    }
    EXPECT_EQ(photos, (std::set<std::string>{"GameResources/players/anna.jpg"}));
}

} // namespace
