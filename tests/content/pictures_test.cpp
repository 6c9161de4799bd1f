// The picture catalogue, how difficulty grows along it, and the level data assembled from it.
#include "core/output.h"
#include "pictures/pair.h"
#include "runner.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace assetgen;
using namespace assetgen::pictures;

namespace {

Context artContext() {
    Context c;
    c.artRoot = ASSETGEN_ART_DIR;
    return c;
}

bool haveArt() {
    return fs::exists(fs::path(ASSETGEN_ART_DIR) / "@iconify-json/fluent-emoji-flat/icons.json");
}

const PictureEntry& entry(Category category, int number) {
    for (const auto& s : pictureCatalogue())
        if (s.category == category && s.number == number) return s;
    throw std::runtime_error("no such picture");
}

} // namespace

TEST(PictureCatalogue, HasEveryListWithTheIdsAndNamesTheGameLooksUp) {
    std::map<Category, int> count;
    std::set<std::string> mainIds, themesUsed, stems;
    for (const auto& s : pictureCatalogue()) {
        ++count[s.category];
        themesUsed.insert(s.theme->name);
        EXPECT_TRUE(stems.insert(s.fileStem).second) << s.fileStem;
        if (s.category == Category::Main) mainIds.insert(s.id);
    }
    EXPECT_EQ(count[Category::Main], 120);
    EXPECT_EQ(count[Category::Daily], 30);
    EXPECT_EQ(count[Category::Bonus], 36);
    EXPECT_EQ(count[Category::Duel], 12);
    EXPECT_GE(themesUsed.size(), 10u);

    EXPECT_EQ(entry(Category::Main, 7).fileStem, "7");
    EXPECT_EQ(entry(Category::Daily, 3).fileStem, "d_3");
    EXPECT_TRUE(entry(Category::Daily, 3).preview);
    EXPECT_FALSE(entry(Category::Main, 3).preview);
    EXPECT_EQ(entry(Category::Bonus, 12).fileStem, "b_12");
    EXPECT_EQ(entry(Category::Bonus, 12).group, 2);
    EXPECT_EQ(entry(Category::Bonus, 13).group, 3);
    for (int i = 1; i <= 12; ++i)
        EXPECT_FALSE(mainIds.count(entry(Category::Duel, i).id)) << "duel " << i;
    EXPECT_EQ(bonusGroupPrices(), (std::vector<int>{-1, -3, -4, -5, -6, -8}));
}

TEST(PictureCatalogue, MainSequenceGetsHarderAndStartsWithTheTutorial) {
    const auto& first = entry(Category::Main, 1);
    EXPECT_TRUE(first.tutorial);
    double last = -1;
    for (int i = 1; i <= 120; ++i) {
        const auto& s = entry(Category::Main, i);
        EXPECT_GE(s.difficulty, last) << i;
        EXPECT_EQ(s.tutorial, i == 1);
        last = s.difficulty;
    }
}

TEST(PicturePlans, DifficultyShowsInClutterKindAndZoneSize) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    Context context = artContext();
    auto hardKind = [](ChangeKind k) {
        return k == ChangeKind::Recolour || k == ChangeKind::Mirror || k == ChangeKind::Rotate;
    };
    struct Band {
        double objects = 0, hardKinds = 0, r = 0;
    };
    auto measure = [&](int from, int to) {
        Band band;
        for (int i = from; i <= to; ++i) {
            std::string error;
            std::optional<PairPlan> plan;
            for (int attempt = 0; !plan && attempt < kMaxAttempts; ++attempt)
                plan = planPair(context, entry(Category::Main, i), attempt, &error);
            EXPECT_TRUE(plan) << i << ": " << error;
            if (!plan) continue;
            band.objects += static_cast<double>(plan->a.items.size()) / (to - from + 1);
            for (size_t z = 0; z < plan->zones.size(); ++z) {
                band.hardKinds += hardKind(plan->kinds[z]) / 6.0 / (to - from + 1);
                band.r += plan->zones[z].r / 6.0 / (to - from + 1);
            }
        }
        return band;
    };
    Band early = measure(2, 11), late = measure(111, 120);
    EXPECT_GT(late.objects, early.objects + 8);
    EXPECT_GT(late.hardKinds, early.hardKinds + 0.25);
    EXPECT_LT(late.r, early.r - 10);

    std::string error;
    auto tutorial = planPair(context, entry(Category::Main, 1), 0, &error);
    ASSERT_TRUE(tutorial) << error;
    EXPECT_LE(tutorial->a.items.size(), 15u);
    for (size_t z = 0; z < tutorial->zones.size(); ++z) {
        EXPECT_TRUE(tutorial->kinds[z] == ChangeKind::Add || tutorial->kinds[z] == ChangeKind::Remove);
        EXPECT_GE(tutorial->zones[z].r, early.r);
    }
}

TEST(PicturePairs, AreTheSameOnEveryRunAndPassTheVerifier) {
    if (!haveArt()) GTEST_SKIP() << "art packages not installed";
    Context context = artContext();
    const auto& s = entry(Category::Bonus, 30);
    RenderedPair one = makePair(context, s), two = makePair(context, s);
    ASSERT_TRUE(one.error.empty()) << one.error;
    EXPECT_TRUE(one.report.ok);
    EXPECT_EQ(*encodeJpeg(one.b.get(), 82), *encodeJpeg(two.b.get(), 82));
    ASSERT_EQ(one.plan.zones.size(), two.plan.zones.size());
    for (size_t z = 0; z < one.plan.zones.size(); ++z)
        EXPECT_EQ(one.plan.zones[z].x, two.plan.zones[z].x);
}

namespace {

struct LevelDataFixture : ::testing::Test {
    Context context;
    Job dataJob;

    void SetUp() override {
        fs::path base = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "content-leveldata" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(base);
        context.outputRoot = base / "out";
        context.sourceRoot = base / "src";
        context.artRoot = ASSETGEN_ART_DIR;
        // Zones as the picture jobs leave them, one distinct zone list per picture.
        int n = 0;
        for (const auto& s : pictureCatalogue()) {
            nlohmann::json z = nlohmann::json::array();
            for (int k = 0; k < 6; ++k)
                z.push_back({{"x", -300 + 100 * k}, {"y", n % 100}, {"r", 40}});
            writeIfChanged(context.outputRoot / ".assetgen/zones" / (s.fileStem + ".json"),
                           nlohmann::json{{"z", z}}.dump());
            ++n;
        }
        writeIfChanged(context.sourceRoot / "assets/data/bots.json",
                       R"({"me": {"1": {}}, "other": [{"n": "Anna", "f": "de"}]})");
        writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "completed": {}})");
        for (const auto& g : registeredGenerators())
            for (auto& job : g.make(context))
                if (job.name == "data/dataobjects") dataJob = job;
        ASSERT_TRUE(dataJob.run);
    }
};

} // namespace

TEST_F(LevelDataFixture, AssemblesEveryListWithGroupsPricesBotsAndSteps) {
    auto result = dataJob.run(context);
    ASSERT_TRUE(result.ok) << result.message;
    auto data = nlohmann::json::parse(*readBytes(context.outputRoot / "dataobjects.json"));
    EXPECT_EQ(data["questions"].size(), 120u);
    EXPECT_EQ(data["questionsday"].size(), 30u);
    EXPECT_EQ(data["questionsbonus"].size(), 36u);
    EXPECT_EQ(data["questionsonline"].size(), 12u);
    EXPECT_EQ(data["questions"]["7"]["z"].size(), 6u);
    EXPECT_EQ(data["questions"]["7"]["z"][0], (nlohmann::json{{"x", -300}, {"y", 6}, {"r", 40}}));
    EXPECT_EQ(data["questionsday"]["3"]["z"][0]["y"], 122 % 100);
    EXPECT_EQ(data["questionsbonus"]["13"]["g"], "3");
    EXPECT_EQ(data["questionsonline"]["1001"]["i"], 1);
    EXPECT_EQ(data["questionsonline"]["1012"]["i"], 12);
    EXPECT_EQ(data["groupbonus"]["6"]["price"], -8);
    EXPECT_EQ(data["groupbonus"]["1"]["price"], -1);
    EXPECT_EQ(data["players"]["other"][0]["n"], "Anna");
    EXPECT_TRUE(data["study"].contains("started"));
}

TEST_F(LevelDataFixture, RefusesIncompleteSourcesAndKeepsTheLastGoodFile) {
    ASSERT_TRUE(dataJob.run(context).ok);
    auto good = readBytes(context.outputRoot / "dataobjects.json");

    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}})");
    auto noEnd = dataJob.run(context);
    EXPECT_FALSE(noEnd.ok);
    EXPECT_NE(noEnd.message.find("\"completed\""), std::string::npos) << noEnd.message;

    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "compl)");
    auto cut = dataJob.run(context);
    EXPECT_FALSE(cut.ok);
    EXPECT_NE(cut.message.find("study.json is not valid JSON"), std::string::npos) << cut.message;

    fs::remove(context.outputRoot / ".assetgen/zones/b_5.json");
    writeIfChanged(context.sourceRoot / "assets/data/study.json", R"({"started": {}, "completed": {}})");
    auto lost = dataJob.run(context);
    EXPECT_FALSE(lost.ok);
    EXPECT_EQ(lost.message, "the zones of picture b_5 are missing");
    EXPECT_EQ(readBytes(context.outputRoot / "dataobjects.json"), good);
}
