// progression_support.h — what the progression and preference tests share: virtual time bound to
// the game's timers, a scratch documents folder, and an audio that records instead of playing.
#pragma once

#include "fresh_folder.h"

#include "Utils/Utils.h"
#include "Utils/files.h"
#include "Utils/notifications.h"
#include "Utils/times.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "engine/timers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace progression_test {

// Virtual wall clock and frame clock bound to `times`, a fresh documents folder per test.
class VirtualTime : public ::testing::Test {
protected:
    void SetUp() override {
        times::bind(clock, scheduler);
        documents = testfolders::freshDocuments("progression");
        filesPath::setRoots(
            {.resources = KESTRELLE_FIXTURES_DIR "/services/progression", .documents = documents.string()});
        utils::clearPrintedLines();
        notifications::reset();
    }
    void TearDown() override {
        times::unbind();
        notifications::reset();
    }

    // Runs `ms` of app time in frames of `frameMs`, firing due timers; the wall clock follows.
    void advance(double ms, double frameMs = 250) {
        for (double done = 0; done < ms; done += frameMs) {
            clock.advanceMs(std::min(frameMs, ms - done));
            scheduler.update(clock.frameMs());
        }
    }
    // The app spends `seconds` in the background: no timer runs, the wall clock moves on.
    void suspendFor(int64_t seconds) {
        scheduler.suspend();
        clock.moveEpoch(seconds);
        scheduler.resumeAll(clock.frameMs());
    }
    bool printed(const std::string& line) const {
        for (const auto& l : utils::printedLines())
            if (l == line) return true;
        return false;
    }

    engine::VirtualClock clock{
        times::osTime(times::DateRecord{.year = 2026, .month = 3, .day = 10, .hour = 12})};
    engine::TimerScheduler scheduler;
    std::filesystem::path documents;
};

// Plays nothing; keeps what was loaded and played, the volumes, and lets a test end a sound.
class RecordingAudio final : public engine::audio::Audio {
public:
    using SoundHandle = engine::audio::SoundHandle;
    struct Play {
        SoundHandle sound;
        engine::audio::PlayOptions options;
        int channel = 0;
    };

    SoundHandle loadSound(const std::string& path) override { return load(path); }
    SoundHandle loadStream(const std::string& path) override { return load(path); }
    void unload(SoundHandle) override {}
    std::optional<double> lengthMs(SoundHandle s) const override {
        return s.isValid() ? std::optional<double>(1000) : std::nullopt;
    }
    engine::audio::PlayResult play(SoundHandle sound, engine::audio::PlayOptions options) override {
        played_.push_back(options.label.empty() ? paths_[sound.id] : options.label);
        if (!sound.isValid()) return {};
        int channel = options.channel;
        if (channel == 0)
            for (channel = reserved_ + 1; playing_.contains(channel); ++channel) {
            }
        finish(channel, false);
        plays.push_back({sound, options, channel});
        playing_[channel] = plays.size() - 1;
        return {.channel = channel};
    }
    void stop(int channel) override { finish(channel, false); }
    void pause(int channel) override { paused_[channel] = true; }
    void resume(int channel) override { paused_[channel] = false; }
    bool isPlaying(int channel) const override { return playing_.contains(channel); }
    bool isPaused(int channel) const override { return paused_.contains(channel) && paused_.at(channel); }
    void setMasterVolume(double v) override { master_ = v; }
    double masterVolume() const override { return master_; }
    void setVolume(int channel, double v) override {
        if (channel == 0) { // every channel
            volumes_.clear();
            allVolume_ = v;
        } else {
            volumes_[channel] = v;
        }
    }
    double volume(int channel) const override {
        return volumes_.contains(channel) ? volumes_.at(channel) : allVolume_;
    }
    void reserveChannels(int count) override { reserved_ = count; }
    int reservedChannels() const override { return reserved_; }
    int channelCount() const override { return 16; }
    void update(double) override {}
    const std::deque<std::string>& played() const override { return played_; }

    // The sound on the channel plays to its end: its callback runs as the engine would run it.
    void finish(int channel, bool completed = true) {
        const auto it = playing_.find(channel);
        if (it == playing_.end()) return;
        const Play p = plays[it->second];
        playing_.erase(it);
        if (p.options.onComplete)
            p.options.onComplete({.channel = channel, .sound = p.sound, .completed = completed});
    }
    std::string pathOf(SoundHandle s) const { return paths_.contains(s.id) ? paths_.at(s.id) : ""; }
    std::string labelOn(int channel) const {
        return playing_.contains(channel) ? plays[playing_.at(channel)].options.label : "";
    }

    std::vector<Play> plays;
    std::vector<std::string> missing; // files that "failed to load"
    std::vector<std::string> loads;   // every load asked for, in order

private:
    SoundHandle load(const std::string& path) {
        loads.push_back(path);
        for (const auto& m : missing)
            if (path.ends_with(m)) return {};
        paths_[next_] = path;
        return {next_++};
    }
    uint32_t next_ = 1;
    std::map<uint32_t, std::string> paths_;
    std::map<int, size_t> playing_;
    std::map<int, bool> paused_;
    std::map<int, double> volumes_;
    double allVolume_ = 1.0;
    double master_ = 1;
    int reserved_ = 0;
    std::deque<std::string> played_;
};

} // namespace progression_test
