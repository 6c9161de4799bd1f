// The shipped resources hold everything the checklist names: each file, at its size in points
// with an @2x twin of twice the size, every text key, and the images the texts' records name.
#include "assets_files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string_view>

using namespace assets_test;

namespace {

class ShippedResources : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(resources() / "interface_en.json"))
            GTEST_SKIP() << "GameResources not generated in " << resources()
                         << " (build the game_resources target)";
    }
    static nlohmann::json texts() {
        return nlohmann::json::parse(readFile(resources() / "interface_en.json").value_or(""), nullptr,
                                     false);
    }
};

std::string twinOf(const std::string& path) {
    auto dot = path.rfind('.');
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

// The shipped texts of every language, by file name (a discarded value when unreadable).
std::map<std::string, nlohmann::json> languageFiles() {
    std::map<std::string, nlohmann::json> files;
    for (const auto& entry : fs::directory_iterator(resources())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("interface_") && name.ends_with(".json"))
            files[name] = nlohmann::json::parse(readFile(entry.path()).value_or(""), nullptr, false);
    }
    return files;
}

TEST(AssetChecklist, NamesEveryKindOfResource) {
    // A broken checklist (renamed heading, changed item form) would make the other tests vacuous.
    Checklist list = readChecklist();
    EXPECT_GE(list.files.size(), 180u);
    EXPECT_GE(list.textKeys.size(), 40u);
    int flags = 0, photos = 0, sounds = 0, interface = 0;
    for (const auto& f : list.files) {
        flags += f.path.rfind("flags/", 0) == 0;
        photos += f.path.rfind("players/", 0) == 0;
        sounds += f.path.rfind("audio/", 0) == 0;
        interface += f.path.rfind("interface/", 0) == 0;
    }
    EXPECT_EQ(flags, 66);  // 65 countries and the fallback
    EXPECT_EQ(photos, 25); // 24 bots and the fixed video photo
    EXPECT_EQ(sounds, 16); // 14 effects and 2 music tracks
    EXPECT_GE(interface, 70);
}

TEST_F(ShippedResources, EveryChecklistFileExistsAtItsSize) {
    for (const auto& f : readChecklist().files) {
        SCOPED_TRACE(f.path);
        fs::path path = resources() / f.path;
        ASSERT_TRUE(fs::exists(path)) << "missing";
        EXPECT_GT(fs::file_size(path), 0u);
        if (!f.w) continue;
        auto size = imageSize(path);
        ASSERT_TRUE(size) << "not a readable PNG or JPEG";
        EXPECT_EQ(size->w, int(std::ceil(*f.w - 1e-6)));
        EXPECT_EQ(size->h, int(std::ceil(*f.h - 1e-6)));
        if (f.path.rfind("interface/", 0) != 0 || f.oneSize) continue;
        auto twin = imageSize(resources() / twinOf(f.path));
        ASSERT_TRUE(twin) << "no @2x twin";
        EXPECT_EQ(twin->w, int(std::ceil(*f.w * 2 - 1e-6)));
        EXPECT_EQ(twin->h, int(std::ceil(*f.h * 2 - 1e-6)));
    }
}

TEST_F(ShippedResources, EveryTextKeyHasAText) {
    auto t = texts();
    ASSERT_TRUE(t.is_object());
    for (const auto& key : readChecklist().textKeys) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(t.contains(key)) << "missing text key";
        const auto& v = t[key];
        if (v.is_string()) {
            EXPECT_FALSE(v.get<std::string>().empty());
            // Texts are joined to numbers and other texts by the screens; stray spaces would double.
            EXPECT_NE(v.get<std::string>().front(), ' ');
            EXPECT_NE(v.get<std::string>().back(), ' ');
        } else {
            EXPECT_TRUE(v.is_object() && v.contains("image") && v.contains("w") && v.contains("h"));
        }
    }
}

TEST_F(ShippedResources, HeaderRecordsOfEveryLanguageNameDrawnImagesInTheirProportions) {
    // The screens lay a header out at its record's size (scaled); the file may be drawn smaller,
    // at the size it shows, but never in other proportions, and its @2x twin is twice the file.
    const auto languages = languageFiles();
    for (const auto& [name, t] : languages) {
        ASSERT_TRUE(t.is_object()) << name;
        int records = 0;
        for (const auto& [key, v] : t.items()) {
            if (!v.is_object()) continue;
            ++records;
            SCOPED_TRACE(name + " " + key);
            const std::string image = "interface/" + v["image"].get<std::string>() + ".png";
            auto size = imageSize(resources() / image);
            auto twin = imageSize(resources() / twinOf(image));
            ASSERT_TRUE(size && twin) << "the record's image or its @2x twin is missing";
            const double w = v["w"].get<double>(), h = v["h"].get<double>();
            EXPECT_LE(size->w, int(std::ceil(w)));
            EXPECT_GE(size->w, int(w / 4)) << "shown at a quarter at the least";
            EXPECT_NEAR(double(size->h), size->w * h / w, 1.0);
            EXPECT_EQ(twin->w, size->w * 2);
            EXPECT_EQ(twin->h, size->h * 2);
        }
        EXPECT_EQ(records, 10) << name;
    }
    EXPECT_EQ(languages.size(), 14u);
}

// Every text of the game's sources and data, as written there between quotes.
std::string gameSourcesAndData() {
    std::string all;
    for (const auto& top : {sourceRoot() / "game", sourceRoot() / "assets" / "data"})
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".json"))
                all += readFile(entry.path()).value_or("");
        }
    return all;
}

TEST_F(ShippedResources, EveryLanguageHasEveryKeyAndTheGameUsesEachOne) {
    const auto english = texts();
    ASSERT_TRUE(english.is_object());
    std::set<std::string> keys;
    for (const auto& [key, v] : english.items())
        keys.insert(key);
    const auto listed = readChecklist().textKeys;
    EXPECT_EQ(keys, std::set<std::string>(listed.begin(), listed.end())) << "ASSETS.md lists other keys";

    // Used: named in quotes by the code or the data; a currency's "e_<id>" and "e_<id>s" are
    // composed from its id, so its id in quotes counts.
    const std::string used = gameSourcesAndData();
    const auto quoted = [&](const std::string& s) { return used.find('"' + s + '"') != std::string::npos; };
    for (const auto& key : keys) {
        std::string currency = key.starts_with("e_") ? key.substr(2) : "";
        if (currency.ends_with('s') && quoted(currency.substr(0, currency.size() - 1))) currency.pop_back();
        EXPECT_TRUE(quoted(key) || (!currency.empty() && quoted(currency))) << key << " is not used";
    }

    const auto languages = languageFiles();
    for (const auto& [name, t] : languages) {
        ASSERT_TRUE(t.is_object()) << name;
        std::set<std::string> own;
        for (const auto& [key, v] : t.items()) {
            own.insert(key);
            SCOPED_TRACE(name + " " + key);
            const std::string text = v.is_string() ? v.get<std::string>() : v.value("text", "");
            EXPECT_FALSE(text.empty());
            // The one placeholder the screens fill is "{n}", at most once; no other braces.
            const auto n = text.find("{n}");
            EXPECT_EQ(text.find("{n}", n == std::string::npos ? 0 : n + 1), std::string::npos);
            std::string rest = text;
            if (n != std::string::npos) rest.erase(n, 3);
            EXPECT_EQ(rest.find_first_of("{}"), std::string::npos);
        }
        EXPECT_EQ(own, keys) << name;
    }
    EXPECT_EQ(languages.size(), 14u);
}

TEST_F(ShippedResources, TutorialAndBotDataMatchTheResources) {
    auto data =
        nlohmann::json::parse(readFile(resources() / "dataobjects.json").value_or(""), nullptr, false);
    ASSERT_TRUE(data.is_object());
    auto t = texts();
    // The tutorial: a currency on "started", then a hint, a zoom and a closing step with its text.
    const auto& study = data["study"];
    ASSERT_TRUE(study.is_object());
    EXPECT_TRUE(study.contains("completed"));
    EXPECT_EQ(study["started"].value("defaultEconomy", ""), "loupe");
    EXPECT_TRUE(study.contains("question_default_1_started"));
    EXPECT_TRUE(study["question_default_1_tapanswer_1"].value("hint", false));
    EXPECT_TRUE(study["question_default_1_tapanswer_2"].value("zoom", false));
    const auto& last = study["question_default_1_tapanswer_3"];
    EXPECT_TRUE(last.value("toCompleted", false));
    EXPECT_TRUE(t.contains(last.value("text", "")));

    // Every bot has a distinct name, a photo named by it and a flag that ships.
    const auto& bots = data["players"]["other"];
    ASSERT_TRUE(bots.is_array());
    EXPECT_EQ(bots.size(), 24u);
    std::set<std::string> names;
    for (const auto& bot : bots) {
        std::string n = bot.value("n", ""), f = bot.value("f", "");
        SCOPED_TRACE(n);
        std::string lower = n;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(lower).second) << "duplicate name";
        // The name and the code become file names: plain letters only.
        const auto lowerLetters = [](std::string_view s) {
            return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        };
        EXPECT_TRUE(n.size() >= 2 && n[0] >= 'A' && n[0] <= 'Z' &&
                    lowerLetters(std::string_view(n).substr(1)));
        EXPECT_TRUE(f.size() == 2 && lowerLetters(f));
        EXPECT_TRUE(fs::exists(resources() / "players" / (lower + ".jpg")));
        EXPECT_TRUE(fs::exists(resources() / "flags" / (f + ".jpg")));
    }
    EXPECT_FALSE(data["players"]["me"].empty());
}

} // namespace
