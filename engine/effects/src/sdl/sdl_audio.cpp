#include "engine/effects/sdl_audio.h"

#include "engine/effects/sound_file.h"
#include "engine/engine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <mutex>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <filesystem>
#endif

namespace engine::effects {

namespace {

constexpr int kMusicEvent = -1; // the music stream finished

// SDL_mixer's finish callbacks carry no user pointer, so they post here, under a lock: they run on
// the mixer's thread (or inside a halt on ours).
std::mutex gEndedLock;
std::vector<int> gEnded; // SDL channel numbers, or kMusicEvent
std::atomic<bool> gOpen{false};

void channelFinished(int sdlChannel) {
    std::lock_guard lock(gEndedLock);
    gEnded.push_back(sdlChannel);
}

void musicFinished() {
    std::lock_guard lock(gEndedLock);
    gEnded.push_back(kMusicEvent);
}

int mixVolume(double v) {
    return static_cast<int>(v * MIX_MAX_VOLUME + 0.5);
}

#ifdef __EMSCRIPTEN__
// A browser lets a page's sound start only with the player's first touch, and the sound files
// come after the first screen. Until the mixer is open and a sound's file is here, its voices run
// silently on the frame clock, as the silent backend's do; a stream then starts for real, from its
// beginning, and a sound played later is heard.
SdlAudio* gWebAudio = nullptr; // the one open mixer, for the page's first-touch call

bool fileHere(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}
#endif

} // namespace

class SdlAudio final : public ChannelAudio {
public:
    SdlAudio(int channels, PrintFn print) : ChannelAudio(channels, std::move(print)) {}
    ~SdlAudio() override {
        stop();
        for (auto* m : ownedMusic_)
            Mix_FreeMusic(m);
        for (auto* c : ownedChunks_)
            Mix_FreeChunk(c);
#ifdef __EMSCRIPTEN__
        if (gWebAudio == this) gWebAudio = nullptr;
        if (!live_) {
            gOpen = false;
            return;
        }
#endif
        Mix_ChannelFinished(nullptr);
        Mix_HookMusicFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gOpen = false;
    }

    bool open(std::string& error) {
        if (gOpen.exchange(true)) {
            error = "audio: the mixer is already open";
            return false;
        }
#ifdef __EMSCRIPTEN__
        silent_.assign(static_cast<size_t>(channelCount()) + 1, false);
        gWebAudio = this;
        return true; // the device opens with the first touch (unlock)
    }

    void setRemoteFiles(RemoteFiles* files) {
        remote_ = files;
    }

    // The player's first touch: the browser now lets the page play sound.
    bool unlock() {
        if (live_) return true;
        std::string error;
        if (!openDevice(error)) {
            print(error + "; sounds stay silent");
            return false;
        }
        live_ = true;
        for (int c = 1; c <= channelCount(); ++c)
            if (!silent_[static_cast<size_t>(c)]) Mix_Volume(c - 1, mixVolume(heardVolume(c)));
        return true;
    }
    bool isLive() const {
        return live_;
    }

private:
    bool openDevice(std::string& error) {
#endif
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("audio: no audio device (") + SDL_GetError() + ")";
            gOpen = false;
            return false;
        }
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            error = std::string("audio: cannot open the audio device (") + Mix_GetError() + ")";
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            gOpen = false;
            return false;
        }
        Mix_AllocateChannels(channelCount());
        Mix_ChannelFinished(channelFinished);
        Mix_HookMusicFinished(musicFinished);
        return true;
    }

protected:
    bool openSound(Sound& s, std::string& error) override {
#ifdef __EMSCRIPTEN__
        // Only the length now (from the file, or from the listing while the file is on its way);
        // the mixer opens the file when it first plays it.
        if (!fileHere(s.path)) {
            const auto facts = remote_ ? remote_->facts(s.path) : std::nullopt;
            if (!facts) {
                error = "audio: cannot open " + s.path;
                return false;
            }
            s.lengthMs = facts->lengthMs;
            remote_->fetch(s.path, FetchPriority::Background);
            return true;
        }
        if (!live_) {
            auto length = soundFileLength(s.path);
            if (!length.ms) {
                error = "audio: cannot open " + s.path + " (" + length.error + ")";
                return false;
            }
            s.lengthMs = *length.ms;
            return true;
        }
#endif
        return openNative(s, error);
    }

    // Decodes a sound or opens a stream with the mixer, which must be open.
    bool openNative(Sound& s, std::string& error) {
        auto length = soundFileLength(s.path);
        if (s.stream) {
            Mix_Music* m = Mix_LoadMUS(s.path.c_str());
            if (!m) {
                error = "audio: cannot open " + s.path + " (" + Mix_GetError() + ")";
                return false;
            }
            ownedMusic_.push_back(m);
            s.native = m;
            s.lengthMs = length.ms.value_or(Mix_MusicDuration(m) * 1000.0);
        } else {
            Mix_Chunk* c = Mix_LoadWAV(s.path.c_str());
            if (!c) {
                error = "audio: cannot load " + s.path + " (" + Mix_GetError() + ")";
                return false;
            }
            ownedChunks_.push_back(c);
            s.native = c;
            int freq = 0, chans = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&freq, &format, &chans);
            double bytesPerMs = freq * chans * (SDL_AUDIO_BITSIZE(format) / 8) / 1000.0;
            s.lengthMs = length.ms.value_or(bytesPerMs > 0 ? c->alen / bytesPerMs : 0);
        }
        return true;
    }

    void closeSound(Sound& s) override {
        if (!s.native) return; // never opened by the mixer
        if (s.stream) {
            auto* m = static_cast<Mix_Music*>(s.native);
            if (musicChannel_ && voice(musicChannel_).sound.isValid() &&
                sound(voice(musicChannel_).sound) == &s)
                Mix_HaltMusic();
            std::erase(ownedMusic_, m);
            Mix_FreeMusic(m);
        } else {
            auto* c = static_cast<Mix_Chunk*>(s.native);
            std::erase(ownedChunks_, c);
            Mix_FreeChunk(c); // halts the channels that play it
        }
        s.native = nullptr;
    }

    bool startVoice(int channel, const Sound& s, const audio::PlayOptions& o) override {
#ifdef __EMSCRIPTEN__
        if (!ensureNative(s)) {
            if (s.stream) {
                if (musicChannel_ && musicChannel_ != channel) ChannelAudio::stop(musicChannel_);
                musicChannel_ = channel;
            }
            silent_[static_cast<size_t>(channel)] = true;
            return true;
        }
        silent_[static_cast<size_t>(channel)] = false;
#endif
        const int fade = o.fadeInMs > 0 ? static_cast<int>(o.fadeInMs) : 0;
        if (s.stream) {
            if (musicChannel_ && musicChannel_ != channel)
                ChannelAudio::stop(musicChannel_); // one stream at once
            // Mix_PlayMusic counts plays (0 and 1 both play once); we count extra plays.
            const int plays = o.loops < 0 ? -1 : o.loops + 1;
            auto* m = static_cast<Mix_Music*>(s.native);
            if ((fade ? Mix_FadeInMusic(m, plays, fade) : Mix_PlayMusic(m, plays)) != 0) return false;
            musicChannel_ = channel;
            return true;
        }
        auto* c = static_cast<Mix_Chunk*>(s.native);
        const int ch = channel - 1;
        return (fade ? Mix_FadeInChannel(ch, c, o.loops, fade) : Mix_PlayChannel(ch, c, o.loops)) == ch;
    }

    void stopVoice(int channel, const Sound& s) override {
#ifdef __EMSCRIPTEN__
        if (silent_[static_cast<size_t>(channel)]) {
            silent_[static_cast<size_t>(channel)] = false;
            if (s.stream && musicChannel_ == channel) musicChannel_ = 0;
            return;
        }
#endif
        if (s.stream) {
            Mix_HaltMusic();
            if (musicChannel_ == channel) musicChannel_ = 0;
        } else {
            Mix_HaltChannel(channel - 1);
        }
        // A halt may report the end at once: that end is this stop's, not a later voice's.
        std::lock_guard lock(gEndedLock);
        std::erase(gEnded, s.stream ? kMusicEvent : channel - 1);
    }

    void pauseVoice(int channel, const Sound& s) override {
        if (isSilent(channel)) return;
        if (s.stream)
            Mix_PauseMusic();
        else
            Mix_Pause(channel - 1);
    }
    void resumeVoice(int channel, const Sound& s) override {
        if (isSilent(channel)) return;
        if (s.stream)
            Mix_ResumeMusic();
        else
            Mix_Resume(channel - 1);
    }
    void applyVolume(int channel, const Sound* playing, double heard) override {
#ifdef __EMSCRIPTEN__
        if (!live_ || isSilent(channel)) return; // set when the voice starts for real
#endif
        if (playing && playing->stream)
            Mix_VolumeMusic(mixVolume(heard));
        else
            Mix_Volume(channel - 1, mixVolume(heard));
    }

    void poll(double nowMs) override {
        std::vector<int> ended;
        {
            std::lock_guard lock(gEndedLock);
            ended.swap(gEnded);
        }
        for (int e : ended) {
            int channel = e == kMusicEvent ? musicChannel_ : e + 1;
            if (e == kMusicEvent) musicChannel_ = 0;
            if (channel > 0) voiceEnded(channel, true);
        }
        // Durations on the frame clock, as the silent backend keeps them.
        for (int c = 1; c <= channelCount(); ++c) {
            const Voice& v = voice(c);
            if (!v.active || v.paused || !v.options.durationMs) continue;
            if (nowMs - v.startMs - v.pausedMs >= *v.options.durationMs) {
                if (const Sound* s = sound(v.sound)) stopVoice(c, *s);
                voiceEnded(c, true);
            }
        }
#ifdef __EMSCRIPTEN__
        pollSilent(nowMs);
#endif
    }

private:
#ifdef __EMSCRIPTEN__
    bool isSilent(int channel) const {
        return silent_[static_cast<size_t>(channel)];
    }

    // The mixer's own sound or stream, opened now when the mixer is open and the file is here.
    bool ensureNative(const Sound& s) {
        if (s.native) return true;
        if (!live_ || !fileHere(s.path)) return false;
        std::string error;
        // The record is the backend's to fill; the sound itself sits in a non-const table.
        if (!openNative(const_cast<Sound&>(s), error)) {
            print(error);
            return false;
        }
        return true;
    }

    void pollSilent(double nowMs) {
        for (int c = 1; c <= channelCount(); ++c) {
            if (!isSilent(c)) continue;
            const Voice& v = voice(c);
            const Sound* s = sound(v.sound);
            if (!v.active || !s) {
                silent_[static_cast<size_t>(c)] = false;
                continue;
            }
            if (v.paused) continue;
            if (s->stream) {
                // Music waits for the mixer and its file, then starts from its beginning.
                if (!ensureNative(*s)) continue;
                const int plays = v.options.loops < 0 ? -1 : v.options.loops + 1;
                const int fade = v.options.fadeInMs > 0 ? static_cast<int>(v.options.fadeInMs) : 0;
                auto* m = static_cast<Mix_Music*>(s->native);
                if ((fade ? Mix_FadeInMusic(m, plays, fade) : Mix_PlayMusic(m, plays)) != 0) continue;
                Mix_VolumeMusic(mixVolume(heardVolume(c)));
                musicChannel_ = c;
                silent_[static_cast<size_t>(c)] = false;
                continue;
            }
            const auto end = voiceEndMs(s->lengthMs, v.options);
            if (end && nowMs - v.startMs - v.pausedMs >= *end) {
                silent_[static_cast<size_t>(c)] = false;
                voiceEnded(c, true);
            }
        }
    }

    bool live_ = false;             // the mixer is open
    RemoteFiles* remote_ = nullptr; // the sound files still on their way
    std::vector<bool> silent_;      // by channel (1-based): a voice running without the mixer
#else
    bool isSilent(int) const {
        return false;
    }
#endif
    int musicChannel_ = 0;
    std::vector<Mix_Music*> ownedMusic_;
    std::vector<Mix_Chunk*> ownedChunks_;
};

std::unique_ptr<ChannelAudio> createAudio(const AudioOptions& options) {
    if (!options.headless) {
        auto sdl = std::make_unique<SdlAudio>(options.channels, options.print);
        std::string error;
        if (sdl->open(error)) return sdl;
        if (options.print)
            options.print(error + "; sounds stay silent");
        else
            SDL_Log("%s; sounds stay silent", error.c_str());
    }
    return std::make_unique<SilentAudio>(options.channels, options.print);
}

AudioBinding::AudioBinding(Engine& engine, ChannelAudio& audio)
    : engine_(engine), alive_(std::make_shared<ChannelAudio*>(&audio)) {
#ifdef __EMSCRIPTEN__
    if (auto* sdl = dynamic_cast<SdlAudio*>(&audio)) sdl->setRemoteFiles(engine.app().remoteFiles());
#endif
    audio.update(engine.now());
    engine.app().addStateProvider([alive = std::weak_ptr<ChannelAudio*>(alive_)](nlohmann::json& state) {
        auto a = alive.lock();
        if (!a || !*a) return;
        const auto& played = (*a)->played();
        auto sounds = nlohmann::json::array();
        for (size_t i = played.size() > 50 ? played.size() - 50 : 0; i < played.size(); ++i)
            sounds.push_back(played[i]);
        state["sounds"] = std::move(sounds);
    });
    frameListener_ =
        engine.runtime().addEnterFrameListener([&audio](const FrameEvent& e) { audio.update(e.time); });
    // Frames may not run while the app is away: bring the audio clock up to date first, so the
    // time away is counted as paused time.
    systemListener_ = engine.app().onSystemEvent([&audio, &engine](SystemEvent e) {
        if (e == SystemEvent::Suspend) {
            audio.update(engine.now());
            audio.pauseForSuspend();
        } else if (e == SystemEvent::Resume) {
            audio.update(engine.now());
            audio.resumeAfterSuspend();
        }
    });
}

AudioBinding::~AudioBinding() {
    *alive_ = nullptr;
    engine_.runtime().removeEnterFrameListener(frameListener_);
    engine_.app().removeSystemListener(systemListener_);
}

} // namespace engine::effects

#ifdef __EMSCRIPTEN__
// The page calls this from its handler of the player's first touch (web/kestrelle-page.js):
// 1 when sound now plays.
extern "C" EMSCRIPTEN_KEEPALIVE int kestrelle_audio_unlock() {
    using engine::effects::gWebAudio;
    return gWebAudio && gWebAudio->unlock() ? 1 : 0;
}
#endif
