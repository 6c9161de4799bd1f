// audio.h — the engine's audio channels, as the game sees them.
//
// What it does: loads sounds (decoded whole into memory) and streams (music, read as it plays),
// plays them on numbered channels with loops, a duration, a fade-in and an on-complete callback,
// and keeps a master volume, per-channel volumes and a count of reserved channels.
//
// Notes:
// - Channels are numbered 1..channelCount(). Channel 0 in play() means "the first free channel
//   above the reserved ones"; channel 0 in stop/pause/resume/isPlaying means every channel.
// - Reserved channels (1..reservedChannels()) are never picked automatically; a caller plays on
//   them by number (the game keeps channel 1 for music).
// - Callbacks never run inside play/stop/pause: they are queued and run from update(), which the
//   frame loop calls once a frame on the main thread. A callback may play or stop anything.
// - Every play() is recorded (its label, or the file path when no label is given) for the test
//   driver's state.sounds, even when the volume is 0.
// - Backends: SDL_mixer on a device; a silent one headless or with no audio device, which keeps
//   the same timing (a sound ends after its real length), so callbacks fire in tests too.
//
// Dependencies: none (no SDL); the backends live in engine/effects.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace engine::audio {

// A loaded sound or stream. id 0 is "nothing loaded"; playing it plays nothing.
struct SoundHandle {
    uint32_t id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(SoundHandle, SoundHandle) = default;
};

struct CompletionEvent {
    int channel = 0;
    SoundHandle sound;
    bool completed = false; // true: played to its end (or its duration); false: stopped early
};

using CompletionCallback = std::function<void(const CompletionEvent&)>;

struct PlayOptions {
    int channel = 0;                  // 0: first free unreserved channel
    int loops = 0;                    // extra plays after the first; -1 repeats until stopped
    std::optional<double> durationMs; // stop after this long (ms) even when loops remain
    double fadeInMs = 0;              // volume ramps from 0 over this long (ms)
    CompletionCallback onComplete;    // runs from update(), on the main thread
    std::string label;                // what the played-sounds record shows; the path when empty
};

struct PlayResult {
    int channel = 0; // the channel used; 0 when nothing played (bad handle, no free channel)
    bool played() const { return channel != 0; }
};

class Audio {
public:
    virtual ~Audio() = default;

    // An invalid handle when the file is missing or cannot be decoded (one printed line).
    virtual SoundHandle loadSound(const std::string& path) = 0;
    virtual SoundHandle loadStream(const std::string& path) = 0;
    // Stops the channels playing it first.
    virtual void unload(SoundHandle sound) = 0;
    // The length of one play in ms, or nothing for an invalid handle.
    virtual std::optional<double> lengthMs(SoundHandle sound) const = 0;

    // Playing on a busy channel stops what played there first (its callback gets completed=false).
    virtual PlayResult play(SoundHandle sound, PlayOptions options = {}) = 0;
    virtual void stop(int channel = 0) = 0;
    virtual void pause(int channel = 0) = 0;
    virtual void resume(int channel = 0) = 0;
    // channel 0: any channel.
    virtual bool isPlaying(int channel = 0) const = 0; // playing, paused or not
    virtual bool isPaused(int channel = 0) const = 0;

    // Volumes are 0..1; the heard volume of a channel is master × channel.
    virtual void setMasterVolume(double volume) = 0;
    virtual double masterVolume() const = 0;
    virtual void setVolume(int channel, double volume) = 0; // channel 0: every channel
    virtual double volume(int channel) const = 0;

    virtual void reserveChannels(int count) = 0;
    virtual int reservedChannels() const = 0;
    virtual int channelCount() const = 0;

    // Advance the audio clock to `nowMs` (frame time, never backwards) and run due callbacks.
    virtual void update(double nowMs) = 0;

    // The most recent plays, oldest first (the labels, or paths), at most playedLimit.
    static constexpr size_t playedLimit = 200;
    virtual const std::deque<std::string>& played() const = 0;
};

} // namespace engine::audio
