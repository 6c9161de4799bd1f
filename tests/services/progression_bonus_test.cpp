// Bonus pictures in groups of six: slots, indexes into the bonus list, open prices, completion
// moving the group on and the merge of saved groups.
#include "progression_support.h"

#include "BusinessLayer/Managers/QuestionBonusManager.h"

using progression_test::VirtualTime;

namespace {

// `groups` groups of six pictures, group n costing −n keys.
LevelData bonusData(int groups) {
    // Pictures are numbered through all groups from 1, and the group follows by integer division:
    // pictures 1 to 6 give group 1, while 7 gives (7 - 1) / 6 + 1 = 2.
    Json pictures = Json::object(), groupRecords = Json::object();
    for (int i = 1; i <= groups * 6; ++i)
        pictures[std::to_string(i)] = Json{{"z", Json::array()}, {"g", std::to_string((i - 1) / 6 + 1)}};
    // The price is negative because it is a change to the balance: group 3 takes 3 keys.
    for (int g = 1; g <= groups; ++g)
        groupRecords[std::to_string(g)] = Json{{"price", -g}};
    return std::make_shared<const Json>(Json{{"questionsbonus", pictures}, {"groupbonus", groupRecords}});
}

class Bonus : public VirtualTime {
protected:
    void start(LevelData data, Json saved = Json::object()) {
        // The record is kept in the fixture, declared before the manager, so it exists for as long
        // as the manager does. Level data is loaded before startGame, which merges the saved state
        // into it.
        gameRecord = std::move(saved);
        manager.loadBaseData(data);
        manager.startGame(gameRecord);
    }
    Json gameRecord;
    QuestionBonusManager manager;
};

TEST_F(Bonus, SlotsAndListIndexesNameTheSamePicture) {
    start(bonusData(3));
    const auto list = manager.getBonusList();
    ASSERT_EQ(list.size(), 3u);
    for (const auto& entry : list)
        for (int slot = 1; slot <= 6; ++slot) {
            const auto& q = entry.questions[static_cast<size_t>(slot - 1)];
            ASSERT_TRUE(q);
            // A group knows its slot, from 1 to 6, and the manager knows the index through all
            // pictures. gameQuestionIndex translates the first into the second, and the question
            // generated from it must be the very object in the list.
            entry.group->setQuestionIndex(slot);
            manager.setQuestionIndex(entry.group->gameQuestionIndex());
            EXPECT_EQ(manager.generateQuestion(), q)
                << "group " << entry.group->groupId() << " slot " << slot;
            // The slot goes back to 1 so that the groups are left as they were for the checks
            // after the loop.
            entry.group->setQuestionIndex(1);
        }
    EXPECT_EQ(list[2].questions[0]->id(), "13") << "picture 13 of group 3 is its slot 1";

    const auto g2 = manager.group(2);
    g2->setQuestionIndex(3);
    // Group 2 starts after the 6 pictures of group 1, so its slot 3 is 6 + 3 = 9.
    EXPECT_EQ(g2->gameQuestionIndex(), 9);
    manager.setQuestionIndex(g2->gameQuestionIndex());
    EXPECT_EQ(manager.generateQuestion()->id(), "9");
}

TEST_F(Bonus, CompletingTheSixthPictureWrapsTheGroup) {
    start(bonusData(3));
    const auto g2 = manager.group(2);
    g2->setOpen(true);
    g2->setQuestionIndex(6);
    // Making the group current ties the completion below to it; its slot 6 is picture 12.
    manager.setCurrentGroup(g2);
    manager.setQuestionIndex(g2->gameQuestionIndex());
    auto q = manager.generateQuestion();
    ASSERT_EQ(q->id(), "12");
    EXPECT_FALSE(manager.isQuestionRepeated(*q));
    EXPECT_EQ(manager.questionIndexByGroup(), 6) << "leads to the set completion";

    manager.setQuestionCompleted(*q);
    // Two counters move differently: the index through all pictures runs on from 12 to 13, while
    // the slot of the group wraps from 6 to 1. A replay therefore has to take its index from the
    // group, which gives 7 and not 13.
    EXPECT_EQ(manager.getQuiestionIndex(), 13);
    EXPECT_EQ(g2->getQuestionIndex(), 1);
    EXPECT_EQ(q->getPlaysAmount(), 1);
    EXPECT_TRUE(manager.isQuestionRepeated(*q));

    // Replaying from the list: the group's first picture again.
    manager.setQuestionIndex(g2->gameQuestionIndex());
    EXPECT_EQ(manager.generateQuestion()->id(), "7");
}

TEST_F(Bonus, GroupSlotRules) {
    start(bonusData(1));
    const auto g = manager.group(1);
    // A slot outside 1 to 6 becomes 1 and is not clamped to the nearest end, so 7 gives 1 and not
    // 6.
    for (auto [n, expected] : {std::pair{3, 3}, {6, 6}, {7, 1}, {0, 1}, {-2, 1}}) {
        g->setQuestionIndex(n);
        EXPECT_EQ(g->getQuestionIndex(), expected) << n;
    }
    // Without a current group the picture's own group moves on.
    g->setQuestionIndex(2);
    // The list counts from 0, so entry 1 is picture 2, the one in the slot set above. Completing
    // it moves the slot from 2 to 3.
    auto q = manager.getQuestions()[1];
    manager.setQuestionCompleted(*q);
    EXPECT_EQ(g->getQuestionIndex(), 3);
}

TEST_F(Bonus, OpenPriceIsTheGroupsKeyPrice) {
    // Group 2 has no price at all, which must read as 0 keys and not as an error.
    Json data = {{"questionsbonus", Json::object()},
                 {"groupbonus", {{"1", {{"price", -5}}}, {"2", Json::object()}}}};
    start(std::make_shared<const Json>(data));
    EXPECT_EQ(manager.group(1)->openPrice(), (EconomyPrice{{"key", -5}}));
    EXPECT_EQ(manager.group(2)->openPrice(), (EconomyPrice{{"key", 0}}));
    EXPECT_EQ(manager.baseGroup("1")->at("price"), -5);
    EXPECT_EQ(manager.baseGroup("9"), nullptr);
}

TEST_F(Bonus, SavedGroupsAndPlaysMergeById) {
    // The saved data mixes forms that must all load: objects as a map or groups as an array, ids
    // as a number or as text. It also holds a picture 99 that the level data lacks and a slot of
    // 44.
    Json saved = {
        {"questionBonusManager",
         {{"objects", {{"3", {{"sum", 2}}}, {"99", {{"sum", 7}}}}}, // an object of records
          {"groups", Json::array({Json{{"id", 2}, {"o", true}, {"qi", 4}}, Json{{"id", "1"}, {"qi", 44}}})},
          {"quiestionIndex", 9}}}};
    start(bonusData(2), saved);
    EXPECT_EQ(manager.getQuiestionIndex(), 9);
    // Entry 2 is picture 3, which was saved with two plays.
    EXPECT_EQ(manager.getQuestions()[2]->getPlaysAmount(), 2);
    EXPECT_EQ(manager.count(), 12u) << "a saved picture that left the level data is dropped";
    EXPECT_TRUE(manager.group(2)->isOpen());
    EXPECT_EQ(manager.group(2)->getQuestionIndex(), 4);
    EXPECT_FALSE(manager.group(1)->isOpen());
    EXPECT_EQ(manager.group(1)->getQuestionIndex(), 1) << "a slot out of range starts again at 1";

    Json out = Json::object();
    manager.writeSavedRecord(out);
    const auto& sub = out["questionBonusManager"];
    // Writing settles on one form: the group id read as the number 2 goes out as the text "2", and
    // both lists become arrays, so group 2 stands at position 1 and picture 3 at position 2.
    EXPECT_EQ(sub["groups"][1], (Json{{"id", "2"}, {"o", true}, {"qi", 4}}));
    EXPECT_EQ(sub["objects"][2], (Json{{"id", "3"}, {"sum", 2}}));
    EXPECT_EQ(sub["quiestionIndex"], 9);
}

TEST_F(Bonus, MissingOrBadLevelDataGivesNoPicturesOrSkipsTheKey) {
    // Level data without the bonus sections is a valid empty state: each query returns something
    // empty or null.
    start(std::make_shared<const Json>(Json{{"questions", Json::object()}}));
    EXPECT_EQ(manager.count(), 0u);
    EXPECT_TRUE(manager.getGroups().empty());
    EXPECT_TRUE(manager.getBonusList().empty());
    EXPECT_EQ(manager.generateQuestion(), nullptr);

    QuestionBonusManager other;
    // The key "x" is no picture number. It is skipped with a printed line, and picture 1 beside it
    // must still load.
    Json data = {{"questionsbonus", {{"1", {{"g", "1"}}}, {"x", {{"g", "1"}}}}},
                 {"groupbonus", {{"1", {{"price", -1}}}}}};
    other.loadBaseData(std::make_shared<const Json>(data));
    Json record = Json::object();
    other.startGame(record);
    EXPECT_EQ(other.count(), 1u);
    EXPECT_TRUE(printed("error index x"));
    // The group has only picture 1, so callers that walk the six slots must expect null in the
    // others.
    EXPECT_FALSE(other.getBonusList()[0].questions[1]) << "an empty slot stays empty";
}

} // namespace
