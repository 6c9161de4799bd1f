/*
 * Exercises the saving and loading of documents against real folders on disk: round trips, broken
 * input, refused names, interrupted writes and grouped saves. The fixture builds an empty folder
 * tree for the running test and points the path layer at it, so names in the calls resolve inside
 * that tree. Tests plant raw files with write(), go through filesData, filesFile and filesPath,
 * then check both the returned value and what is left on disk. The roots and the list of printed
 * lines live outside the fixture, and a write failure has to be armed directly before the save it
 * should hit.
 */
#include "Utils/Utils.h"
#include "Utils/files.h"

#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    // The folder carries the running test's name, so two tests do not share files. It is wiped
    // first because the fixture does not remove it afterwards, and leftovers of an earlier run
    // would break checks that expect a file to be absent.
    void SetUp() override {
        root = fs::path(KESTRELLE_TEST_OUTPUT_DIR) /
               ("files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "docs");
        fs::create_directories(root / "res" / "GameResources");
        filesPath::setRoots({.resources = (root / "res").string(), .documents = (root / "docs").string()});
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // test reads it. The parent folder has to exist already, since an ofstream creates none.
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    fs::path root;
};

} // namespace

TEST_F(FilesTest, SavedDataLoadsBackEqual) {
    // Nesting, mixed value types and a letter outside ASCII all have to survive the round trip.
    const Json record = {{"questions", {{{"id", 1}, {"completed", true}}}}, {"name", "Zoë"}};
    ASSERT_TRUE(filesData::saveData({.fileName = "gameobjects.json", .fileData = record}));
    EXPECT_EQ(filesData::loadData({.fileName = "gameobjects.json"}), record);
}

TEST_F(FilesTest, MissingEmptyAndMalformedFilesReadAsNothing) {
    // SetUp leaves the documents folder empty, so this load meets no file at all, while the next
    // one meets JSON cut off in the middle. Both give an empty result, not an exception or a
    // partial value.
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    write(root / "docs" / "gameobjects.json", "{\"questions\": [{\"id\": 7");
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    // The next save replaces the broken file; its bytes stay beside it for recovery.
    ASSERT_TRUE(filesData::saveData({.fileName = "gameobjects.json", .fileData = Json::object()}));
    EXPECT_EQ(engine::files::readFile((root / "docs" / "gameobjects.json.bad").string()),
              "{\"questions\": [{\"id\": 7");
    // An empty file reads as absent too, and is kept aside with its line as well.
    write(root / "docs" / "gameobjects.json", "");
    // Drops the copy kept from the truncated file, so that finding one below proves the empty file
    // was set aside itself.
    fs::remove(root / "docs" / "gameobjects.json.bad");
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    EXPECT_TRUE(fs::exists(root / "docs" / "gameobjects.json.bad"));
    EXPECT_EQ(
        utils::printedLines().back(),
        "loadData: gameobjects.json is not valid JSON (empty), read as absent; kept as gameobjects.json.bad");
    // An absent input passes through both converters as absent.
    EXPECT_FALSE(filesData::decodeJson(std::nullopt));
    EXPECT_FALSE(filesData::encodeJson(std::nullopt));
}

TEST_F(FilesTest, BundleReadsOnlyTheShippedResources) {
    write(root / "docs" / "dataobjects.json", R"({"from":"documents"})");
    // Only the documents folder holds this name so far, so the failed read shows that a bundle
    // load does not fall back to it. Later the "from" value tells which copy was read.
    EXPECT_FALSE(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}));
    write(root / "res" / "GameResources" / "dataobjects.json", R"({"from":"bundle"})");
    EXPECT_EQ(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}),
              (Json{{"from", "bundle"}}));
    // The GameResources folder itself is accepted as the resources root too.
    filesPath::setRoots(
        {.resources = (root / "res" / "GameResources").string(), .documents = (root / "docs").string()});
    EXPECT_TRUE(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}));
    // The GameResources/ prefix still has to resolve although the root is now that folder itself.
    // Simply joined, the two would give GameResources/GameResources, which does not exist.
    EXPECT_TRUE(filesFile::fileExists(
        {.fileName = "GameResources/dataobjects.json", .path = filesFile::Area::resources}));
}

TEST_F(FilesTest, NamesThatLeaveTheirAreaAreRefused) {
    write(root / "secret.json", R"({"x":1})");
    // Reduced, sub/../../secret.json is ../secret.json, and that file really exists one level
    // above the documents. A climb that got through would therefore show as a successful call, not
    // as a missing file.
    for (const char* name : {"../secret.json", "/etc/passwd", "sub/../../secret.json", "", "a/b.json"}) {
        EXPECT_FALSE(filesData::loadData({.fileName = name})) << name;
        EXPECT_FALSE(filesFile::fileExists({.fileName = name})) << name;
        EXPECT_FALSE(filesFile::removeFile({.fileName = name})) << name;
    }
    // Two levels up from res/GameResources is the test's root, so this aims at the same existing
    // secret.json.
    EXPECT_FALSE(filesData::loadData({.fileName = "../../secret.json", .bundle = true}));
    filesData::saveFile({.fileName = "../escape.json", .contents = "x"});
    EXPECT_FALSE(fs::exists(root / "escape.json"));
    EXPECT_TRUE(fs::exists(root / "secret.json"));
}

TEST_F(FilesTest, AnInterruptedWriteKeepsTheLastGoodFileWhole) {
    const Json good = {{"coin", 120}};
    ASSERT_TRUE(filesData::saveData({.fileName = "economyobjects.json", .fileData = good}));
    // The failure applies to one write only. The save after it is cut off, so the load must still
    // give coin 120, with no trace of coin 5 or loupe 9.
    engine::files::testing::failNextWriteBeforeRename();
    filesData::saveData({.fileName = "economyobjects.json", .fileData = Json{{"coin", 5}, {"loupe", 9}}});
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), good);
    // The next save succeeds and replaces the leftover temporary file.
    ASSERT_TRUE(filesData::saveData({.fileName = "economyobjects.json", .fileData = Json{{"coin", 6}}}));
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), (Json{{"coin", 6}}));
}

TEST_F(FilesTest, RemoveAndExists) {
    // The result tells whether there was a file to remove: false here, true once one has been
    // saved.
    EXPECT_FALSE(filesFile::removeFile({.fileName = "iapdata.json"}));
    filesData::saveFile({.fileName = "iapdata.json", .contents = "{}"});
    EXPECT_TRUE(filesFile::fileExists({.fileName = "iapdata.json"}));
    EXPECT_TRUE(filesFile::removeFile({.fileName = "iapdata.json"}));
    EXPECT_FALSE(filesFile::fileExists({.fileName = "iapdata.json"}));
    // Leaving out the contents makes the save report failure.
    EXPECT_FALSE(filesData::saveFile({.fileName = "x.json"}));
}

TEST_F(FilesTest, JsonNestedBeyondTheCapReadsAsMalformedWithoutRecursingThroughIt) {
    const auto nested = [](int depth, const std::string& inner) {
        // Wraps the inner text in matching brackets: depth 2 around "1" gives [[1]].
        return std::string(static_cast<size_t>(depth), '[') + inner +
               std::string(static_cast<size_t>(depth), ']');
    };
    // The limit is inclusive: exactly maxJsonDepth levels are accepted and one more is refused.
    EXPECT_TRUE(filesData::decodeJson(nested(filesData::maxJsonDepth, "1")));
    EXPECT_FALSE(filesData::decodeJson(nested(filesData::maxJsonDepth + 1, "1")));
    // Brackets inside strings do not count; escaped quotes do not end a string.
    EXPECT_TRUE(filesData::decodeJson("[\"" + std::string(5000, '[') + "\\\"{\"]"));
    // Deep enough to overflow the stack of every later copy or save of the value.
    write(root / "docs" / "gameobjects.json", "{\"a\":" + nested(200000, "") + "}");
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    EXPECT_TRUE(fs::exists(root / "docs" / "gameobjects.json.bad"));
    EXPECT_EQ(utils::printedLines().back(),
              "loadData: gameobjects.json is not valid JSON (nested deeper than 128 levels), read as absent; "
              "kept as gameobjects.json.bad");
}

TEST_F(FilesTest, PlainFileNamesAreOnePartWithNothingThatClimbsOrHides) {
    for (const char* good : {"anna", "bonus_title", "Ünal", "e_coin.png"})
        EXPECT_TRUE(filesPath::isPlainFileName(good)) << good;
    for (const char* bad :
         {"", "../secret", "..", ".", ".hidden", "a/b", "/etc/passwd", "a\\b", "line\nbreak"})
        EXPECT_FALSE(filesPath::isPlainFileName(bad)) << bad;
    // Common file systems allow 255 bytes for one name, and this is one more.
    EXPECT_FALSE(filesPath::isPlainFileName(std::string(256, 'a')));
}

TEST_F(FilesTest, FilesSavedTogetherAreAllNewOrAllOldAfterACrash) {
    const auto pair = [](const std::string& game, const std::string& coins) {
        return filesData::saveFilesTogether({{.fileName = "gameobjects.json", .contents = game},
                                             {.fileName = "economyobjects.json", .contents = coins}});
    };
    // Puts a complete old pair on disk, so that the cut-off saves below have a state to fall back
    // to.
    ASSERT_TRUE(pair("{\"g\":1}", "[1]"));
    engine::files::testing::stopNextGroupAfterJournal(false); // a kill before the group was committed
    pair("{\"g\":2}", "[2]");
    // Recovery drops the group that was not committed, so both files still hold 1. After the
    // committed group further down, it finishes the work and both hold 3. A mix of old and new in
    // the two files would be the failure.
    filesData::recoverFilesTogether();
    EXPECT_EQ(filesData::loadData({.fileName = "gameobjects.json"}), (Json{{"g", 1}}));
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), Json::array({1}));

    engine::files::testing::stopNextGroupAfterJournal(true); // a kill once it was committed
    pair("{\"g\":3}", "[3]");
    filesData::recoverFilesTogether();
    EXPECT_EQ(filesData::loadData({.fileName = "gameobjects.json"}), (Json{{"g", 3}}));
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), Json::array({3}));
    EXPECT_EQ(utils::printedLines().back(), "saveFile: completed the save that was cut short");
    // Recovery must also clear away its own working files: an entry with another extension than
    // .json fails the test.
    for (const auto& entry : fs::directory_iterator(root / "docs"))
        EXPECT_TRUE(entry.path().extension() == ".json") << "left behind: " << entry.path();

    EXPECT_FALSE(filesData::saveFilesTogether({{.fileName = "../out.json", .contents = "1"}}));
    EXPECT_FALSE(fs::exists(root / "out.json"));
}
