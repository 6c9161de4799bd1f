#include "Utils/files.h"

#include "engine/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / ("files-" + std::string(::testing::UnitTest::GetInstance()
                                                                               ->current_test_info()
                                                                               ->name()));
        fs::remove_all(root);
        fs::create_directories(root / "docs");
        fs::create_directories(root / "res" / "GameResources");
        filesPath::setRoots({.resources = (root / "res").string(), .documents = (root / "docs").string()});
    }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    fs::path root;
};

} // namespace

TEST_F(FilesTest, SavedDataLoadsBackEqual) {
    const Json record = {{"questions", {{{"id", 1}, {"completed", true}}}}, {"name", "Zoë"}};
    ASSERT_TRUE(filesData::saveData({.fileName = "gameobjects.json", .fileData = record}));
    EXPECT_EQ(filesData::loadData({.fileName = "gameobjects.json"}), record);
}

TEST_F(FilesTest, MissingEmptyAndMalformedFilesReadAsNothing) {
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    write(root / "docs" / "gameobjects.json", "{\"questions\": [{\"id\": 7");
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    // The next save replaces the broken file; its bytes stay beside it for recovery.
    ASSERT_TRUE(filesData::saveData({.fileName = "gameobjects.json", .fileData = Json::object()}));
    EXPECT_EQ(engine::files::readFile((root / "docs" / "gameobjects.json.bad").string()),
              "{\"questions\": [{\"id\": 7");
    write(root / "docs" / "gameobjects.json", "");
    EXPECT_FALSE(filesData::loadData({.fileName = "gameobjects.json"}));
    EXPECT_FALSE(filesData::decodeJson(std::nullopt));
    EXPECT_FALSE(filesData::encodeJson(std::nullopt));
}

TEST_F(FilesTest, BundleReadsOnlyTheShippedResources) {
    write(root / "docs" / "dataobjects.json", R"({"from":"documents"})");
    EXPECT_FALSE(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}));
    write(root / "res" / "GameResources" / "dataobjects.json", R"({"from":"bundle"})");
    EXPECT_EQ(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}), (Json{{"from", "bundle"}}));
    // The GameResources folder itself is accepted as the resources root too.
    filesPath::setRoots({.resources = (root / "res" / "GameResources").string(), .documents = (root / "docs").string()});
    EXPECT_TRUE(filesData::loadData({.fileName = "dataobjects.json", .bundle = true}));
    EXPECT_TRUE(filesFile::fileExists({.fileName = "GameResources/dataobjects.json", .path = filesFile::Area::resources}));
}

TEST_F(FilesTest, NamesThatLeaveTheirAreaAreRefused) {
    write(root / "secret.json", R"({"x":1})");
    for (const char* name : {"../secret.json", "/etc/passwd", "sub/../../secret.json", "", "a/b.json"}) {
        EXPECT_FALSE(filesData::loadData({.fileName = name})) << name;
        EXPECT_FALSE(filesFile::fileExists({.fileName = name})) << name;
        EXPECT_FALSE(filesFile::removeFile({.fileName = name})) << name;
    }
    EXPECT_FALSE(filesData::loadData({.fileName = "../../secret.json", .bundle = true}));
    filesData::saveFile({.fileName = "../escape.json", .contents = "x"});
    EXPECT_FALSE(fs::exists(root / "escape.json"));
    EXPECT_TRUE(fs::exists(root / "secret.json"));
}

TEST_F(FilesTest, AnInterruptedWriteKeepsTheLastGoodFileWhole) {
    const Json good = {{"coin", 120}};
    ASSERT_TRUE(filesData::saveData({.fileName = "economyobjects.json", .fileData = good}));
    engine::files::testing::failNextWriteBeforeRename();
    filesData::saveData({.fileName = "economyobjects.json", .fileData = Json{{"coin", 5}, {"loupe", 9}}});
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), good);
    // The next save succeeds and replaces the leftover temporary file.
    ASSERT_TRUE(filesData::saveData({.fileName = "economyobjects.json", .fileData = Json{{"coin", 6}}}));
    EXPECT_EQ(filesData::loadData({.fileName = "economyobjects.json"}), (Json{{"coin", 6}}));
}

TEST_F(FilesTest, RemoveAndExists) {
    EXPECT_FALSE(filesFile::removeFile({.fileName = "iapdata.json"}));
    filesData::saveFile({.fileName = "iapdata.json", .contents = "{}"});
    EXPECT_TRUE(filesFile::fileExists({.fileName = "iapdata.json"}));
    EXPECT_TRUE(filesFile::removeFile({.fileName = "iapdata.json"}));
    EXPECT_FALSE(filesFile::fileExists({.fileName = "iapdata.json"}));
    EXPECT_FALSE(filesData::saveFile({.fileName = "x.json"}));
}
