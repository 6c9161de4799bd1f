/*
 * Plays single pictures and duels through the game scene model and checks how taps are counted,
 * who wins and which events are sent. The fixture loads one generated level set into three
 * managers, starts them on an empty record and hands them to the scene model together with a
 * source of players and bots. A test chooses a type with newGame, gets the picture and its players
 * from startQuestion, and feeds taps to performAnswer, in that order. Sent events pile up in a
 * list that tests clear when they want those of one picture only.
 */
#include "business_support.h"

#include "BusinessLayer/Managers/QuestionDayManager.h"
#include "BusinessLayer/Managers/QuestionManager.h"
#include "BusinessLayer/Managers/QuestionOnlineManager.h"
#include "GameViews/GameSceneModel.h"

using namespace modeltest;

namespace {

// The players as the players manager makes them: the local player and bots of the level data.
std::shared_ptr<const PlayersContext> playersContext() {
    // The local player sits under "me", keyed by the id "1", and the bots form a list under
    // "other". The "n" entry is the name a bot shows, Anna in the duel test.
    auto data = shared(
        Json{{"players", {{"me", {{"1", Json::object()}}}, {"other", {{{"n", "Anna"}, {"f", "de"}}}}}}});
    auto ctx = std::make_shared<PlayersContext>();
    // This has to come before the move, after which data can no longer be used. The pointer leads
    // into the document itself, so the context must hold on to data for as long as players is
    // used.
    ctx->players = &(*data)["players"];
    ctx->data = std::move(data);
    return ctx;
}

class SceneModel : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        Json data = makeLevelData(13, 2, {{"101", 1}});
        auto level = shared(std::move(data));
        // The casts give the three different pointer types a common one, without which the list in
        // the loop would not compile.
        for (QuestionManagerBase* m :
             {static_cast<QuestionManagerBase*>(&main), static_cast<QuestionManagerBase*>(&days),
              static_cast<QuestionManagerBase*>(&online)}) {
            m->loadBaseData(level);
            m->startGame(record);
        }
        // No bonus manager is given. The bonus type stays known by name, but it has no pictures to
        // start.
        model.loadModel({.default_ = &main, .days = &days, .bonus = nullptr, .online = &online});
        model.setPlayerSource({.getPlayer = [this] { return std::make_shared<Player>("1", players); },
                               .getEnemy =
                                   [this] {
                                       // Counts the bots requested, so a test can tell a new bot
                                       // from a reused one.
                                       ++botsMade;
                                       return std::make_shared<PlayerEnemy>(1, players);
                                   }});
    }

    StartQuestionResult start(const char* type) {
        // ASSERT_TRUE cannot be used here because it returns without a value, so a refused type is
        // reported and the function carries on.
        EXPECT_TRUE(model.newGame({.gameType = model.gameTypeByName(type)}));
        return model.startQuestion();
    }
    AnswerResult right(const std::shared_ptr<GamePlayer>& p, int zone, int64_t time = 20) {
        return model.performAnswer(
            {.isRight = true, .player = p, .target = AnswerTarget{.id = zone}, .timeTotal = time});
    }
    AnswerResult wrong(const std::shared_ptr<GamePlayer>& p) {
        return model.performAnswer({.isRight = false, .player = p, .target = std::nullopt, .timeTotal = 5});
    }
    std::vector<DeliveredEvent> eventsOf(const std::string& service) const {
        std::vector<DeliveredEvent> out;
        for (const auto& e : events)
            if (e.service == service) out.push_back(e);
        return out;
    }

    QuestionManager main;
    QuestionDayManager days;
    // Built on main, which therefore has to be declared before it: members are constructed in this
    // order and destroyed in reverse.
    QuestionOnlineManager online{main};
    Json record = Json::object();
    GameSceneModel model;
    std::shared_ptr<const PlayersContext> players = playersContext();
    int botsMade = 0;
};

} // namespace

TEST_F(SceneModel, GameTypesCarryTheirKeysAndManagers) {
    const auto* def = model.gameTypeByName("default");
    const auto* duel = model.gameTypeByName("online");
    ASSERT_TRUE(def && duel);
    EXPECT_EQ(def->titleStars, "level");
    EXPECT_EQ(def->manager, &main);
    EXPECT_FALSE(def->enemy);
    EXPECT_FALSE(duel->titleStars);
    EXPECT_EQ(duel->btnResult, "menu");
    EXPECT_TRUE(duel->enemy);
    EXPECT_EQ(model.gameTypeByName("days")->btnComplete, "next");
    EXPECT_EQ(model.gameTypeByName("bonus")->btnComplete, "menu");

    EXPECT_FALSE(model.newGame({.gameType = nullptr}));
    GameTypeDescriptor stranger = *def; // a copy is not one of the game's types
    EXPECT_FALSE(model.newGame({.gameType = &stranger}));
    // A refused newGame leaves no type selected.
    EXPECT_FALSE(model.gameType());
}

TEST_F(SceneModel, WrongTapsCountUntilTheNextRightTap) {
    const auto s = start("default");
    ASSERT_TRUE(s.gameQuestion);
    ASSERT_EQ(s.players.size(), 1u);
    const auto& me = s.players[0];
    EXPECT_EQ(me->name(), "Player 1");
    EXPECT_EQ(right(me, 1).errors, 0);
    EXPECT_EQ(wrong(me).errors, 1);
    wrong(me);
    EXPECT_EQ(wrong(me).errors, 3);
    // Errors run 1, 2, 3 and fall to 0 with this tap, while rights goes on to 2 because zone 1 was
    // found before. The next wrong tap starts again at 1.
    const auto r = right(me, 2);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(r.rights, 2);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.winner, me);
    EXPECT_TRUE(me->isRightId(2));
    EXPECT_FALSE(me->isRightId(3));
    EXPECT_EQ(wrong(me).errors, 1);

    // The next picture starts every counter afresh.
    model.startQuestion();
    EXPECT_EQ(me->errors(), 0);
    EXPECT_TRUE(me->rightIds().empty());
}

TEST_F(SceneModel, DuelWinnerHasMoreZonesAndTheLastFinderWinsATie) {
    struct Case {
        const char* finds; // who found each zone in turn: 'p' player, 'b' bot
        bool playerWins;
    };
    // In ppppbb the player leads 4 to 2 and wins although the bot found the last zone. In pbpbpb
    // and pbbppb it is 3 to 3, and the last finder, the bot, takes it.
    const Case cases[] = {
        {"pbpbpb", false}, {"bpbpbp", true}, {"ppppbb", true}, {"bbbbpp", false}, {"pbbppb", false}};
    for (const auto& c : cases) {
        const auto s = start("online");
        ASSERT_EQ(s.players.size(), 2u);
        const auto& me = s.players[0];
        const auto& bot = s.players[1];
        EXPECT_TRUE(bot->isBot());
        EXPECT_EQ(bot->name(), "Anna");
        EXPECT_EQ(bot->starImage(), "star-no.png");
        AnswerResult last;
        for (int zone = 1; zone <= 6; ++zone) {
            last = right(c.finds[zone - 1] == 'p' ? me : bot, zone);
            EXPECT_EQ(last.rights, zone); // both together: the next free star slot
            EXPECT_EQ(last.completed, zone == 6);
        }
        EXPECT_EQ(last.winner, c.playerWins ? me : bot) << c.finds;
        // A tap while the last star flies arrives as a wrong answer and reports completion again.
        const auto late = wrong(me);
        EXPECT_TRUE(late.completed);
        EXPECT_EQ(late.winner, c.playerWins ? me : bot) << c.finds;
    }
    // Five cases start five duels, and each of them asked for one bot.
    EXPECT_EQ(botsMade, 5); // a new bot for every duel game
}

TEST_F(SceneModel, BotAnswersResetOnlyTheBotsOwnErrors) {
    const auto s = start("online");
    const auto& me = s.players[0];
    const auto& bot = s.players[1];
    wrong(me);
    wrong(me);
    wrong(bot);
    // The bot had one error and the player two. A right tap by the bot clears its own count and
    // leaves the player's 2 in place.
    const auto r = right(bot, 1);
    EXPECT_EQ(r.errors, 0);
    EXPECT_EQ(bot->errors(), 0);
    EXPECT_EQ(me->errors(), 2);
    EXPECT_EQ(r.winner, bot); // not completed: the answering one
}

TEST_F(SceneModel, ProgressionEventsOfAPicture) {
    main.setQuestionIndex(5);
    start("default");
    // Leaving before all zones are found ends the picture with a Fail event, which makes two
    // events with the Start.
    model.exitGame();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].service, "gameStats");
    EXPECT_EQ(events[0].event.t, "progression");
    EXPECT_EQ(events[0].event.params,
              (Json{{"progressionStatus", "Start"}, {"progression01", "default"}, {"progression02", "Q5"}}));
    // Leaving early reports the same index as the start.
    EXPECT_EQ(events[1].event.params,
              (Json{{"progressionStatus", "Fail"}, {"progression01", "default"}, {"progression02", "Q5"}}));

    events.clear();
    days.setQuestionIndex(2);
    const auto s = start("days");
    // Each of the six taps carries the time 42 and the score sent is 42, not 252, so this event
    // does not add up the times.
    for (int zone = 1; zone <= 6; ++zone)
        right(s.players[0], zone, 42);
    const auto stats = eventsOf("gameStats");
    // The three are Start, Complete and the design event. Filtering by service keeps events for
    // other receivers out of the count.
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[1].event.params, (Json{{"progressionStatus", "Complete"},
                                           {"progression01", "days"},
                                           {"progression02", "Q2"},
                                           {"score", 42}}));
    EXPECT_EQ(stats[2].event.t, "design");
    EXPECT_EQ(stats[2].event.params, (Json{{"eventId", "GameDays:Level:Q2"}, {"value", 42}}));
    EXPECT_TRUE(eventsOf("attribution").empty());
}

TEST_F(SceneModel, EverySixthMainPictureSendsTheAttributionEvents) {
    struct Case {
        const char* type;
        int index;
        bool attribution;
    };
    const Case cases[] = {
        {"default", 6, true}, {"default", 12, true}, {"default", 7, false}, {"online", 6, false}};
    for (const auto& c : cases) {
        events.clear();
        // The type comes first because gameQuestionManager() follows the chosen type. The index
        // then has to be set before startQuestion picks the picture.
        model.newGame({.gameType = model.gameTypeByName(c.type)});
        model.gameQuestionManager()->setQuestionIndex(c.index);
        const auto s = model.startQuestion();
        // The duel hands out its picture and moves on at once: the reported index is the next one.
        const int reported = s.questionIndex;
        for (int zone = 1; zone <= 6; ++zone)
            right(s.players[0], zone, 30);
        const auto attribution = eventsOf("attribution");
        if (!c.attribution) {
            EXPECT_TRUE(attribution.empty()) << c.type << " " << c.index;
            continue;
        }
        ASSERT_EQ(attribution.size(), 2u) << c.index;
        EXPECT_EQ(attribution[0].event.t, "levelComplete");
        // Here the score is 180, which is six taps times 30, and both level and score are sent as
        // text, not as numbers.
        EXPECT_EQ(attribution[0].event.params, (Json{{"level", std::to_string(reported)}, {"score", "180"}}));
        EXPECT_EQ(attribution[1].event.t, "levelComplete_" + std::to_string(reported));
        EXPECT_TRUE(attribution[1].event.params.empty());
    }
}

TEST_F(SceneModel, AnswersWithoutAPictureOrFromAStrangerChangeNothing) {
    // The stranger has the same id "1" as the local player, but startQuestion did not hand it out.
    // Its tap on zone 1 counts nothing, so matching the id alone is not enough.
    auto stranger = std::make_shared<GamePlayer>(std::make_shared<Player>("1", players));
    // No picture has been started yet, so the answer comes back as not completed.
    EXPECT_FALSE(model.performAnswer({.isRight = false, .player = stranger}).completed);
    const auto s = start("default");
    EXPECT_EQ(right(stranger, 1).rights, 0);
    EXPECT_EQ(model.performAnswer({.isRight = true, .player = s.players[0]}).rights, 0); // no zone given
    EXPECT_EQ(s.players[0]->errors(), 0);
}

TEST_F(SceneModel, ATypeWithoutPicturesStartsNothing) {
    // The type itself is accepted by newGame. Only startQuestion comes back empty, with index 0,
    // and no Start event is sent for a picture that does not exist.
    const auto s = start("bonus"); // no bonus manager registered here
    EXPECT_FALSE(s.gameQuestion);
    EXPECT_EQ(s.questionIndex, 0);
    EXPECT_TRUE(events.empty());
}
