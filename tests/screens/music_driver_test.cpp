// The background music as the game binary plays it from the shipped files: music_1 from the
// start, then music_2 once all of music_1 has played, then music_1 again, each a loop of over a
// minute; the effects of the first picture play beside it.
#include "game_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Json = GameSession::Json;

std::vector<std::string> musicPlayed(const Json& state) {
    std::vector<std::string> music;
    for (const auto& s : state["sounds"])
        if (s.get<std::string>().starts_with("music_")) music.push_back(s.get<std::string>());
    return music;
}

TEST(MusicDriver, TracksAlternateEachPlayedToItsEnd) {
    GameSession game(GameSession::freshFolder("music"));
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor([](const Json& s) { return !musicPlayed(s).empty(); }, 5000));
    EXPECT_EQ(musicPlayed(game.state()), std::vector<std::string>{"music_1"});

    // The virtual time (ms) at which the music list reaches `count` entries.
    const auto timeOfTrack = [&](size_t count) {
        double at = -1;
        const bool reached = game.waitFor(
            [&](const Json& s) {
                at = s["time"]["frame"].get<double>();
                return musicPlayed(s).size() >= count;
            },
            100000);
        EXPECT_TRUE(reached) << "track " << count << " never started";
        return at;
    };
    const double first = timeOfTrack(1), second = timeOfTrack(2), third = timeOfTrack(3);
    EXPECT_EQ(musicPlayed(game.state()), (std::vector<std::string>{"music_1", "music_2", "music_1"}));
    for (double seconds : {(second - first) / 1000, (third - second) / 1000}) {
        EXPECT_GE(seconds, 60.0) << "a track ended early";
        EXPECT_LE(seconds, 80.0);
    }
}

} // namespace
