// The game binary finds its resources relative to itself, so a copied or installed game plays
// without the build tree: beside the program (DIR/kestrelle, DIR/GameResources), as a package
// lays it out (usr/games/kestrelle, usr/share/games/kestrelle), or where --resources says, which
// wins. Each layout's resources are the build's, with one main picture fewer in the level data,
// so the level counts the game prints tell which folder it read.
#include "driver_client.h"
#include "fresh_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kBuilt = KESTRELLE_RESOURCES_DIR;

class InstallLayout : public ::testing::Test {
protected:
    void SetUp() override {
        root = testfolders::freshFolder("install");
        std::ifstream in(kBuilt / "dataobjects.json");
        levels = json::parse(in, nullptr, false);
        ASSERT_TRUE(levels.is_object() && levels["questions"].size() > 1);
    }

    // The program, linked (or copied) to `at`: the system names its folder from there.
    fs::path placeProgram(const fs::path& at) {
        fs::create_directories(at.parent_path());
        std::error_code ec;
        fs::create_hard_link(fs::path(KESTRELLE_BINARY_DIR) / "game" / "kestrelle", at, ec);
        if (ec) fs::copy_file(fs::path(KESTRELLE_BINARY_DIR) / "game" / "kestrelle", at);
        return at;
    }
    // A resources folder at `at`: every entry of the build's linked, the level data one picture short.
    void placeResources(const fs::path& at) {
        fs::create_directories(at);
        for (const auto& entry : fs::directory_iterator(kBuilt)) {
            const auto name = entry.path().filename();
            if (name == "dataobjects.json" || name.string().rfind(".assetgen", 0) == 0) continue;
            fs::create_symlink(fs::absolute(entry.path()), at / name);
        }
        json shorter = levels;
        shorter["questions"].erase(std::to_string(shorter["questions"].size())); // keyed "1".."N"
        std::ofstream(at / "dataobjects.json") << shorter.dump();
    }
    std::string shortCount() const {
        return "level data: " + std::to_string(levels["questions"].size() - 1) + " main";
    }

    // The game's printed lines after its start, or nothing when it did not answer.
    json startedLog(const fs::path& program, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--documents", (root / "documents").string(), "--time",
                                         "1800000000"};
        args.insert(args.end(), extra.begin(), extra.end());
        DriverClient app(program.string(), args);
        if (!app.send("advance 3000").value("ok", false)) return nullptr;
        const json log = app.state()["log"];
        app.send("quit");
        EXPECT_EQ(app.finish(), 0);
        return log;
    }
    static bool has(const json& log, const std::string& text) {
        for (const auto& line : log)
            if (line.get<std::string>().find(text) != std::string::npos) return true;
        return false;
    }

    fs::path root;
    json levels;
};

TEST_F(InstallLayout, TheFiltersShipAmongTheResources) {
    for (const char* name : {"shine.glsl", "rainbowoutline.glsl"}) {
        SCOPED_TRACE(name);
        std::ifstream shipped(kBuilt / "shaders" / name),
            source(fs::path(KESTRELLE_SOURCE_DIR) / "game/shaders" / name);
        ASSERT_TRUE(shipped.good()) << "not in the resources";
        std::stringstream a, b;
        a << shipped.rdbuf();
        b << source.rdbuf();
        EXPECT_EQ(a.str(), b.str());
    }
}

TEST_F(InstallLayout, ACopiedOrInstalledGameReadsItsOwnResources) {
    struct Layout {
        const char* name;
        const char* program;
        const char* resources;
    };
    for (const Layout& l : {Layout{"copied", "game/kestrelle", "game/GameResources"},
                            Layout{"installed", "usr/games/kestrelle", "usr/share/games/kestrelle"}}) {
        SCOPED_TRACE(l.name);
        const fs::path base = root / l.name;
        placeResources(base / l.resources);
        const json log = startedLog(placeProgram(base / l.program));
        ASSERT_TRUE(log.is_array()) << "the game did not start";
        EXPECT_TRUE(has(log, shortCount())) << log.dump(1);
        EXPECT_FALSE(has(log, "not registered")) << "the shine filter is read from the resources";
        EXPECT_FALSE(has(log, "cannot start"));
    }
}

TEST_F(InstallLayout, TheResourcesOptionWinsOverTheFolderBesideTheProgram) {
    placeResources(root / "mine");
    fs::create_directories(root / "game");
    fs::create_directory_symlink(fs::absolute(kBuilt), root / "game" / "GameResources");
    const json log =
        startedLog(placeProgram(root / "game" / "kestrelle"), {"--resources", (root / "mine").string()});
    ASSERT_TRUE(log.is_array());
    EXPECT_TRUE(has(log, shortCount()));
}

TEST_F(InstallLayout, AProgramWithoutResourcesStopsWithAnError) {
    DriverClient app(placeProgram(root / "alone" / "kestrelle").string(),
                     {"--documents", (root / "documents").string()});
    EXPECT_FALSE(app.send("advance 100").value("ok", false));
    EXPECT_EQ(app.finish(), 1) << "a clean stop, not a crash";
}

} // namespace
