// The content tool's own generators run twice give the same bytes, and a broken source makes
// its job fail by name while the last good output stays in place.
#include "assets_files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace assets_test;

namespace {

// Runs the built content tool as a separate process and judges it by its exit code, its log and
// the files it leaves behind. One test runs the same jobs into two folders and compares the
// results byte for byte; the other makes good output first, then breaks copied sources and checks
// that each run fails while that output survives. SetUp gives each test an emptied folder named
// after it, so nothing from an earlier run can be mistaken for new output, and skips when the tool
// isn't built.
class AssetTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        if (!fs::exists(tool())) GTEST_SKIP() << "the content tool is not built: " << tool();
        dir = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "content-assets" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
};

TEST_F(AssetTool, GeneratorsAreDeterministic) {
    // One job of each generator, into two fresh folders.
    const char* const jobs[] = {"audio/coinresult",
                                "audio/hintshow",
                                "audio/music_2",
                                "interface/star-on",
                                "interface/header_victory",
                                "emitters/snow",
                                "animation/cursor",
                                "flags/en",
                                "flags/fr",
                                "players/anna",
                                "interface_en.json"};
    for (const char* only : jobs) {
        ASSERT_EQ(runTool(dir / "a", sourceRoot(), only), 0) << only;
        ASSERT_EQ(runTool(dir / "b", sourceRoot(), only), 0) << only;
    }
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "a")) {
        // Paths containing ".assetgen" take no part in the comparison or in the count.
        if (!entry.is_regular_file() || entry.path().string().find(".assetgen") != std::string::npos)
            continue;
        auto rel = fs::relative(entry.path(), dir / "a");
        SCOPED_TRACE(rel.string());
        auto a = readFile(entry.path()), b = readFile(dir / "b" / rel);
        ASSERT_TRUE(b) << "written only once";
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files into the
        // test log.
        EXPECT_TRUE(*a == *b) << "bytes differ between runs";
        ++compared;
    }
    // Keeps the test from passing on an empty or nearly empty folder. The minimum is above the
    // eleven jobs, so some of them must write more than one file.
    EXPECT_GE(compared, 14);
}

TEST_F(AssetTool, BrokenSourcesFailByNameAndKeepTheLastGoodOutput) {
    // A copy of the sources whose emitter and texts we then break.
    fs::path src = dir / "src";
    fs::create_directories(src / "assets");
    // Without the recursive option, copy takes the files directly inside the folder and not those
    // in its subfolders. Working on a copy leaves the real sources untouched when the cases
    // overwrite them.
    fs::copy(sourceRoot() / "assets" / "emitters", src / "assets" / "emitters");
    fs::copy(sourceRoot() / "assets" / "texts", src / "assets" / "texts");
    fs::path out = dir / "out";
    ASSERT_EQ(runTool(out, src, "emitters/snow"), 0);
    ASSERT_EQ(runTool(out, src, "interface_en.json"), 0);
    ASSERT_EQ(runTool(out, src, "interface_de.json"), 0);
    auto goodGerman = readFile(out / "interface_de.json");
    auto goodEmitter = readFile(out / "emitters" / "snow.json");
    auto goodTexts = readFile(out / "interface_en.json");
    // Needed before the table below dereferences goodGerman, and because two empty optionals would
    // compare equal in the final checks.
    ASSERT_TRUE(goodEmitter && goodTexts && goodGerman);

    struct Case {
        const char* file;
        const char* only;
        std::string contents;
        const char* problem; // expected in the tool's output
    };
    const auto withExtraKey = [](const std::string& texts) {
        auto t = nlohmann::json::parse(texts);
        t["lvl"] = "Level";
        return t.dump();
    };
    // Order matters, since a broken source is not restored between cases: the German cases need
    // the English texts intact as their reference, so the English file is broken last.
    const Case cases[] = {
        {"emitters/snow.json", "emitters/snow", "{\"maxParticles\": 10", "snow.json"},    // cut file
        {"emitters/snow.json", "emitters/snow", "{\"maxParticles\": 10}", "missing key"}, // incomplete
        // A language must have every key of English, and only those.
        {"texts/interface_de.json", "interface_de.json", "{\"level\": \"Level\"}", "no entry"},
        {"texts/interface_de.json", "interface_de.json", withExtraKey(*goodGerman),
         "not in interface_en.json"},
        {"texts/interface_en.json", "interface_en.json", "{\"level\": 3}", "interface_en.json"},
        {"texts/interface_en.json", "interface_en.json", "[1, 2", "interface_en.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " <- " + c.contents);
        {
            // The inner scope closes the stream, so the contents are fully written before the tool
            // reads them.
            std::ofstream f(src / "assets" / c.file, std::ios::binary | std::ios::trunc);
            f << c.contents;
        }
        fs::path log = dir / "log.txt";
        // A tool killed by a signal also gives a nonzero result here, so the log must name the
        // expected problem as well.
        EXPECT_NE(runTool(out, src, c.only, log), 0);
        EXPECT_NE(readFile(log).value_or("").find(c.problem), std::string::npos)
            << readFile(log).value_or("");
    }
    // Checked once after all the failed runs; a deleted output would read as an empty optional and
    // fail too.
    EXPECT_EQ(readFile(out / "emitters" / "snow.json"), goodEmitter);
    EXPECT_EQ(readFile(out / "interface_en.json"), goodTexts);
    EXPECT_EQ(readFile(out / "interface_de.json"), goodGerman);
}

} // namespace
