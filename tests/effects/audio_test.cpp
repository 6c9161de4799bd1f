/*
 * Builds WAV and MP3 bytes in memory, checks the lengths worked out from them, and then drives the
 * silent audio backend with a clock moved by hand. The backend tests start sounds with play, set
 * the time through Rig::at, and read what update has pushed into the rig's lists. No real time
 * passes, so ends can be tested to the millisecond. A completion event shows up only after a later
 * at, so each test moves the clock before it looks at ended.
 */
#include "engine/effects/audio_channels.h"
#include "engine/effects/sound_file.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace engine::effects;
using effects_test::wav;
using effects_test::writeFixture;
using engine::audio::CompletionEvent;
using engine::audio::PlayOptions;

namespace {

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames of 1152 samples.
std::string mp3(int frames, bool id3, bool junk, std::optional<uint32_t> infoFrames = std::nullopt) {
    std::string s;
    if (id3) {
        s += "ID3";
        // The braces keep the zero bytes, at which a plain C string would stop. The last byte,
        // 0x14 = 20, must match the append below, or a reader skipping the tag would land in the
        // wrong place.
        s += std::string{'\x03', '\x00', '\x00', '\x00', '\x00', '\x00', '\x14'}; // 20 bytes of tag
        s.append(20, 'T');
    }
    // 0xFF 0xE0 has the eleven sync bits of a frame header set but a reserved layer, so a scan
    // that checks only the sync bits would stop here. The real frames start after these 6 bytes.
    if (junk) s += std::string("\xFF\xE0junk", 6);
    auto frame = [&](bool info) {
        // The explicit length keeps the trailing zero byte. 4 header bytes and 413 of body make
        // the 417-byte frame.
        std::string f = std::string("\xFF\xFB\x90\x00", 4);
        f.append(413, '\0');
        // In an MPEG-1 stereo frame the tag follows the 4-byte header and 32 bytes of side
        // information. Its flags and its count are big-endian: 200 is stored as 0, 0, 0, 200.
        if (info) {
            f.replace(4 + 32, 4, "Info");
            f[4 + 32 + 7] = 1; // frames field present
            uint32_t n = *infoFrames;
            f[4 + 32 + 8] = static_cast<char>(n >> 24);
            f[4 + 32 + 9] = static_cast<char>(n >> 16);
            f[4 + 32 + 10] = static_cast<char>(n >> 8);
            f[4 + 32 + 11] = static_cast<char>(n);
        }
        s += f;
    };
    // The info frame comes ahead of the ordinary ones. With 3 frames and a count of 200 the file
    // holds four frames, yet the expected length is 200 frames, so the stated count must win over
    // the counted one.
    if (infoFrames) frame(true);
    for (int i = 0; i < frames; ++i)
        frame(false);
    return s;
}

constexpr double frameMs = 1152 * 1000.0 / 44100;

// The print and completion callbacks capture this, so a Rig must stay where it was built. Its 8 is
// the channel count that the exhaustion test fills up.
struct Rig {
    std::vector<std::string> printed;
    SilentAudio audio{8, [this](const std::string& l) { printed.push_back(l); }};
    std::vector<CompletionEvent> ended;
    double now = 0;
    // Replaces whatever onComplete the options already carry; the other options pass through
    // unchanged.
    PlayOptions notify(PlayOptions o = {}) {
        o.onComplete = [this](const CompletionEvent& e) { ended.push_back(e); };
        return o;
    }
    // Takes an absolute time, not a step.
    void at(double ms) {
        now = ms;
        audio.update(ms);
    }
};

} // namespace

TEST(SoundFile, LengthsFromHeadersAndFrames) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<double> ms;
    };
    const Case cases[] = {
        {"wav", wav(1000), 1000},
        {"wav stereo 22k with a chunk before the format", wav(250, 22050, 2, true), 250},
        {"wav whose writer left the data size unset", wav(500, 8000, 1, false, true), 500},
        {"wav cut inside its header", wav(1000).substr(0, 30), std::nullopt},
        {"mp3 by frames", mp3(10, false, false), 10 * frameMs},
        {"mp3 after a tag and junk", mp3(10, true, true), 10 * frameMs},
        {"mp3 info frame count", mp3(3, false, false, 200), 200 * frameMs},
        {"text", std::string("hello, not a sound at all \xFF\xFB\x90 x"), std::nullopt},
        {"empty", std::string(), std::nullopt},
    };
    for (const Case& c : cases) {
        // The first four bytes pick the parser, so the text and empty cases go to the MP3 one. The
        // text case holds a believable frame header with a single byte after it, which must not
        // count as a sound.
        auto got = c.bytes.compare(0, 4, "RIFF") == 0 ? wavLengthMs(c.bytes) : mp3LengthMs(c.bytes);
        // An assertion that stops the test, because the check below dereferences got.
        ASSERT_EQ(got.has_value(), c.ms.has_value()) << c.name;
        if (c.ms) {
            EXPECT_NEAR(*got, *c.ms, 1.0) << c.name;
        }
    }
    EXPECT_NEAR(*soundFileLength(writeFixture("len.mp3", mp3(5, true, false))).ms, 5 * frameMs, 1);
    EXPECT_FALSE(soundFileLength("/nonexistent.wav").ms);
}

TEST(SilentAudio, SoundEndsAfterItsLengthAndCallbackRunsFromUpdate) {
    Rig r;
    auto tap = r.audio.loadSound(writeFixture("tap.wav", wav(300)));
    ASSERT_TRUE(tap.isValid());
    EXPECT_NEAR(*r.audio.lengthMs(tap), 300, 0.5);
    auto res = r.audio.play(tap, r.notify());
    EXPECT_EQ(res.channel, 1);
    r.at(299);
    EXPECT_TRUE(r.audio.isPlaying(1));
    EXPECT_TRUE(r.ended.empty());
    r.at(300);
    EXPECT_FALSE(r.audio.isPlaying(1));
    ASSERT_EQ(r.ended.size(), 1u);
    EXPECT_TRUE(r.ended[0].completed);
    EXPECT_EQ(r.ended[0].channel, 1);
    EXPECT_EQ(r.ended[0].sound, tap);
}

TEST(SilentAudio, LoopsDurationPauseAndStop) {
    Rig r;
    auto s = r.audio.loadSound(writeFixture("loop.wav", wav(100)));
    struct Case {
        const char* name;
        PlayOptions options;
        double endsAt; // ms; 0 = still playing at 10 s
    };
    // loops counts the extra passes: 2 gives 3 × 100 = 300 ms, and -1 never ends by itself. With
    // both limits set the earlier one wins: 250 ms falls in the third pass, while one extra loop
    // is over at 200 ms, long before 5000.
    const Case cases[] = {
        {"once", {}, 100},
        {"two extra loops", {.loops = 2}, 300},
        {"endless", {.loops = -1}, 0},
        {"duration cuts the loops", {.loops = -1, .durationMs = 250}, 250},
        {"loops end before the duration", {.loops = 1, .durationMs = 5000}, 200},
    };
    for (const Case& c : cases) {
        // A new rig for each case starts the clock at 0 with no events left over.
        Rig x;
        auto h = x.audio.loadSound(writeFixture("loop.wav", wav(100)));
        x.audio.play(h, x.notify(c.options));
        for (double t = 0; t <= 10000 && x.ended.empty(); t += 1000.0 / 60)
            x.at(t);
        if (c.endsAt == 0) {
            EXPECT_TRUE(x.ended.empty()) << c.name;
            EXPECT_TRUE(x.audio.isPlaying()) << c.name;
        } else {
            ASSERT_EQ(x.ended.size(), 1u) << c.name;
            // The end is noticed on the first frame at or after it. The summed t can fall a hair
            // short of 100 and slip to about 116.67, which the extra 0.01 allows for.
            EXPECT_NEAR(x.now, c.endsAt, 1000.0 / 60 + 0.01) << c.name;
            EXPECT_GE(x.now, c.endsAt) << c.name;
        }
    }

    // Paused time does not count; stop reports an early end.
    r.audio.play(s, r.notify());
    // 50 of the 100 ms are used before the pause. The clock stands at 1000 on resuming, so the
    // other 50 run out at 1050.
    r.at(50);
    r.audio.pause();
    EXPECT_TRUE(r.audio.isPaused(1));
    r.at(1000);
    EXPECT_TRUE(r.ended.empty());
    r.audio.resume();
    r.at(1049);
    EXPECT_TRUE(r.ended.empty());
    r.at(1050);
    ASSERT_EQ(r.ended.size(), 1u);
    r.audio.play(s, r.notify({.loops = -1}));
    r.audio.stop(1);
    EXPECT_EQ(r.ended.size(), 1u); // not inside stop()
    r.at(1060);
    ASSERT_EQ(r.ended.size(), 2u);
    EXPECT_FALSE(r.ended[1].completed);
}

TEST(SilentAudio, ChannelsReservedBusyAndExhausted) {
    Rig r;
    auto s = r.audio.loadSound(writeFixture("ch.wav", wav(1000)));
    r.audio.reserveChannels(1);
    EXPECT_EQ(r.audio.play(s).channel, 2); // 1 is kept for whoever names it
    EXPECT_EQ(r.audio.play(s, r.notify({.channel = 1})).channel, 1);
    // Playing on a busy channel ends what was there.
    EXPECT_EQ(r.audio.play(s, {.channel = 1}).channel, 1);
    // Only 1 ms of a 1000 ms sound has passed, so this event can only come from the replacement.
    r.at(1);
    ASSERT_EQ(r.ended.size(), 1u);
    EXPECT_FALSE(r.ended[0].completed);
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(r.audio.play(s).channel, i);
    EXPECT_FALSE(r.audio.play(s).played()); // every unreserved channel busy
    EXPECT_FALSE(r.audio.play(s, {.channel = 9}).played());
    EXPECT_FALSE(r.audio.play({}).played());
    EXPECT_FALSE(r.audio.loadSound("/nonexistent/x.wav").isValid());
    EXPECT_FALSE(r.audio.loadStream(writeFixture("bad.mp3", "not audio")).isValid());
    // The five refusals above: no free channel, channel 9 of 8, an empty handle, a missing file
    // and a file that is not audio.
    EXPECT_EQ(r.printed.size(), 5u);
    // An unloaded sound stops, and its handle plays nothing afterwards.
    r.audio.unload(s);
    EXPECT_FALSE(r.audio.isPlaying());
    EXPECT_FALSE(r.audio.play(s).played());
}

TEST(SilentAudio, VolumesAreMasterTimesChannel) {
    Rig r;
    r.audio.setVolume(1, 0.25);
    EXPECT_DOUBLE_EQ(r.audio.volume(1), 0.25);
    EXPECT_DOUBLE_EQ(r.audio.volume(2), 1);
    r.audio.setMasterVolume(0);
    EXPECT_DOUBLE_EQ(r.audio.masterVolume(), 0);
    EXPECT_DOUBLE_EQ(r.audio.volume(1), 0.25); // the channel keeps its own setting
    r.audio.setMasterVolume(3);
    EXPECT_DOUBLE_EQ(r.audio.masterVolume(), 1);
    // Channel 0 sets every channel at once, and -1 is clamped to 0; channel 5, never set by
    // itself, shows both.
    r.audio.setVolume(0, -1);
    EXPECT_DOUBLE_EQ(r.audio.volume(5), 0);
}

TEST(SilentAudio, TwoTracksAlternateThroughCallbacksAndEveryPlayIsRecorded) {
    Rig r;
    engine::audio::SoundHandle tracks[2] = {r.audio.loadStream(writeFixture("m1.mp3", mp3(40, true, false))),
                                            r.audio.loadStream(writeFixture("m2.wav", wav(700)))};
    r.audio.reserveChannels(1);
    std::vector<int> order;
    // A std::function, since the lambda has to call itself by name. The completion callback copies
    // i, a parameter gone by the time it runs, and refers to the other locals, which must live as
    // long as updates are made.
    std::function<void(int)> playTrack = [&](int i) {
        order.push_back(i);
        r.audio.play(tracks[i], {.channel = 1,
                                 .fadeInMs = 500,
                                 .onComplete =
                                     [&, i](const CompletionEvent& e) {
                                         if (e.completed) playTrack(1 - i);
                                     },
                                 .label = i == 0 ? "music_1" : "music_2"});
    };
    playTrack(0);
    // Tracks start at about 0, 1045, 1745, 2790 and 3490 ms; the sixth would start near 4535,
    // after the loop ends.
    for (double t = 0; t <= 4000; t += 1000.0 / 60)
        r.at(t);
    // 40 frames ≈ 1045 ms, then 700 ms, and round again.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(r.audio.played().size(), 5u);
    EXPECT_EQ(r.audio.played().front(), "music_1");
    EXPECT_EQ(r.audio.played()[1], "music_2");

    auto s = r.audio.loadSound(writeFixture("p.wav", wav(10)));
    // Ten plays past the limit show that the history stops growing and still ends with the newest
    // entry. Without a label, a play is recorded under its file path.
    for (size_t i = 0; i < engine::audio::Audio::playedLimit + 10; ++i)
        r.audio.play(s, {.channel = 2});
    EXPECT_EQ(r.audio.played().size(), engine::audio::Audio::playedLimit);
    EXPECT_EQ(r.audio.played().back(), writeFixture("p.wav", wav(10)));
}

TEST(SilentAudio, SuspendPausesOnlyWhatWasPlaying) {
    Rig r;
    auto s = r.audio.loadSound(writeFixture("sus.wav", wav(1000)));
    r.audio.play(s, {.channel = 1});
    r.audio.play(s, {.channel = 2});
    r.audio.pause(2); // the game's own pause
    // Channel 2 is already paused here, so the suspend must remember only channel 1; otherwise
    // resuming would undo the game's own pause.
    r.audio.pauseForSuspend();
    EXPECT_TRUE(r.audio.isPaused(1));
    r.audio.resumeAfterSuspend();
    EXPECT_FALSE(r.audio.isPaused(1));
    EXPECT_TRUE(r.audio.isPaused(2));
}
