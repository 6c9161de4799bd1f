/*
 * Keeps timers in one vector and fires the due ones from update(). Cancelling only marks an entry;
 * find() skips marked ones, so the handle is unknown at once, while the entry stays until the end
 * of an update. A running timer is described by its due time, a paused one by the time it has
 * left. Suspending freezes nowMs_, and resumeAll() moves running due times past the gap.
 */
#include "engine/timers.h"

#include <algorithm>

namespace engine {

TimerHandle TimerScheduler::add(TimerSpec params) {
    if (params.iterations == 0) params.iterations = 1;
    if (params.delayMs < 0) params.delayMs = 0;
    Entry e{.handle = next_++, .params = std::move(params), .dueMs = 0};
    e.dueMs = nowMs_ + e.params.delayMs;
    entries_.push_back(std::move(e));
    return entries_.back().handle;
}

TimerScheduler::Entry* TimerScheduler::find(TimerHandle h) {
    for (auto& e : entries_)
        if (e.handle == h && !e.cancelled) return &e;
    return nullptr;
}

const TimerScheduler::Entry* TimerScheduler::find(TimerHandle h) const {
    for (const auto& e : entries_)
        if (e.handle == h && !e.cancelled) return &e;
    return nullptr;
}

bool TimerScheduler::cancel(TimerHandle h) {
    Entry* e = find(h);
    if (!e) return false;
    e->cancelled = true; // erased at the next update, never touched again
    return true;
}

bool TimerScheduler::pause(TimerHandle h) {
    Entry* e = find(h);
    if (!e || e->paused) return false;
    e->paused = true;
    // The due time goes stale during a pause, so the time left is kept: paused at 300 and due at
    // 500 leaves 200, and resuming at 1000 makes it due at 1200.
    e->remainingMs = std::max(0.0, e->dueMs - nowMs_);
    return true;
}

bool TimerScheduler::resume(TimerHandle h) {
    Entry* e = find(h);
    if (!e || !e->paused) return false;
    e->paused = false;
    e->dueMs = nowMs_ + e->remainingMs;
    return true;
}

void TimerScheduler::cancelTag(const std::string& tag) {
    for (auto& e : entries_)
        if (e.params.tag == tag) e.cancelled = true;
}

void TimerScheduler::pauseTag(const std::string& tag) {
    for (auto& e : entries_)
        if (e.params.tag == tag && !e.cancelled) pause(e.handle);
}

void TimerScheduler::resumeTag(const std::string& tag) {
    for (auto& e : entries_)
        if (e.params.tag == tag && !e.cancelled) resume(e.handle);
}

void TimerScheduler::cancelAll() {
    for (auto& e : entries_)
        e.cancelled = true;
}

void TimerScheduler::update(double nowMs) {
    if (suspended_) return;
    nowMs_ = std::max(nowMs_, nowMs);
    // Fire in due order; timers added by a callback wait for the next update.
    std::vector<TimerHandle> due;
    for (const auto& e : entries_)
        if (!e.cancelled && !e.paused && e.dueMs <= nowMs_) due.push_back(e.handle);
    // find() can't return null here: the handles come from live entries and no callback has run
    // yet. Equal due times keep their order in the vector.
    std::stable_sort(due.begin(), due.end(),
                     [this](TimerHandle a, TimerHandle b) { return find(a)->dueMs < find(b)->dueMs; });
    for (TimerHandle h : due) {
        Entry* e = find(h);
        // An earlier callback in this pass may have cancelled or paused this timer.
        if (!e || e->paused || e->dueMs > nowMs_) continue;
        ++e->fired;
        const bool last = e->params.iterations > 0 && e->fired >= e->params.iterations;
        TimerEvent ev{.count = e->fired, .timeMs = nowMs_, .handle = h};
        auto fn = e->params.onComplete; // the callback may add timers and move the vector
        // The entry is settled before the callback runs, because e may dangle afterwards. With a
        // 100 ms delay due at 100, an update at 350 fires once and moves the due time to 200.
        if (last)
            e->cancelled = true;
        else
            e->dueMs += e->params.delayMs; // a late frame fires once and the next firing keeps the beat
        if (fn) fn(ev);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

void TimerScheduler::suspend() {
    if (suspended_) return;
    suspended_ = true;
    suspendedAt_ = nowMs_;
}

void TimerScheduler::resumeAll(double nowMs) {
    if (!suspended_) return;
    suspended_ = false;
    const double away = std::max(0.0, nowMs - suspendedAt_);
    // Suspended at 1000 and resumed at 9000, a timer due at 1500 moves to 9500 and still has 500
    // ms left. Paused timers already hold their time left.
    for (auto& e : entries_)
        if (!e.paused) e.dueMs += away;
    nowMs_ = std::max(nowMs_, nowMs);
}

bool TimerScheduler::isActive(TimerHandle h) const {
    return find(h) != nullptr;
}

size_t TimerScheduler::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled; }));
}

double TimerScheduler::nextDueMs() const {
    double best = -1;
    for (const auto& e : entries_)
        if (!e.cancelled && !e.paused && (best < 0 || e.dueMs < best)) best = e.dueMs;
    return best;
}

} // namespace engine
