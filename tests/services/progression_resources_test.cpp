// The files the progression rules name exist in the generated resources: every bot's flag and
// photo, the flag of every listed country and of the fallback, every sound and music file, and the
// texts the tutorial and the daily reminder show. Skipped before the content tool has run.
#include "progression_support.h"

#include "BusinessLayer/Managers/PlayersManager.h"
#include "GameModel/Locales.h"
#include "GameModel/ServiceConfigs.h"

namespace fs = std::filesystem;

namespace {

class GeneratedResources : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(KESTRELLE_RESOURCES_DIR);
        if (!fs::exists(root / "dataobjects.json")) GTEST_SKIP() << "no generated resources at " << root;
        // The roots name the folder that holds "GameResources/".
        filesPath::setRoots(
            {.resources = root.parent_path().string(), .documents = KESTRELLE_TEST_OUTPUT_DIR});
    }
    bool exists(const std::string& resourcePath) const {
        const auto p = filesPath::resourcePath(resourcePath);
        return p && fs::is_regular_file(*p);
    }
    fs::path root;
};

TEST_F(GeneratedResources, PlayersFlagsAndPhotosExist) {
    const auto data = filesData::loadData({.fileName = "dataobjects.json", .bundle = true});
    ASSERT_TRUE(data);
    PlayersManager players;
    players.loadBaseData(std::make_shared<const Json>(*data));
    ASSERT_GT(players.botCount(), 0u);
    for (size_t i = 1; i <= players.botCount(); ++i) {
        PlayerEnemy bot(static_cast<int>(i),
                        std::make_shared<PlayersContext>(PlayersContext{
                            .data = std::make_shared<const Json>(*data), .players = &data->at("players")}));
        EXPECT_TRUE(exists(bot.flagPath())) << bot.name() << " " << bot.flagPath();
        EXPECT_TRUE(exists(bot.photoPath())) << bot.name() << " " << bot.photoPath();
    }
    for (const auto& code : serviceConfigs.locales().country.countries)
        EXPECT_TRUE(exists(Player::flagFile(code))) << code;
    EXPECT_TRUE(exists(Player::flagFile("EN"))) << "the fallback flag";
}

TEST_F(GeneratedResources, SoundsAndTextsExist) {
    const auto config = serviceConfigs.audio();
    for (const auto& [key, entry] : config.sounds)
        EXPECT_TRUE(exists(std::string(filesPath::audio) + entry.file)) << key;
    for (const auto& [key, file] : config.music)
        EXPECT_TRUE(exists(std::string(filesPath::audio) + file)) << key;

    const auto texts = localesFiles::loadTexts("en");
    ASSERT_TRUE(texts);
    EXPECT_TRUE(texts->contains("dailyalert"));
    const auto data = filesData::loadData({.fileName = "dataobjects.json", .bundle = true});
    ASSERT_TRUE(data && data->contains("study"));
    for (const auto& [name, step] : data->at("study").items()) {
        if (step.is_object() && step.contains("text")) {
            EXPECT_TRUE(texts->contains(step["text"].get<std::string>())) << name;
        }
    }
}

} // namespace
