// A monkey plays the game binary through its driver: random taps, taps on named controls and on
// the zones, drags, pinches, back keys, suspends with time away and resumes, for 30 minutes of
// frame time per seed. After every move: the app is alive (or ended itself by the menu's back key,
// with status 0, and is started again on the same documents), no balance is negative, at most one
// overlay shows, and no printed line reports an error or a missing text or sound. One run starts at
// the last picture of a set and must get as far as the set completion scene.
#include "game_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>

namespace {

using Json = nlohmann::json;

struct MonkeyRun {
    int seed;
    int picture;                // 0: from an empty folder (the tutorial first), else a player at that picture
    const char* environment;    // the simulated services, or the steerable store and ads
    const char* mustReach = ""; // a scene the run must have shown (the set's end, from its last picture)
};

void PrintTo(const MonkeyRun& run, std::ostream* os) {
    *os << "seed " << run.seed << ", "
        << (run.picture ? "player at picture " + std::to_string(run.picture) : std::string("new player"))
        << ", " << run.environment;
}

// Lines the game prints only when something went wrong.
bool errorLine(const std::string& line) {
    static const char* const marks[] = {"error",  "Error",   "ERROR",   "localizeText: ", "NO playSound: ",
                                        "failed", "missing", "unknown", "cannot",         "assert"};
    for (const char* m : marks)
        if (line.find(m) != std::string::npos) return true;
    return false;
}

// The named controls a player can reach on some screen.
const std::vector<std::string>& controls() {
    static const std::vector<std::string> names = {
        "menu.start",        "menu.logo",      "menu.daily",       "menu.daily.button", "menu.bonus",
        "menu.bonus.button", "menu.duel",      "menu.duel.button", "panel.back",        "panel.settings",
        "panel.coin",        "panel.key",      "game.loupe",       "result.next",       "result.video",
        "complete.next",     "complete.shop",  "alert.ok",         "settings.sound",    "settings.mail",
        "settings.rate",     "settings.close", "shop.row.1",       "shop.row.2",        "shop.row.3",
        "shop.row.4",        "shop.close",     "days.tile.1",      "days.tile.2",       "days.tile.3",
        "bonus.tile.1",      "bonus.tile.2",   "bonus.tile.3",     "study.fullbtn"};
    return names;
}

// Each overlay's own close control: two of them shown at once means two overlays.
int overlaysShown(GameSession& game) {
    int n = 0;
    for (const char* close : {"alert.ok", "settings.close", "shop.close"})
        n += game.tappable(close) ? 1 : 0;
    return n;
}

class Monkey : public ::testing::TestWithParam<MonkeyRun> {};

TEST_P(Monkey, ThirtyMinutesOfRandomPlayBreakNothing) {
    const MonkeyRun run = GetParam();
    const auto dir = GameSession::freshFolder("monkey", "-" + std::to_string(run.seed));
    if (run.picture) {
        std::ofstream(dir / "gameobjects.json")
            << R"({"studyManager":{"completed":true},"questionManager":{"quiestionIndex":)" << run.picture
            << "}}";
        std::ofstream(dir / "economyobjects.json")
            << R"([{"id":"coin","v":700},{"id":"loupe","v":3},{"id":"key","v":4}])";
    }
    const GameSession::Options options{.extra = {"--environment", run.environment}, .seed = run.seed};
    auto game = std::make_unique<GameSession>(dir, options);
    ASSERT_TRUE(game->started());

    std::mt19937 rng(static_cast<unsigned>(run.seed));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto realStart = std::chrono::steady_clock::now();
    constexpr double kFrameTimeMs = 30 * 60 * 1000.0;
    double frameTime = 0, lastFrame = 0;
    int moves = 0, restarts = 0, suspends = 0;
    std::set<std::string> scenes, errors;
    std::string lastMove;
    bool endRequested = false; // a back key pressed on the menu with no overlay
    // Every move, beside the documents folder, for replaying a failure through the driver by hand.
    std::ofstream moveLog(dir.parent_path() / "moves.txt");

    // A state is a drawn frame, the dearest command on a software renderer: the checks read one
    // every few moves, and the moves aim at the zones of the latest one.
    Json s = game->state();
    auto check = [&] {
        if (!s.is_object()) return; // the app has ended; the next move finds out
        scenes.insert(s.value("scene", ""));
        for (const char* id : {"coin", "loupe", "key"})
            ASSERT_GE(s["balances"][id].get<int64_t>(), 0)
                << id << " after " << lastMove << " (move " << moves << ")";
        for (const auto& line : s["log"])
            if (errorLine(line.get<std::string>())) errors.insert(line.get<std::string>());
    };
    while (frameTime < kFrameTimeMs) {
        const Json& play = s["play"];
        // In play, half the moves go for a zone, so the monkey gets through pictures too.
        const int kind = play.is_object() && pick(0, 1) ? 60 : pick(0, 99);
        if (kind < 30) {
            lastMove = "tap " + std::to_string(pick(0, 750)) + " " + std::to_string(pick(0, 1334));
        } else if (kind < 60) {
            lastMove = "tapon " + controls()[pick(0, static_cast<int>(controls().size()) - 1)];
        } else if (kind < 75 && play.is_object() && !play["zones"].empty()) {
            const Json& z = play["zones"][pick(0, static_cast<int>(play["zones"].size()) - 1)];
            const char* pic = pick(0, 1) ? "a" : "b";
            lastMove = "tap " + std::to_string(std::lround(z[pic]["x"].get<double>())) + " " +
                       std::to_string(std::lround(z[pic]["y"].get<double>()));
        } else if (kind < 83) {
            lastMove = "drag " + std::to_string(pick(0, 750)) + " " + std::to_string(pick(0, 1334)) + " " +
                       std::to_string(pick(0, 750)) + " " + std::to_string(pick(0, 1334)) + " " +
                       std::to_string(pick(50, 800));
        } else if (kind < 90) {
            lastMove = "pinch " + std::to_string(pick(100, 650)) + " " + std::to_string(pick(200, 1100)) +
                       " " + std::to_string(pick(40, 400)) + " " + std::to_string(pick(40, 400)) + " " +
                       std::to_string(pick(100, 600));
        } else if (kind < 94) {
            lastMove = "key back";
            s = game->state(); // the scene it is pressed on
            check();
            endRequested = endRequested || (s.is_object() && s["scene"] == "menu" && s["overlay"].is_null());
        } else {
            // Away for a while: the phone suspends the app, the wall clock moves on, it resumes.
            lastMove = "suspend";
            ++suspends;
        }
        moveLog << lastMove << "\n";
        const Json answer = game->send(lastMove);
        if (lastMove == "suspend" && answer.value("ok", false)) {
            const std::string away = "clock +" + std::to_string(pick(60, 3 * 3600));
            moveLog << away << "\nresume\n";
            game->send(away);
            game->send("resume");
        }
        const std::string wait = "advance " + std::to_string(pick(50, 8000));
        moveLog << wait << "\n";
        const Json advanced = game->send(wait);
        ++moves;

        if (!advanced.value("ok", false)) {
            // Only the menu's back key ends the app (within the frames after it), and it ends
            // cleanly; the player starts it again.
            EXPECT_EQ(game->finish(), 0) << "after " << lastMove;
            ASSERT_TRUE(endRequested)
                << "the app ended after " << lastMove << " with no back key on the menu";
            endRequested = false;
            frameTime += 100;
            game = std::make_unique<GameSession>(dir, options);
            ASSERT_TRUE(game->started());
            moveLog << "# started again\n";
            ++restarts;
            lastFrame = 0;
            s = game->state();
            continue;
        }
        const double frame = advanced["time"].get<double>();
        frameTime += frame - lastFrame;
        lastFrame = frame;
        ASSERT_LE(overlaysShown(*game), 1) << "two overlays after " << lastMove << " (move " << moves << ")";
        if (moves % 4 == 0) {
            s = game->state();
            check();
        }
    }
    s = game->state();
    check();
    EXPECT_EQ(game->quit(), 0);
    const auto saved = GameSession::savedFiles(dir);
    for (const auto& [name, record] : saved)
        EXPECT_NE(record, Json("unreadable")) << name;

    std::string list;
    for (const auto& e : errors)
        list += "\n  " + e;
    EXPECT_TRUE(errors.empty()) << "error lines:" << list;
    std::string seen;
    for (const auto& name : scenes)
        seen += " " + name;
    if (*run.mustReach) {
        EXPECT_TRUE(scenes.count(run.mustReach)) << "never reached " << run.mustReach << "; seen:" << seen;
    }
    const double realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    std::printf("monkey seed %d: %d moves, %d suspends, %d restarts, %.0f s of frames in %.1f s; scenes:%s\n",
                run.seed, moves, suspends, restarts, frameTime / 1000, realSeconds, seen.c_str());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey,
                         ::testing::Values(MonkeyRun{11, 0, "simulator"},
                                           MonkeyRun{13, 36, "simulator", "GameCompleteScene"},
                                           MonkeyRun{14, 31, "device"}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

} // namespace
