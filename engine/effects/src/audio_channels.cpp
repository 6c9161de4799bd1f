/*
 * Keeps the books for a fixed set of numbered playback channels and leaves the sound itself to
 * backend hooks such as openSound, startVoice and poll. Channels count from 1, and 0 stands for
 * "all" or "pick a free one". Time moves only through update, which sets the clock, lets the
 * backend report ended voices through voiceEnded, and then runs the completion callbacks queued
 * there. SilentAudio is a backend that plays nothing and works out from the file's length when a
 * voice would have ended.
 */
#include "engine/effects/audio_channels.h"

#include "engine/effects/sound_file.h"

#include <algorithm>
#include <cstdio>

namespace engine::effects {

using audio::PlayOptions;
using audio::PlayResult;
using audio::SoundHandle;

// There is at least one channel. volumes_ takes its size from channels_, so channels_ has to be
// declared first.
ChannelAudio::ChannelAudio(int channels, PrintFn print)
    : channels_(static_cast<size_t>(std::max(1, channels))), volumes_(channels_.size(), 1.0),
      print_(std::move(print)) {}

void ChannelAudio::print(const std::string& line) const {
    if (print_)
        print_(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

SoundHandle ChannelAudio::load(const std::string& path, bool stream) {
    Sound s{.path = path, .stream = stream};
    std::string error;
    // A sound that fails to open is never stored, so it uses up no id.
    if (path.empty() || !openSound(s, error)) {
        print(error.empty() ? "audio: cannot load \"" + path + "\"" : error);
        return {};
    }
    sounds_.push_back(std::move(s));
    // The id is the position plus one: the first sound loaded gets 1.
    return {static_cast<uint32_t>(sounds_.size())};
}

SoundHandle ChannelAudio::loadSound(const std::string& path) {
    return load(path, false);
}
SoundHandle ChannelAudio::loadStream(const std::string& path) {
    return load(path, true);
}

const ChannelAudio::Sound* ChannelAudio::sound(SoundHandle h) const {
    if (!h.isValid() || h.id > sounds_.size()) return nullptr;
    const Sound& s = sounds_[h.id - 1];
    // load refuses an empty path, so an empty one marks a slot that unload has cleared.
    return s.path.empty() ? nullptr : &s;
}

void ChannelAudio::unload(SoundHandle h) {
    if (!sound(h)) return;
    // Voices stop while the sound is still open. After the reset below, stopOne could no longer
    // look it up and would skip the backend's stopVoice.
    for (int c = 1; c <= channelCount(); ++c)
        if (voice(c).active && voice(c).sound == h) stopOne(c);
    Sound& s = sounds_[h.id - 1];
    closeSound(s);
    s = Sound{}; // the id is never reused, so a stale handle plays nothing
}

std::optional<double> ChannelAudio::lengthMs(SoundHandle h) const {
    const Sound* s = sound(h);
    return s ? std::optional(s->lengthMs) : std::nullopt;
}

ChannelAudio::Voice* ChannelAudio::voiceAt(int channel) {
    // Channel 0 fails here too, which is how play notices that freeChannel found nothing.
    if (channel < 1 || channel > channelCount()) return nullptr;
    return &channels_[static_cast<size_t>(channel - 1)];
}

int ChannelAudio::freeChannel() const {
    // Reserved channels are passed over and are reached only by asking for them by number. With 2
    // of 8 reserved, the search covers 3 to 8.
    for (int c = reserved_ + 1; c <= channelCount(); ++c)
        if (!voice(c).active) return c;
    return 0;
}

PlayResult ChannelAudio::play(SoundHandle h, PlayOptions options) {
    const Sound* s = sound(h);
    if (!s) {
        print("audio: play of a sound that is not loaded");
        return {};
    }
    int channel = options.channel == 0 ? freeChannel() : options.channel;
    if (!voiceAt(channel)) {
        print(options.channel == 0 ? "audio: no free channel for " + s->path
                                   : "audio: no channel " + std::to_string(options.channel));
        return {};
    }
    // A busy channel is taken over: its old voice ends first, and its callback is queued with
    // completed = false.
    if (voice(channel).active) stopOne(channel);
    // Every negative count means looping without end, so they are all brought to -1.
    if (options.loops < -1) options.loops = -1;
    options.channel = channel;
    if (!startVoice(channel, *s, options)) {
        print("audio: could not start " + s->path);
        return {};
    }
    // The record is of what played, heard or not (a volume of 0 still counts).
    played_.push_back(options.label.empty() ? s->path : options.label);
    while (played_.size() > playedLimit)
        played_.pop_front();
    Voice& v = *voiceAt(channel);
    // Written only after the backend has started, so a failed start leaves the channel idle. The
    // start time is the clock of the last update, not the moment of the call.
    v = Voice{.active = true, .sound = h, .options = std::move(options), .startMs = nowMs_};
    // Volumes belong to channels and outlive voices, so each new voice must be given the current
    // one.
    applyVolume(channel, s, heardVolume(channel));
    return {channel};
}

void ChannelAudio::voiceEnded(int channel, bool completed) {
    Voice* v = voiceAt(channel);
    // An idle channel is ignored, so ending a voice twice queues its callback once.
    if (!v || !v->active) return;
    if (v->options.onComplete)
        pending_.push_back({std::move(v->options.onComplete),
                            {.channel = channel, .sound = v->sound, .completed = completed}});
    *v = Voice{};
}

void ChannelAudio::stopOne(int channel) {
    const Voice& v = voice(channel);
    // The backend stops before voiceEnded clears the voice that `v` refers to.
    if (const Sound* s = sound(v.sound)) stopVoice(channel, *s);
    voiceEnded(channel, false);
}

void ChannelAudio::stop(int channel) {
    for (int c = 1; c <= channelCount(); ++c)
        if ((channel == 0 || c == channel) && voice(c).active) stopOne(c);
}

void ChannelAudio::pause(int channel) {
    for (int c = 1; c <= channelCount(); ++c) {
        Voice& v = channels_[static_cast<size_t>(c - 1)];
        if ((channel == 0 || c == channel) && v.active && !v.paused) {
            // The lookup can be dereferenced because unload stops a sound's voices before clearing
            // it.
            pauseVoice(c, *sound(v.sound));
            v.paused = true;
            v.pausedAtMs = nowMs_;
        }
    }
}

void ChannelAudio::resume(int channel) {
    for (int c = 1; c <= channelCount(); ++c) {
        Voice& v = channels_[static_cast<size_t>(c - 1)];
        if ((channel == 0 || c == channel) && v.active && v.paused) {
            resumeVoice(c, *sound(v.sound));
            v.paused = false;
            // Resuming by hand also drops the suspend mark, so a later pause by the caller is not
            // undone by resumeAfterSuspend.
            v.pausedBySuspend = false;
            // Paused at 1000 and resumed at 1600 adds 600 ms, which SilentAudio takes off the time
            // played.
            v.pausedMs += nowMs_ - v.pausedAtMs;
        }
    }
}

void ChannelAudio::pauseForSuspend() {
    for (int c = 1; c <= channelCount(); ++c) {
        Voice& v = channels_[static_cast<size_t>(c - 1)];
        // Voices that were already paused are left unmarked and so stay paused after the suspend.
        if (v.active && !v.paused) {
            pause(c);
            v.pausedBySuspend = true;
        }
    }
}

void ChannelAudio::resumeAfterSuspend() {
    for (int c = 1; c <= channelCount(); ++c)
        if (voice(c).active && voice(c).pausedBySuspend) resume(c);
}

// A paused voice still counts as playing, since it holds its channel.
bool ChannelAudio::isPlaying(int channel) const {
    for (int c = 1; c <= channelCount(); ++c)
        if ((channel == 0 || c == channel) && voice(c).active) return true;
    return false;
}

bool ChannelAudio::isPaused(int channel) const {
    for (int c = 1; c <= channelCount(); ++c)
        if ((channel == 0 || c == channel) && voice(c).active && voice(c).paused) return true;
    return false;
}

double ChannelAudio::heardVolume(int channel) const {
    // No range check: callers pass 1 to channelCount().
    return master_ * volumes_[static_cast<size_t>(channel - 1)];
}

void ChannelAudio::setMasterVolume(double v) {
    master_ = std::clamp(v, 0.0, 1.0);
    // Idle channels are updated as well, with a null sound.
    for (int c = 1; c <= channelCount(); ++c)
        applyVolume(c, voice(c).active ? sound(voice(c).sound) : nullptr, heardVolume(c));
}

void ChannelAudio::setVolume(int channel, double v) {
    v = std::clamp(v, 0.0, 1.0);
    for (int c = 1; c <= channelCount(); ++c) {
        // Channel 0 writes every channel's own volume and leaves the master alone.
        if (channel != 0 && c != channel) continue;
        volumes_[static_cast<size_t>(c - 1)] = v;
        applyVolume(c, voice(c).active ? sound(voice(c).sound) : nullptr, heardVolume(c));
    }
}

double ChannelAudio::volume(int channel) const {
    if (channel == 0) return master_;
    if (channel < 1 || channel > channelCount()) return 0;
    return volumes_[static_cast<size_t>(channel - 1)];
}

void ChannelAudio::reserveChannels(int count) {
    reserved_ = std::clamp(count, 0, channelCount());
}

void ChannelAudio::update(double nowMs) {
    // The clock never runs backwards; an earlier time is ignored.
    if (nowMs > nowMs_) nowMs_ = nowMs;
    // Polling first lets a voice that ends now have its callback run in this same update.
    poll(nowMs_);
    // Callbacks may play or stop sounds (and queue further callbacks, run next update).
    auto due = std::move(pending_);
    // A moved-from container has no promised content, so it is emptied before callbacks add to it.
    pending_.clear();
    for (auto& p : due)
        p.callback(p.event);
}

// ---- silent backend ----

std::optional<double> voiceEndMs(double lengthMs, const PlayOptions& options) {
    std::optional<double> end;
    // A 400 ms sound with 2 loops plays three times and ends at 1200. A duration of 1000 cuts that
    // short, and an endless loop without a duration has no end.
    if (options.loops >= 0) end = lengthMs * (options.loops + 1);
    if (options.durationMs && (!end || *options.durationMs < *end)) end = std::max(0.0, *options.durationMs);
    return end;
}

SilentAudio::~SilentAudio() = default;

bool SilentAudio::openSound(Sound& sound, std::string& error) {
    auto length = soundFileLength(sound.path);
    if (!length.ms) {
        error = length.error;
        return false;
    }
    sound.lengthMs = *length.ms;
    return true;
}

void SilentAudio::poll(double nowMs) {
    for (int c = 1; c <= channelCount(); ++c) {
        const Voice& v = voice(c);
        // pausedMs grows only on resume, so a paused voice has to be skipped or its pause would
        // count as playing time.
        if (!v.active || v.paused) continue;
        const Sound* s = sound(v.sound);
        auto end = voiceEndMs(s ? s->lengthMs : 0, v.options);
        // Started at 1000 with 500 ms of pauses and an end of 1200, a voice finishes once the
        // clock reaches 2700. Reaching a set duration counts as completed too.
        if (end && nowMs - v.startMs - v.pausedMs >= *end) voiceEnded(c, true);
    }
}

} // namespace engine::effects
