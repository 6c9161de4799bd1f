// The desktop package as a player gets it: CPack builds the .deb from this build tree, dpkg-deb
// unpacks it into an empty root, and the unpacked game plays the tutorial's first find headless
// with nothing but the package's own files (and the font package it depends on). The package's
// metadata passes the checkers a distribution runs: lintian, appstreamcli and desktop-file-validate.
#include "game_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kAppId = KESTRELLE_APP_ID;

// A command's standard output and exit status (standard error joins the output).
struct Command {
    int status = -1;
    std::string out;
};
Command run(const std::string& command) {
    Command r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    r.status = pclose(p);
    return r;
}
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The package, built and unpacked once under the test output (one test: ctest runs each test in a
// process of its own, and they would share the folder).
struct Unpacked {
    fs::path deb, root;
    std::string field(const std::string& name) const {
        Command r = run("dpkg-deb -f " + quoted(deb) + " " + name);
        while (!r.out.empty() && r.out.back() == '\n')
            r.out.pop_back();
        return r.out;
    }
};

void checkLayout(const Unpacked& pkg) {
    const fs::path& deb = pkg.deb;
    const fs::path& root = pkg.root;
    const auto field = [&](const char* name) { return pkg.field(name); };
    EXPECT_EQ(deb.filename().string().rfind(std::string("kestrelle_") + KESTRELLE_VERSION + "_", 0), 0u)
        << deb;
    EXPECT_EQ(field("Package"), "kestrelle");
    EXPECT_EQ(field("Section"), "games");
    const std::string depends = field("Depends");
    for (const char* lib : {"libsdl2-2.0-0", "libsdl2-image", "libsdl2-mixer", "libsdl2-ttf", "libgles2",
                            "fonts-crosextra-carlito"})
        EXPECT_TRUE(has(depends, lib)) << lib << " missing from " << depends;
    EXPECT_FALSE(has(depends, "-dev")) << depends;
    EXPECT_FALSE(has(depends, "cairo") || has(depends, "rsvg")) << "the content tool's libraries stay out";

    const fs::path usr = root / "usr";
    EXPECT_EQ(fs::status(usr / "games/kestrelle").permissions() & fs::perms::others_exec,
              fs::perms::others_exec);
    for (const std::string& file : std::vector<std::string>{
             std::string("share/games/kestrelle/dataobjects.json"),
             "share/applications/" + kAppId + ".desktop", "share/metainfo/" + kAppId + ".metainfo.xml",
             "share/doc/kestrelle/copyright", "share/doc/kestrelle/changelog.gz",
             "share/man/man6/kestrelle.6.gz"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fs::is_regular_file(usr / file));
    }
    for (int size : {48, 64, 128, 256, 512}) {
        const std::string n = std::to_string(size);
        const fs::path icon = usr / ("share/icons/hicolor/" + n + "x" + n + "/apps/" + kAppId + ".png");
        const Command info = run("file -b " + quoted(icon));
        EXPECT_TRUE(has(info.out, "PNG image data, " + n + " x " + n)) << icon << ": " << info.out;
    }
    // Nothing of the build: no content-tool state, no test output.
    for (const auto& e : fs::recursive_directory_iterator(usr / "share/games/kestrelle")) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(name.rfind(".assetgen", 0) == 0 || has(name, ".tmp")) << e.path();
    }
    // The copied title font is a link into the font package, which resolves once that is installed.
    const fs::path font = usr / "share/games/kestrelle/calibri-bold.ttf";
    if (fs::is_symlink(font)) {
        EXPECT_TRUE(fs::exists("/usr/share/fonts/truetype/crosextra" / fs::read_symlink(font).filename()));
    }
}

void checkMetadata(const Unpacked& pkg) {
    const fs::path& deb = pkg.deb;
    const fs::path& root = pkg.root;
    const Command lintian = run("lintian --fail-on error,warning " + quoted(deb));
    EXPECT_EQ(lintian.status, 0) << lintian.out;
    EXPECT_FALSE(has(lintian.out, "E: ") || has(lintian.out, "W: ")) << lintian.out;
    const Command appstream = run("appstreamcli validate --no-net " +
                                  quoted(root / ("usr/share/metainfo/" + kAppId + ".metainfo.xml")));
    EXPECT_EQ(appstream.status, 0) << appstream.out;
    const Command desktop =
        run("desktop-file-validate " + quoted(root / ("usr/share/applications/" + kAppId + ".desktop")));
    EXPECT_EQ(desktop.status, 0) << desktop.out;
    EXPECT_TRUE(desktop.out.empty()) << desktop.out;
}

void playFirstFind(const fs::path& root) {
    // The font package the game depends on, as installing it would place it.
    const fs::path fonts = root / "usr/share/fonts/truetype/crosextra";
    fs::create_directories(fonts);
    fs::copy_file("/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf", fonts / "Carlito-Bold.ttf",
                  fs::copy_options::overwrite_existing);
    // The build tree's resources, as the unpacked program would look for them, are not there: the
    // game can only read the package's.
    ASSERT_FALSE(fs::exists(root / "GameResources"));

    const fs::path docs = GameSession::freshFolder("package", "_documents");
    GameSession::Options options;
    options.binary = (root / "usr/games/kestrelle").string();
    GameSession game(docs, options);
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitScene("GameScene", 8000));
    game.advance(1000);
    Json s = game.state();
    ASSERT_EQ(s["panel"], "gamestudy") << "the tutorial opens a first start";
    for (const auto& line : s["log"]) {
        const std::string text = line.get<std::string>();
        EXPECT_FALSE(has(text, "cannot") || has(text, "no game resources") || has(text, "not registered"))
            << text;
    }
    ASSERT_TRUE(game.tapZone(0));
    game.advance(1500);
    s = game.state();
    EXPECT_EQ(s["play"]["rights"], 1);
    EXPECT_TRUE(s["play"]["zones"][0]["found"]);
    EXPECT_TRUE(game.screenshot("package", "first_find.png"));
    EXPECT_TRUE(game.ok("quit"));
}

TEST(DesktopPackage, BuildsUnpacksAndPlaysTheTutorialsFirstFind) {
    const fs::path out = fs::path(KESTRELLE_TEST_OUTPUT_DIR) / "package" / "build";
    fs::remove_all(out);
    fs::create_directories(out);
    const Command built =
        run("cpack --config " + quoted(fs::path(KESTRELLE_BINARY_DIR) / "CPackConfig.cmake") + " -B " +
            quoted(out / "cpack"));
    ASSERT_EQ(built.status, 0) << built.out;
    Unpacked pkg;
    for (const auto& e : fs::directory_iterator(out / "cpack"))
        if (e.path().extension() == ".deb") pkg.deb = e.path();
    ASSERT_FALSE(pkg.deb.empty()) << "no package: " << built.out;
    std::printf("package: %s, %ju bytes\n", pkg.deb.filename().c_str(),
                static_cast<uintmax_t>(fs::file_size(pkg.deb)));
    pkg.root = out / "root";
    const Command unpacked = run("dpkg-deb -x " + quoted(pkg.deb) + " " + quoted(pkg.root));
    ASSERT_EQ(unpacked.status, 0) << unpacked.out;

    {
        SCOPED_TRACE("layout and dependencies");
        checkLayout(pkg);
    }
    {
        SCOPED_TRACE("lintian, appstreamcli, desktop-file-validate");
        checkMetadata(pkg);
    }
    {
        SCOPED_TRACE("the unpacked game");
        playFirstFind(pkg.root);
    }
}

} // namespace
