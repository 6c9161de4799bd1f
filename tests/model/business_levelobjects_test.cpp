/*
 * Checks the picture classes made by createNewObject and the savedRecords helpers beneath them. A
 * picture is built from an id, a saved record (QuestionOnline takes none) and a LevelRecordRef
 * into the level data; the tests then read back file names, play counts, zones, group and date,
 * and compare savedRecord() with the exact JSON expected. Error reports are read from the list of
 * printed lines kept in utils, which outlives a test, so the tests that look there clear it first.
 * There is no shared fixture here, so the one test that needs a clock binds and unbinds it itself.
 */
#include "business_support.h"

#include "BusinessLayer/Question.h"
#include "BusinessLayer/SavedRecords.h"

using namespace modeltest;

TEST(SavedRecords, OnlyCanonicalDecimalIdsAreAccepted) {
    struct Case {
        const char* id;
        bool ok;
    };
    // The accepted range ends at nine digits: 999999999 passes and 1000000000 does not. Leading
    // zeros, signs, blanks and slashes are refused, which matters because an id becomes part of an
    // image file name such as 7_a.jpg.
    const Case cases[] = {{"1", true},    {"42", true},          {"999999999", true}, {"", false},
                          {"0", false},   {"01", false},         {"-1", false},       {"1.5", false},
                          {"1e3", false}, {" 7", false},         {"7 ", false},       {"../1", false},
                          {"1/2", false}, {"1000000000", false}, {"x1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(savedRecords::isDecimalId(c.id), c.ok) << c.id;

    // A number and a text give the same id "7", so a record saved in either form matches the same
    // picture.
    EXPECT_EQ(savedRecords::recordId(Json{{"id", 7}}), "7");
    EXPECT_EQ(savedRecords::recordId(Json{{"id", "7"}}), "7");
    // A missing id and a value that is not an object must also give an empty result instead of
    // throwing.
    for (const Json& bad : {Json{{"id", 0}}, Json{{"id", -2}}, Json{{"id", 1.5}}, Json{{"id", "../7"}},
                            Json{{"id", true}}, Json{{"x", 1}}, Json::array()})
        EXPECT_FALSE(savedRecords::recordId(bad)) << bad.dump();
}

TEST(SavedRecords, LevelEntriesSkipNonNumericKeysAndStopAtTheFirstGap) {
    utils::clearPrintedLines();
    // "4" and "999999" are valid ids by themselves, but 3 is missing, so the run ends after 2 and
    // both are reported along with "abc".
    const Json part = {{"1", {}}, {"2", {}}, {"abc", {}}, {"4", {}}, {"999999", {}}};
    const auto entries = savedRecords::levelEntries(&part);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "1");
    EXPECT_EQ(entries[1].position, 2);
    const auto& lines = utils::printedLines();
    for (const char* key : {"abc", "4", "999999"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("error index ") + key), lines.end())
            << key;
}

TEST(LevelObjects, ImageFilesFollowTheClassPrefixAndSuffix) {
    const LevelRecordRef none{};
    struct Case {
        std::shared_ptr<Question> q;
        const char* a;
        const char* b;
        // Empty for the classes without a small picture; the day and bonus classes add _s to the
        // name of picture A.
        std::optional<std::string> small;
    };
    const Case cases[] = {
        {Question::createNewObject("7", {}, none), "GameResources/images/7_a.jpg",
         "GameResources/images/7_b.jpg", std::nullopt},
        {QuestionDay::createNewObject("3", {}, none), "GameResources/images/d_3_a.jpg",
         "GameResources/images/d_3_b.jpg", "GameResources/images/d_3_a_s.jpg"},
        {QuestionBonus::createNewObject("12", {}, none), "GameResources/images/b_12_a.jpg",
         "GameResources/images/b_12_b.jpg", "GameResources/images/b_12_a_s.jpg"},
        {QuestionOnline::createNewObject("5", none), "GameResources/images/5_a.jpg",
         "GameResources/images/5_b.jpg", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.q->questionImageFile(true), c.a);
        EXPECT_EQ(c.q->questionImageFile(false), c.b);
        EXPECT_EQ(c.q->questionImageFile(), c.b); // absent means picture B
        EXPECT_EQ(c.q->questionImageFileSmall(), c.small);
    }
}

TEST(LevelObjects, DerivedClassesFallBackToTheBaseForPlaysAndOpening) {
    const LevelRecordRef none{};
    auto main = Question::createNewObject("1", {}, none);
    auto online = QuestionOnline::createNewObject("1", none);
    // The casts give both elements one pointer type, which the initializer list needs; main and
    // online still own the objects.
    for (Question* q : {static_cast<Question*>(main.get()), static_cast<Question*>(online.get())}) {
        // All three setters have no effect on these two classes: the picture stays open, the count
        // stays -1 despite the 3 and the 9, and just the id is saved.
        q->setOpen(false);
        q->incPlaysAmount(3);
        q->setPlaysAmount(9);
        EXPECT_TRUE(q->isOpen());
        EXPECT_EQ(q->getPlaysAmount(), -1);
        EXPECT_EQ(q->savedRecord(), (Json{{"id", "1"}}));
    }

    auto day = QuestionDay::createNewObject("4", {}, none);
    auto bonus = QuestionBonus::createNewObject("4", {}, none);
    // A day picture starts closed and stores its flag, while a bonus picture stays open whatever
    // setOpen is given. Both do count plays, unlike the two classes above.
    EXPECT_FALSE(day->isOpen());
    EXPECT_TRUE(bonus->isOpen());
    bonus->setOpen(false);
    EXPECT_TRUE(bonus->isOpen());
    for (Question* q : {static_cast<Question*>(day.get()), static_cast<Question*>(bonus.get())}) {
        EXPECT_EQ(q->getPlaysAmount(), 0);
        // Without an argument one play is added, so 0 + 1 + 2 gives 3; setPlaysAmount then
        // replaces the count instead of adding to it.
        q->incPlaysAmount();
        q->incPlaysAmount(2);
        EXPECT_EQ(q->getPlaysAmount(), 3);
        q->setPlaysAmount(1);
        EXPECT_EQ(q->getPlaysAmount(), 1);
    }
    day->setOpen(true);
    day->setOpenTime(1767225600);
    EXPECT_EQ(day->day(), 4);
    // The sum of 1 is left over from the loop above. The bonus record has neither "o" nor "t", as
    // that class saves no opening state.
    EXPECT_EQ(day->savedRecord(), (Json{{"id", "4"}, {"o", true}, {"sum", 1}, {"t", 1767225600}}));
    EXPECT_EQ(bonus->savedRecord(), (Json{{"id", "4"}, {"sum", 1}}));
}

TEST(LevelObjects, SavedRecordsKeepKnownFieldsOfTheRightTypeAndDropTheRest) {
    const LevelRecordRef none{};
    auto day = QuestionDay::createNewObject(
        "2", Json{{"id", "2"}, {"o", true}, {"sum", 4}, {"t", 1767225600}, {"extra", 1}, {"z", "junk"}},
        none);
    EXPECT_EQ(day->savedRecord(), (Json{{"id", "2"}, {"o", true}, {"sum", 4}, {"t", 1767225600}}));

    // Each field falls back alone: a text is no flag, a negative count becomes 0 and a text is no
    // time. The record has no id, so the saved one comes from the first argument.
    auto wrongTypes =
        QuestionDay::createNewObject("2", Json{{"o", "yes"}, {"sum", -3}, {"t", "later"}}, none);
    EXPECT_EQ(wrongTypes->savedRecord(), (Json{{"id", "2"}, {"o", false}, {"sum", 0}, {"t", 0}}));

    // 2.0 is a whole number and is accepted as the count 2, whereas "o" is dropped because a bonus
    // picture does not save it.
    auto bonus = QuestionBonus::createNewObject("9", Json{{"sum", 2.0}, {"o", true}}, none);
    EXPECT_EQ(bonus->savedRecord(), (Json{{"id", "9"}, {"sum", 2}}));
}

TEST(LevelObjects, ZonesReadTheLevelRecordWithTheDefaultRadius) {
    utils::clearPrintedLines();
    auto data = shared(Json{{"questions",
                             {{"3",
                               {{"z",
                                 {{{"x", -10}, {"y", 20}},
                                  {{"x", 5.5}, {"y", -7}, {"r", 66}},
                                  {{"x", "left"}, {"y", 0}},
                                  {{"x", 1}, {"y", 2}, {"r", -4}}}}}}}}});
    // The pointer leads into the value owned by data, so both travel together in LevelRecordRef.
    // The value is const, so operator[] cannot add a key: "questions" and "3" have to exist
    // already.
    const Json* rec = &(*data)["questions"]["3"];
    auto q = Question::createNewObject("3", {}, LevelRecordRef{.data = data, .record = rec});
    // Compares addresses: the picture must refer to the level record itself, not to an equal copy.
    EXPECT_EQ(q->baseObject(), rec);
    const auto zones = q->questionZones();
    ASSERT_EQ(zones.size(), 3u);
    EXPECT_EQ(zones[0].id, 1);
    EXPECT_EQ(zones[0].r, 50);
    EXPECT_EQ(zones[1].x, 5.5);
    EXPECT_EQ(zones[1].r, 66);
    EXPECT_EQ(zones[2].id, 4); // the broken third zone keeps the fourth one's id
    EXPECT_EQ(zones[2].r, 50); // a radius that is not positive counts as absent
    EXPECT_TRUE(std::find(utils::printedLines().begin(), utils::printedLines().end(), "error zone 3:3") !=
                utils::printedLines().end());

    utils::clearPrintedLines();
    EXPECT_EQ(q->questionZones().size(), 3u); // read once: the broken zone is reported once
    EXPECT_TRUE(utils::printedLines().empty());

    // With neither data nor record the zone list is simply empty.
    EXPECT_TRUE(Question::createNewObject("4", {}, {}).get()->questionZones().empty());
}

TEST(LevelObjects, BonusGroupAndDayDateComeFromTheirRecords) {
    // The group has to be a decimal id like a picture's own, so "3" is returned and "../3" counts
    // as no group.
    auto data = shared(Json{{"questionsbonus", {{"13", {{"g", "3"}}}, {"14", {{"g", "../3"}}}}}});
    auto b13 = QuestionBonus::createNewObject(
        "13", {}, LevelRecordRef{.data = data, .record = &(*data)["questionsbonus"]["13"]});
    auto b14 = QuestionBonus::createNewObject(
        "14", {}, LevelRecordRef{.data = data, .record = &(*data)["questionsbonus"]["14"]});
    EXPECT_EQ(b13->questionGroup(), "3");
    EXPECT_FALSE(b14->questionGroup());

    engine::VirtualClock clock;
    engine::TimerScheduler scheduler;
    // The clock and scheduler are locals, so the binding must be released before this test
    // returns.
    times::bind(clock, scheduler);
    // A round trip: osTime turns the calendar fields into the saved "t", and openDate must turn
    // that number back into the same year, month, day and hour.
    auto day = QuestionDay::createNewObject(
        "1", Json{{"t", times::osTime({.year = 2026, .month = 3, .day = 14, .hour = 9})}}, {});
    const auto date = day->openDate();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 14);
    EXPECT_EQ(date.hour, 9);
    times::unbind();
}
