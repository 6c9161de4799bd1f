/*
 * Runs the three picture managers and ObjectManager against generated level data and a fresh
 * documents folder. Started brings the managers up in the needed order: each gets the level data
 * through loadBaseData and then merges the saved state in startGame, all on one shared record that
 * they keep filled and that the tests read back. The later tests drive ObjectManager through real
 * files, covering the choice between cloud and file, checks of the level data, saving, reloading
 * and damaged input. ModelTest clears the printed lines and sets up the folder before each test,
 * so no state passes from one to the next.
 */
#include "business_support.h"

#include "BusinessLayer/Managers/ObjectManager.h"
#include "BusinessLayer/Managers/QuestionDayManager.h"
#include "BusinessLayer/Managers/QuestionManager.h"
#include "BusinessLayer/Managers/QuestionOnlineManager.h"

#include "engine/files.h"

using namespace modeltest;

namespace {

// Keeps the order of the list, so comparing the result checks both which pictures are there and
// where they stand.
std::vector<std::string> ids(const QuestionManagerBase::QuestionList& list) {
    std::vector<std::string> out;
    for (const auto& q : list)
        out.push_back(q->id());
    return out;
}

// The three managers after a normal start, with the record they share. Members are built in the
// order declared, so main has to stand before online, which is constructed from it. The record is
// a member so that it lives as long as the managers that were started on it.
struct Started {
    QuestionManager main;
    QuestionDayManager days;
    QuestionOnlineManager online{main};
    Json record;

    explicit Started(const Json& data, Json saved = Json::object()) : record(std::move(saved)) {
        auto level = shared(data);
        // The main manager goes first because the duel list also contains its pictures.
        for (QuestionManagerBase* m :
             {static_cast<QuestionManagerBase*>(&main), static_cast<QuestionManagerBase*>(&days),
              static_cast<QuestionManagerBase*>(&online)}) {
            // The pictures have to exist before startGame can match saved records to them by id.
            m->loadBaseData(level);
            m->startGame(record);
        }
    }
};

} // namespace

using Managers = ModelTest;

TEST_F(Managers, MainIndexWrapsToTheFirstPictureAfterTheLast) {
    // 121 is one past the last of 120 pictures, the same index that completing the last picture
    // leaves behind.
    Started s(makeLevelData(120), Json{{"questionManager", {{"quiestionIndex", 121}}}});
    EXPECT_EQ(s.main.getQuiestionIndex(), 121); // the saved index stays until a picture is asked for
    auto q = s.main.generateQuestion();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->id(), "1");
    // Asking for a picture also stores the wrapped index, so the index is 1 again and no longer
    // 121.
    EXPECT_EQ(s.main.getQuiestionIndex(), 1);

    s.main.setQuestionIndex(120);
    EXPECT_EQ(s.main.generateQuestion()->id(), "120");
    // q is still picture 1 here, yet the index goes from 120 to 121: completion steps on from the
    // current index, not from the position of the picture passed in, which would have given 2.
    s.main.setQuestionCompleted(*q);
    EXPECT_EQ(s.main.getQuiestionIndex(), 121);
    EXPECT_EQ(s.main.generateQuestion()->id(), "1");

    s.main.setQuestionIndex(0); // below the list wraps the same way
    EXPECT_EQ(s.main.generateQuestion()->id(), "1");
}

TEST_F(Managers, QuestionIndexByGroupCountsSetsOfSix) {
    Started s(makeLevelData(20, 3, {{"101", 1}}));
    // The slot is (index - 1) % 6 + 1: index 7 gives 6 % 6 + 1 = 1 and index 12 gives 11 % 6 + 1 =
    // 6. The daily manager has no sets and returns an empty value.
    const std::pair<int, int> cases[] = {{1, 1}, {5, 5}, {6, 6}, {7, 1}, {11, 5}, {12, 6}, {13, 1}, {18, 6}};
    for (const auto& [index, slot] : cases) {
        s.main.setQuestionIndex(index);
        s.online.setQuestionIndex(index);
        s.days.setQuestionIndex(index);
        EXPECT_EQ(s.main.questionIndexByGroup(), slot) << index;
        EXPECT_EQ(s.online.questionIndexByGroup(), slot) << index;
        EXPECT_FALSE(s.days.questionIndexByGroup()) << index;
    }
}

TEST_F(Managers, QuestionsByIndexesAreANewListOfTheExistingPositions) {
    Started s(makeLevelData(14));
    // Both ends are included, so 7 to 12 gives six pictures.
    EXPECT_EQ(ids(s.main.getQuiestionsByIndexes(7, 12)),
              (std::vector<std::string>{"7", "8", "9", "10", "11", "12"}));
    // Positions outside the list are left out: 12 to 20 of 14 pictures gives three, and -1 to 1
    // gives just the first. A start above the end gives an empty list.
    EXPECT_EQ(ids(s.main.getQuiestionsByIndexes(12, 20)), (std::vector<std::string>{"12", "13", "14"}));
    EXPECT_EQ(ids(s.main.getQuiestionsByIndexes(-1, 1)), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(s.main.getQuiestionsByIndexes(5, 4).empty());
}

TEST_F(Managers, MergeMatchesSavedRecordsByIdFromAListOrAnObject) {
    const Json data = makeLevelData(2, 3);
    // Picture 3 comes before picture 1 here, so matching by place in the list would give the wrong
    // picture its state. Picture 2 has no entry and must get the defaults.
    const Json asList = {{"questionDayManager",
                          {{"quiestionIndex", 2},
                           {"objects",
                            {{{"id", "3"}, {"o", true}, {"sum", 2}, {"t", 1767225600}},
                             {{"id", "1"}, {"o", true}},
                             {{"id", "77"}, {"o", true}}}}}}}; // 77 is no longer in the level data
    // A record's own id outranks its key: the one under "a" still belongs to picture 3.
    const Json asObject = {{"questionDayManager",
                            {{"quiestionIndex", 2},
                             {"objects",
                              {{"a", {{"id", "3"}, {"o", true}, {"sum", 2}, {"t", 1767225600}}},
                               {"1", {{"o", true}}}, // no own id: the key names it
                               {"77", {{"o", true}}}}}}}};
    // Both forms must lead to the same pictures and to the same list written back.
    for (const Json& saved : {asList, asObject}) {
        Started s(data, saved);
        EXPECT_EQ(s.days.getQuiestionIndex(), 2);
        const auto days = s.days.getQuestions();
        ASSERT_EQ(days.size(), 3u);
        EXPECT_EQ(days[0]->savedRecord(), (Json{{"id", "1"}, {"o", true}, {"sum", 0}, {"t", 0}}));
        EXPECT_EQ(days[1]->savedRecord(), (Json{{"id", "2"}, {"o", false}, {"sum", 0}, {"t", 0}}));
        EXPECT_EQ(days[2]->savedRecord(), (Json{{"id", "3"}, {"o", true}, {"sum", 2}, {"t", 1767225600}}));
        // The live sub-record is written back as a list in position order, without the dropped id.
        const Json& objects = s.record["questionDayManager"]["objects"];
        ASSERT_TRUE(objects.is_array());
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(objects[2]["id"], "3");
    }
}

TEST_F(Managers, MergeFillsDefaultsSkipsBadKeysAndRunsOnce) {
    Json data = makeLevelData(3);
    // The extra key must go in before Started runs, as that is when the level data is read. It is
    // reported and skipped, so the count stays 3.
    data["questions"]["seven"] = Json{{"z", Json::array()}};
    Started s(data);
    EXPECT_TRUE(printed("error index seven"));
    EXPECT_EQ(s.main.count(), 3u);
    EXPECT_EQ(s.main.getQuiestionIndex(), 1);
    // The default index is already in the live record after the start, without any save.
    EXPECT_EQ(s.record["questionManager"]["quiestionIndex"], 1);
    EXPECT_EQ(s.record["questionManager"]["objects"], (Json{{{"id", "1"}}, {{"id", "2"}}, {{"id", "3"}}}));
    EXPECT_EQ(s.record["questionOnlineManager"], (Json{{"quiestionIndex", 1}})); // the duel list is not saved

    s.main.setQuestionIndex(3);
    s.main.startGame(s.record); // a second start changes nothing
    EXPECT_EQ(s.main.getQuiestionIndex(), 3);
}

TEST_F(Managers, BrokenSavedFieldsFallBackWithoutLosingTheRest) {
    const auto saved = filesData::decodeJson(
        engine::files::readFile(fixture("malformed/gameobjects_bad_ids.json").string()));
    // Stops the test if the fixture did not decode, since the next line dereferences the result.
    ASSERT_TRUE(saved);
    Started s(makeLevelData(2, 3), *saved);
    // An unusable index becomes 1 for that manager alone; the saved pictures beside it still load,
    // such as the two plays of day 1.
    EXPECT_EQ(s.main.getQuiestionIndex(), 1);   // -4
    EXPECT_EQ(s.days.getQuiestionIndex(), 1);   // "three"
    EXPECT_EQ(s.online.getQuiestionIndex(), 1); // 2.5
    EXPECT_EQ(ids(s.main.questions()), (std::vector<std::string>{"1", "2"}));
    const auto days = s.days.getQuestions();
    EXPECT_TRUE(days[0]->isOpen()); // object form, keyed "1"
    EXPECT_EQ(days[0]->getPlaysAmount(), 2);
    EXPECT_FALSE(days[1]->isOpen()); // "yes" is not a flag
    EXPECT_EQ(days[1]->getPlaysAmount(), 0);
    EXPECT_FALSE(days[2]->isOpen()); // "1e3" names no picture
    // Parts of the record that belong to none of the managers stay as they were, so starting a
    // game does not lose them.
    EXPECT_EQ(s.record["someoneElsesManager"], (Json{{"kept", true}}));
}

TEST_F(Managers, DailyPicturesCountPlaysAndKeepTheirIndex) {
    Started s(makeLevelData(1, 10));
    auto* day4 = s.days.day(4);
    ASSERT_TRUE(day4);
    EXPECT_FALSE(day4->isOpen());
    EXPECT_EQ(day4->getPlaysAmount(), 0);
    EXPECT_EQ(day4->openTime(), 0);
    EXPECT_FALSE(s.days.isQuestionRepeated(*day4));

    s.days.setQuestionIndex(4);
    auto q = s.days.generateQuestion();
    // The same object as day4, not a copy, so what is done through one pointer shows through the
    // other.
    EXPECT_EQ(q.get(), day4);
    // Completion makes the daily picture count as repeated but leaves the index at 4; the main
    // manager would move on to 5.
    s.days.setQuestionCompleted(*q);
    EXPECT_TRUE(s.days.isQuestionRepeated(*day4));
    EXPECT_EQ(s.days.getQuiestionIndex(), 4);

    // The present is the first picture that is still closed: day 1 at the start, day 10 once 1 to
    // 9 are open, and none when all ten are.
    EXPECT_EQ(s.days.getQuestionForDailyPresent()->day(), 1);
    for (int d = 1; d <= 9; ++d)
        s.days.day(d)->setOpen(true);
    EXPECT_EQ(s.days.getQuestionForDailyPresent()->day(), 10);
    s.days.day(10)->setOpen(true);
    EXPECT_FALSE(s.days.getQuestionForDailyPresent());
}

TEST_F(Managers, DuelListIsTheDuelPicturesThenTheMainPicturesLastFirst) {
    struct Case {
        int mains;
        std::vector<std::pair<std::string, int>> duels;
        std::vector<std::string> expected;
    };
    // The duel part follows `i` upwards from 1, then the main pictures follow from the last to the
    // first. Without duel pictures just the reversed main list is left.
    const Case cases[] = {
        {3, {{"101", 1}, {"102", 2}}, {"101", "102", "3", "2", "1"}},
        {4, {{"102", 2}, {"101", 1}}, {"101", "102", "4", "3", "2", "1"}},
        {2, {{"101", 1}, {"103", 3}}, {"101", "2", "1"}}, // a gap in `i` ends the duel part
        {2, {}, {"2", "1"}},
    };
    for (const auto& c : cases) {
        Started s(makeLevelData(c.mains, 0, c.duels));
        EXPECT_EQ(ids(s.online.questions()), c.expected) << c.mains;
        // The main pictures in the duel list are the main manager's own objects.
        EXPECT_EQ(s.online.questions().back().get(), s.main.questions().front().get());
    }
}

TEST_F(Managers, DuelHandsOutAPictureAndMovesOnAtOnce) {
    // The duel list is 101, 102, 3, 2, 1, so the sixth draw wraps round to 101 and leaves the
    // index at 2.
    Started s(makeLevelData(3, 0, {{"101", 1}, {"102", 2}}));
    std::vector<std::string> played;
    for (int i = 0; i < 6; ++i) {
        auto q = s.online.generateQuestion();
        played.push_back(q->id());
        // generateQuestion has already stepped the index. If completion stepped it as well, the
        // draws would use positions 1, 3 and 5 and give 101, 3, 1.
        s.online.setQuestionCompleted(*q); // no effect on the duel or on the main picture
    }
    EXPECT_EQ(played, (std::vector<std::string>{"101", "102", "3", "2", "1", "101"}));
    EXPECT_EQ(s.online.getQuiestionIndex(), 2);
    // Pictures 3, 2 and 1 belong to the main manager, but playing them in a duel must not move its
    // index.
    EXPECT_EQ(s.main.getQuiestionIndex(), 1);
    EXPECT_FALSE(s.online.isQuestionRepeated(*s.online.questions()[0]));
}

TEST_F(Managers, EmptyListsHandOutNothing) {
    // With no pictures there is no first one to wrap to, so each manager returns null and the duel
    // index stays 1.
    Started s(makeLevelData(0, 0));
    EXPECT_FALSE(s.main.generateQuestion());
    EXPECT_FALSE(s.days.generateQuestion());
    EXPECT_FALSE(s.online.generateQuestion());
    EXPECT_EQ(s.online.getQuiestionIndex(), 1);
}

// ---- ObjectManager ----------------------------------------------------------------------------

TEST_F(Managers, SavedGameRecordComesFromTheCloudElseTheFileElseEmpty) {
    // The file holds 4 and the cloud 9, so the index alone tells which source was used. The cloud
    // value is keyed by file name.
    writeDoc("gameobjects.json", R"({"questionManager": {"quiestionIndex": 4}})");
    const Json cloud = {{"gameobjects.json", {{"questionManager", {{"quiestionIndex", 9}}}}}};
    {
        ObjectManager om;
        EXPECT_EQ(om.loadGameObjects({.serverObjects = &cloud})["questionManager"]["quiestionIndex"], 9);
    }
    {
        ObjectManager om;
        // A cloud value without an entry for the game record counts as no cloud record, so the 4
        // from the file is used.
        const Json noGameRecord = {{"economyobjects.json", Json::array()}};
        EXPECT_EQ(om.loadGameObjects({.serverObjects = &noGameRecord})["questionManager"]["quiestionIndex"],
                  4);
        // Kept: a second load returns the same record without reading the file again.
        writeDoc("gameobjects.json", R"({"questionManager": {"quiestionIndex": 5}})");
        // Compares addresses. Both the cloud's 9 and the file's new 5 are on offer here, and
        // neither may replace the record already held.
        EXPECT_EQ(&om.loadGameObjects({.serverObjects = &cloud}), om.gameObjects());
        EXPECT_EQ((*om.gameObjects())["questionManager"]["quiestionIndex"], 4);
    }
    for (const char* broken : {"gameobjects_open_brace.json", "gameobjects_cut.json"}) {
        copyToDocs(fixture(std::string("malformed/") + broken), "gameobjects.json");
        // A new manager for each file, because one that has loaded keeps its first record.
        ObjectManager om;
        EXPECT_EQ(om.loadGameObjects(), Json::object()) << broken;
    }
    ObjectManager unsaved;
    // Without a loaded record there is nothing to save, so the result is empty. The folder still
    // holds the last file copied by the loop, gameobjects_cut.json, and it must be unchanged.
    EXPECT_FALSE(unsaved.saveGameObjects());
    // Nothing is written over the broken file before it is loaded.
    EXPECT_EQ(readDoc("gameobjects.json"),
              engine::files::readFile(fixture("malformed/gameobjects_cut.json").string()));
}

TEST_F(Managers, LevelDataMustHoldEveryRequiredPart) {
    ObjectManager om;
    const auto fixtureData = om.loadDataObjects();
    ASSERT_FALSE(fixtureData.error) << *fixtureData.error;
    EXPECT_EQ((*fixtureData.data)["questions"].size(), 8u);
    // The manager keeps the very value it returned, compared by shared pointer and not by content.
    EXPECT_EQ(om.dataObjects(), fixtureData.data);

    const auto noDuels = filesData::decodeJson(
        engine::files::readFile(fixture("malformed/dataobjects_no_duels.json").string()));
    ASSERT_TRUE(noDuels);
    const auto missing = om.setDataObjects(*noDuels);
    ASSERT_TRUE(missing.error);
    EXPECT_NE(missing.error->find("questionsonline"), std::string::npos);
    // A refused value also clears the good one loaded before, so callers do not go on with stale
    // level data after an error.
    EXPECT_FALSE(om.dataObjects());

    EXPECT_TRUE(om.setDataObjects(Json{{"questions", Json::array()}}).error);
    // From here on the resource root is the documents folder, so the level data file cannot be
    // found and the error says so.
    useResources(docs); // no GameResources here
    EXPECT_NE(om.loadDataObjects().error->find("missing"), std::string::npos);
}

TEST_F(Managers, SavingWritesEveryOwnersLiveStateAndSurvivesAnInterruptedWrite) {
    const LevelData level = shared(makeLevelData(8, 3, {{"101", 1}}));
    {
        ObjectManager om;
        QuestionManager main;
        QuestionDayManager days;
        // Owners are registered by address, and the save below must contain what they hold at that
        // moment: index 7, and day 2 open with one play.
        om.addSavedRecordOwner(&main);
        om.addSavedRecordOwner(&days);
        // A reference into om, so om has to stay alive while the managers work on this record.
        Json& record = om.loadGameObjects();
        main.loadBaseData(level);
        days.loadBaseData(level);
        main.startGame(record);
        days.startGame(record);
        main.setQuestionIndex(7);
        days.day(2)->setOpen(true);
        days.day(2)->incPlaysAmount();
        const auto saved = om.saveGameObjects();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->fileName, "gameobjects.json");
        // The value returned to the caller must be the same as what was written to disk.
        EXPECT_EQ(saved->contents, readDocJson("gameobjects.json"));

        main.setQuestionIndex(8);
        // Makes the next write fail after the new data is written but before it replaces the old
        // file. The 8 therefore never reaches gameobjects.json, which still holds the complete
        // record with 7.
        engine::files::testing::failNextWriteBeforeRename();
        om.saveGameObjects();
        EXPECT_EQ((*readDocJson("gameobjects.json"))["questionManager"]["quiestionIndex"],
                  7); // the old file, whole
    }
    // New objects take the place of the next run of the game, so what they show can have come from
    // the file alone.
    ObjectManager om;
    QuestionManager main;
    QuestionDayManager days;
    Json& record = om.loadGameObjects();
    main.loadBaseData(level);
    days.loadBaseData(level);
    main.startGame(record);
    days.startGame(record);
    EXPECT_EQ(main.getQuiestionIndex(), 7);
    EXPECT_TRUE(days.day(2)->isOpen());
    EXPECT_EQ(days.day(2)->getPlaysAmount(), 1);
    EXPECT_FALSE(days.day(1)->isOpen());
}

TEST_F(Managers, HostileSavedRecordsStartFromDefaultsWithoutCrashing) {
    // Each case is a valid JSON value whose types or ranges are wrong. 1e300 does not fit an
    // integer, and 2147483648.0 is one more than the largest 32-bit signed int, so an unchecked
    // cast would go wrong on both.
    const Json cases[] = {
        Json::array(),
        Json{{"questionManager", "text"}, {"questionDayManager", 5}, {"questionOnlineManager", nullptr}},
        Json{{"questionManager", {{"objects", 5}, {"quiestionIndex", 1e300}}}},
        Json{{"questionManager",
              {{"objects", {nullptr, 1, "x", Json::array(), {{"id", nullptr}}}}, {"quiestionIndex", true}}}},
        Json{{"questionDayManager",
              {{"objects", {{{"id", "1"}, {"o", nullptr}, {"sum", 1e300}, {"t", -5}}}},
               {"quiestionIndex", 2147483648.0}}}},
        Json{{"questionDayManager",
              {{"objects", {{"1", "not a record"}, {"2", {{"id", "2"}, {"sum", -1e300}}}}}}}},
    };
    for (const Json& saved : cases) {
        Started s(makeLevelData(3, 2, {{"101", 1}}), saved);
        EXPECT_EQ(s.main.getQuiestionIndex(), 1) << saved.dump();
        EXPECT_EQ(s.days.getQuiestionIndex(), 1) << saved.dump();
        EXPECT_EQ(s.main.count(), 3u);
        // One duel picture and three main ones make four, whatever the saved record holds.
        EXPECT_EQ(s.online.count(), 4u);
        for (const auto& day : s.days.getQuestions()) {
            EXPECT_FALSE(day->isOpen()) << saved.dump();
            // Just the lower bound is checked, which leaves open what an oversized count such as
            // 1e300 turns into, as long as it is not negative.
            EXPECT_GE(day->getPlaysAmount(), 0) << saved.dump();
            EXPECT_GE(day->openTime(), 0) << saved.dump();
        }
        // Even the case that starts as an array has to end as an object, as the managers store
        // their parts under keys.
        EXPECT_TRUE(s.record.is_object());
    }
}

TEST_F(Managers, ALocalSaveOfTheWrongShapeIsKeptAsideWithOneLine) {
    // The whole printed line is compared, including the dotted path that names a nested part such
    // as questionManager.objects. Text that is not a JSON object loses everything; one part of the
    // wrong type costs just that part.
    struct Case {
        std::string saved;
        std::string line;  // the one line printed
        bool keepsTheRest; // the record's usable parts still load
    } cases[] = {
        {"",
         "loadData: gameobjects.json is not valid JSON (empty), read as absent; kept as gameobjects.json.bad",
         false},
        {"[1, 2]", "loadData: gameobjects.json is not a JSON object; kept as gameobjects.json.bad", false},
        {R"({"questionDayManager": [], "questionManager": {"quiestionIndex": 5}})",
         "loadData: gameobjects.json has \"questionDayManager\" of the wrong type; kept as "
         "gameobjects.json.bad",
         true},
        {R"({"questionManager": {"quiestionIndex": 5, "objects": "all"}})",
         "loadData: gameobjects.json has \"questionManager.objects\" of the wrong type; kept as "
         "gameobjects.json.bad",
         true},
        {R"({"studyManager": {"completed": "yes"}, "questionManager": {"quiestionIndex": 5}})",
         "loadData: gameobjects.json has \"studyManager.completed\" of the wrong type; kept as "
         "gameobjects.json.bad",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // Clearing the lines and removing the old copy makes sure that what is found afterwards
        // comes from this case.
        utils::clearPrintedLines();
        fs::remove(docs / "gameobjects.json.bad");
        writeDoc("gameobjects.json", c.saved);
        ObjectManager om;
        const Json& record = om.loadGameObjects();
        ASSERT_EQ(utils::printedLines().size(), 1u);
        EXPECT_EQ(utils::printedLines()[0], c.line);
        // The copy must match the original text exactly. For the empty file readDoc gives an empty
        // string, which differs from the empty optional of a missing copy.
        EXPECT_EQ(readDoc("gameobjects.json.bad"), c.saved);
        EXPECT_EQ(record.contains("questionManager"), c.keepsTheRest);
    }
    // A sound record prints nothing and leaves no copy.
    utils::clearPrintedLines();
    fs::remove(docs / "gameobjects.json.bad");
    writeDoc("gameobjects.json", R"({"questionManager": {"quiestionIndex": 5, "objects": []}})");
    ObjectManager om;
    om.loadGameObjects();
    EXPECT_TRUE(utils::printedLines().empty());
    EXPECT_FALSE(readDoc("gameobjects.json.bad"));
}

TEST_F(Managers, EverySaveMovesTheSaveStampOn) {
    ObjectManager om;
    om.loadGameObjects();
    EXPECT_EQ(savedRecords::saveStamp(om.gameObjects()), 0);
    om.saveGameObjects();
    // The first save wrote stamp 1. This one raises the stamp to 2 in the record in memory but
    // leaves the file at 1.
    const auto second = om.saveGameObjects(SaveMode::recordOnly);
    EXPECT_EQ(savedRecords::saveStamp(&second->contents), 2);
    EXPECT_EQ((*readDocJson("gameobjects.json"))["saveStamp"], 1) << "a record-only save writes nothing";
    ObjectManager again;
    // The temporary result lives until the end of the full statement, so its address is valid
    // during the call. The stamp is 1 because the 2 was never written.
    EXPECT_EQ(savedRecords::saveStamp(&*again.localGameObjects()), 1);
    EXPECT_EQ(savedRecords::saveStamp(&again.loadGameObjects()), 1);
    // The new manager goes on from the stamp in the file, so its first save gives 2.
    EXPECT_EQ(again.saveGameObjects()->contents["saveStamp"], 2);
}
