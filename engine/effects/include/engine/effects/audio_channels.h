// audio_channels.h — what every audio backend shares: loaded sounds, channel bookkeeping,
// reserved channels, volumes, the played-sounds record and the queue that hands completion
// callbacks to the main thread.
//
// A backend supplies the voice itself (open a file, start, stop, pause a voice, set a heard volume)
// and reports each voice's end through voiceEnded(); callbacks then run from update().
//
// Dependencies: engine/audio.h only; no SDL.
#pragma once

#include "engine/audio.h"

#include <functional>
#include <string>
#include <vector>

namespace engine::effects {

using PrintFn = std::function<void(const std::string&)>;

class ChannelAudio : public audio::Audio {
public:
    static constexpr int defaultChannels = 32;

    explicit ChannelAudio(int channels = defaultChannels, PrintFn print = {});
    ~ChannelAudio() override = default;

    audio::SoundHandle loadSound(const std::string& path) override;
    audio::SoundHandle loadStream(const std::string& path) override;
    void unload(audio::SoundHandle sound) override;
    std::optional<double> lengthMs(audio::SoundHandle sound) const override;

    audio::PlayResult play(audio::SoundHandle sound, audio::PlayOptions options = {}) override;
    void stop(int channel = 0) override;
    void pause(int channel = 0) override;
    void resume(int channel = 0) override;
    bool isPlaying(int channel = 0) const override;
    bool isPaused(int channel = 0) const override;

    void setMasterVolume(double volume) override;
    double masterVolume() const override { return master_; }
    void setVolume(int channel, double volume) override;
    double volume(int channel) const override;

    void reserveChannels(int count) override;
    int reservedChannels() const override { return reserved_; }
    int channelCount() const override { return static_cast<int>(channels_.size()); }

    void update(double nowMs) override;
    const std::deque<std::string>& played() const override { return played_; }

    // The app went to the background: pause what plays and remember it; resumeAfterSuspend
    // resumes just those, so a channel the game paused itself stays paused.
    void pauseForSuspend();
    void resumeAfterSuspend();

protected:
    struct Sound {
        std::string path;
        bool stream = false;
        double lengthMs = 0;
        void* native = nullptr; // the backend's decoded sound or open stream
    };
    struct Voice {
        bool active = false;
        bool paused = false;
        bool pausedBySuspend = false;
        audio::SoundHandle sound;
        audio::PlayOptions options;
        double startMs = 0;    // audio clock when it started
        double pausedAtMs = 0; // while paused
        double pausedMs = 0;   // total time spent paused
    };

    // Opens the file: fills lengthMs and native; false with a one-line reason.
    virtual bool openSound(Sound& sound, std::string& error) = 0;
    virtual void closeSound(Sound& sound) = 0;
    // `channel` is 1-based; false when the backend could not start it.
    virtual bool startVoice(int channel, const Sound& sound, const audio::PlayOptions& options) = 0;
    virtual void stopVoice(int channel, const Sound& sound) = 0;
    virtual void pauseVoice(int channel, const Sound& sound) = 0;
    virtual void resumeVoice(int channel, const Sound& sound) = 0;
    // The heard volume (master × channel) changed; 0..1.
    virtual void applyVolume(int channel, const Sound* playing, double heard) = 0;
    // Called first in update(): reports voices that ended with voiceEnded().
    virtual void poll(double nowMs) = 0;

    // A voice ended by itself (completed) or was cut short; queues its callback.
    void voiceEnded(int channel, bool completed);
    const Voice& voice(int channel) const { return channels_[static_cast<size_t>(channel - 1)]; }
    const Sound* sound(audio::SoundHandle h) const;
    double heardVolume(int channel) const;
    double clockMs() const { return nowMs_; }
    void print(const std::string& line) const;

private:
    audio::SoundHandle load(const std::string& path, bool stream);
    Voice* voiceAt(int channel);
    int freeChannel() const;
    void stopOne(int channel);

    std::vector<Sound> sounds_; // handle id - 1 → sound; an unloaded slot keeps an empty path
    std::vector<Voice> channels_;
    std::vector<double> volumes_;
    double master_ = 1;
    int reserved_ = 0;
    double nowMs_ = 0;
    struct Pending {
        audio::CompletionCallback callback;
        audio::CompletionEvent event;
    };
    std::vector<Pending> pending_;
    std::deque<std::string> played_;
    PrintFn print_;
};

// The silent backend: no device, same timing. A voice ends when its real length (read from the
// WAV header or the MP3 frames) times its plays, or its duration, has passed on the frame clock;
// paused time does not count.
class SilentAudio final : public ChannelAudio {
public:
    explicit SilentAudio(int channels = defaultChannels, PrintFn print = {})
        : ChannelAudio(channels, std::move(print)) {}
    ~SilentAudio() override;

protected:
    bool openSound(Sound& sound, std::string& error) override;
    void closeSound(Sound&) override {}
    bool startVoice(int, const Sound&, const audio::PlayOptions&) override { return true; }
    void stopVoice(int, const Sound&) override {}
    void pauseVoice(int, const Sound&) override {}
    void resumeVoice(int, const Sound&) override {}
    void applyVolume(int, const Sound*, double) override {}
    void poll(double nowMs) override;
};

// When a voice of `lengthMs` per play, played 1 + loops times (loops -1: endless), capped by its
// duration, ends; nothing for endless.
std::optional<double> voiceEndMs(double lengthMs, const audio::PlayOptions& options);

} // namespace engine::effects
