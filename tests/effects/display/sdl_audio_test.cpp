// The SDL_mixer backend on SDL's dummy audio driver: real mixing threads, no sound card.
#include "engine/effects/sdl_audio.h"

#include "../sound_fixtures.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace engine::effects;
using engine::audio::CompletionEvent;

namespace {

// The length matters: the test reads it back from the loaded sound and allows 1 ms of difference.
std::string silentWav(const std::string& name, int ms) {
    return effects_test::writeFixture(name, effects_test::wav(ms, 22050));
}

// Updates on this thread until `done` or `limitMs` of real time.
void pump(ChannelAudio& audio, const std::function<bool()>& done, Uint64 limitMs = 3000) {
    // Running out of time is not reported, so callers must check afterwards what they waited for.
    // A `done` that already holds returns without a single update.
    const Uint64 start = SDL_GetTicks64();
    while (!done() && SDL_GetTicks64() - start < limitMs) {
        audio.update(static_cast<double>(SDL_GetTicks64()));
        SDL_Delay(5);
    }
}

} // namespace

TEST(SdlAudio, CallbacksComeOnTheMainThreadAfterTheMixerFinishes) {
    // Must come before createAudio, since SDL reads the variable when it starts its audio. The 1
    // replaces a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> printed;
    auto audio =
        createAudio({.headless = false, .print = [&](const std::string& l) { printed.push_back(l); }});
    if (dynamic_cast<SilentAudio*>(audio.get())) GTEST_SKIP() << "no dummy audio driver: " << printed.at(0);

    auto tap = audio->loadSound(silentWav("sdl_tap.wav", 120));
    auto music = audio->loadStream(silentWav("sdl_music.wav", 150));
    ASSERT_TRUE(tap.isValid() && music.isValid());
    EXPECT_NEAR(*audio->lengthMs(tap), 120, 1);

    std::vector<CompletionEvent> ended;
    // A default id belongs to no thread, so the comparison below fails if no callback ran.
    std::thread::id callbackThread;
    auto record = [&](const CompletionEvent& e) {
        ended.push_back(e);
        callbackThread = std::this_thread::get_id();
    };
    audio->reserveChannels(1);
    audio->setVolume(1, 0.25);
    EXPECT_EQ(
        audio->play(music, {.channel = 1, .fadeInMs = 50, .onComplete = record, .label = "music_1"}).channel,
        1);
    // No channel is named here; with channel 1 reserved and taken by the music, the tap lands on
    // 2.
    EXPECT_EQ(audio->play(tap, {.loops = 1, .onComplete = record}).channel, 2);
    pump(*audio, [&] { return ended.size() == 2; });
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[0].completed && ended[1].completed);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());

    // Stopped early: one callback, not completed, and nothing more from the mixer afterwards.
    ended.clear();
    // Looping without end, the tap cannot finish by itself, so the single event must come from
    // stop().
    audio->play(tap, {.channel = 3, .loops = -1, .onComplete = record});
    audio->pause(3);
    EXPECT_TRUE(audio->isPaused(3));
    audio->resume(3);
    audio->stop(3);
    // The condition is never true, so this runs the full 400 ms, over three lengths of the 120 ms
    // tap, giving a late second event time to show up.
    pump(
        *audio, [&] { return false; }, 400);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].completed);
    EXPECT_EQ(audio->played().front(), "music_1");
}
