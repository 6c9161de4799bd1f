/*
 * Moves properties of display objects over time. to() records an entry with one channel for each
 * property given, and update() advances the entries, writes the new values and runs the callbacks.
 * Callbacks may start or cancel tweens while update() is walking the list, so finished entries are
 * just marked done and are erased when the outermost update() ends. Entries hold their object
 * weakly, so a tween doesn't keep it alive. The clock is the time last given to update(), and
 * pauses and delays are measured against it.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cstdio>

namespace engine {

TweenHandle Transitions::to(const DisplayObjectPtr& object, TweenParams params) {
    // Handle 0 is the answer for a failed start.
    if (!object) {
        std::fprintf(stderr, "transition: no object to move\n");
        return 0;
    }
    Entry e{.handle = next_++,
            .object = object,
            .raw = object.get(),
            .params = std::move(params),
            .channels = {},
            .startMs = 0};
    const auto add = [&](Property p, const std::optional<double>& v) {
        if (v) e.channels.push_back({p, *v});
    };
    add(Property::X, e.params.x);
    add(Property::Y, e.params.y);
    add(Property::XScale, e.params.xScale);
    add(Property::YScale, e.params.yScale);
    add(Property::Alpha, e.params.alpha);
    add(Property::Rotation, e.params.rotation);
    add(Property::Width, e.params.width);
    add(Property::Height, e.params.height);
    e.params.time = std::max(0.0, e.params.time);
    e.params.delay = std::max(0.0, e.params.delay);
    if (!e.params.transition) e.params.transition = easing::linear;
    // Zero iterations count as one, while a negative number repeats until the tween is cancelled
    // or its object goes.
    if (e.params.iterations == 0) e.params.iterations = 1;
    e.startMs = nowMs_ + e.params.delay;
    entries_.push_back(std::move(e));
    // Taken after push_back, which may move the entries. Starting here reads the current values as
    // `from`; the first write to the object waits for update().
    auto& added = entries_.back();
    if (added.params.delay <= 0) start(added, *object); // takes its properties over from now on
    return added.handle;
}

Transitions::Entry* Transitions::find(TweenHandle h) {
    for (auto& e : entries_)
        if (e.handle == h && !e.done) return &e;
    return nullptr;
}

const Transitions::Entry* Transitions::find(TweenHandle h) const {
    for (const auto& e : entries_)
        if (e.handle == h && !e.done) return &e;
    return nullptr;
}

void Transitions::finishCancel(Entry& e) {
    // Marked before the callback runs, so a cancel from inside it finds nothing and onCancel runs
    // once. The properties stay where they are.
    e.done = true;
    if (e.params.onCancel) {
        auto fn = std::move(e.params.onCancel); // `e` may move when the callback starts a tween
        fn();
    }
}

bool Transitions::cancel(TweenHandle h) {
    Entry* e = find(h);
    if (!e) return false;
    finishCancel(*e);
    return true;
}

void Transitions::cancel(const DisplayObject* object) {
    if (!object) return;
    // Goes by index because onCancel may add entries and move the list. The expired() test is
    // there because a new object can get the address of a dead one.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done && entries_[i].raw == object && !entries_[i].object.expired())
            finishCancel(entries_[i]);
}

void Transitions::cancelTag(const std::string& tag) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done && entries_[i].params.tag == tag) finishCancel(entries_[i]);
}

void Transitions::cancelAll() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].done) finishCancel(entries_[i]);
}

bool Transitions::pause(TweenHandle h) {
    Entry* e = find(h);
    if (!e || e->pausedAt >= 0) return false;
    e->pausedAt = nowMs_;
    return true;
}

bool Transitions::resume(TweenHandle h) {
    Entry* e = find(h);
    if (!e || e->pausedAt < 0) return false;
    // With a start at 1000, a pause at 1200 and a resume at 1500, the start becomes 1300, so 200
    // ms have elapsed, as before the pause.
    e->startMs += nowMs_ - e->pausedAt; // the paused time does not count
    e->pausedAt = -1;
    return true;
}

void Transitions::pause(const DisplayObject* object) {
    for (auto& e : entries_)
        if (!e.done && e.raw == object) pause(e.handle);
}

void Transitions::resume(const DisplayObject* object) {
    for (auto& e : entries_)
        if (!e.done && e.raw == object) resume(e.handle);
}

void Transitions::start(Entry& e, DisplayObject& o) {
    e.started = true;
    // Read at the start, not in to(), so a delayed tween sets out from where the object is by
    // then.
    for (auto& c : e.channels)
        c.from = o.get(c.property);
    // The newest tween owns each property it moves.
    for (auto& other : entries_) {
        // Tweens still in their delay are left alone; they take the property over when they start.
        // An older tween that loses a channel keeps its others and still completes.
        if (&other == &e || other.done || other.raw != e.raw || !other.started) continue;
        for (auto& oc : other.channels)
            for (const auto& c : e.channels)
                if (oc.property == c.property) oc.active = false;
    }
}

void Transitions::update(double nowMs) {
    // The clock never runs backwards, even if the caller's time does.
    nowMs_ = std::max(nowMs_, nowMs);
    // A callback may call update() again. The depth count keeps that inner call from erasing
    // entries, which would shift the indices used here.
    ++updating_;
    const size_t n = entries_.size(); // tweens started by callbacks wait for the next update
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].done || entries_[i].pausedAt >= 0) continue;
        if (nowMs_ < entries_[i].startMs) continue;
        const auto obj = entries_[i].object.lock();
        if (!obj || obj->isRemoved()) {
            entries_[i].done = true; // the object is gone: stop without touching it
            continue;
        }
        if (!entries_[i].started) start(entries_[i], *obj);
        if (!entries_[i].announced) {
            entries_[i].announced = true;
            if (entries_[i].params.onStart) {
                // Copied out first, since the callback may start a tween and so move the entry
                // that holds it.
                auto fn = entries_[i].params.onStart;
                fn();
                if (entries_[i].done || obj->isRemoved()) {
                    entries_[i].done = true;
                    continue;
                }
            }
        }
        // The reference is taken only now, because onStart may have moved the entries.
        Entry& e = entries_[i];
        const double time = e.params.time;
        double elapsed = nowMs_ - e.startMs;
        // Whole iterations that went by since the last update.
        while (time > 0 && elapsed >= time &&
               (e.params.iterations < 0 || e.iteration + 1 < e.params.iterations)) {
            // Moving the start by whole iterations keeps the remainder. With time 100, 3
            // iterations and 250 ms elapsed, two steps leave 50 ms, so the third pass is at t =
            // 0.5.
            e.startMs += time;
            elapsed -= time;
            ++e.iteration;
        }
        const double t = time <= 0 ? 1.0 : std::min(1.0, elapsed / time);
        // The last step uses 1 whatever the easing returns, so the value ends on its target.
        const double k = t >= 1 ? 1.0 : e.params.transition(t);
        for (const auto& c : e.channels) {
            if (!c.active) continue;
            if (e.params.curve && t < 1)
                obj->set(c.property, e.params.curve(elapsed, time, c.from, c.to - c.from));
            else
                obj->set(c.property, c.from + (c.to - c.from) * k);
        }
        if (t < 1) continue;
        if (time <= 0 && (e.params.iterations < 0 || e.iteration + 1 < e.params.iterations)) {
            ++e.iteration; // a zero-length loop steps once a frame
            continue;
        }
        e.done = true;
        if (e.params.onComplete) {
            auto fn = std::move(e.params.onComplete);
            fn();
        }
    }
    --updating_;
    if (updating_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.done; });
}

bool Transitions::isActive(TweenHandle h) const {
    return find(h) != nullptr;
}

// Entries that are done may stay in the list until the next update(), so size() would be too high.
size_t Transitions::count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.done; }));
}

size_t Transitions::countFor(const DisplayObject* object) const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [&](const Entry& e) { return !e.done && e.raw == object; }));
}

} // namespace engine
