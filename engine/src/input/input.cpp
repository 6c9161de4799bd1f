/*
 * Tracks fingers, sends their touches to display objects and listeners, and recognises taps.
 * Input::dispatch() follows a finger from Began to Ended or Cancelled, feeds TapRecognizer,
 * delivers the touch and then the tap if there was one. A touch goes to the object that holds its
 * focus; otherwise the hit objects are asked in turn, and the Runtime listeners get what nobody
 * consumed. Listeners may add or remove listeners, or dispatch again, while they run, so Runtime
 * only marks removed entries until the outermost dispatch has finished.
 */
#include "engine/input.h"
#include "engine/stage.h"

#include <algorithm>
#include <cmath>

namespace engine {

// --- TapRecognizer -----------------------------------------------------------------------------

std::optional<TapEvent> TapRecognizer::feed(const TouchInput& e) {
    // A tap is a touch that stayed within maxDistance of its start at every report and ended
    // within maxDurationMs. Both limits are inclusive: with a maxDistance of 10, an offset of (6,
    // 8) still counts.
    switch (e.phase) {
    case TouchPhase::Began:
        downs_[e.id] = {e.x, e.y, e.timeMs, false};
        return std::nullopt;
    case TouchPhase::Moved: {
        auto it = downs_.find(e.id);
        // The mark stays until the touch ends, so a finger that wanders off and comes back does
        // not tap.
        if (it != downs_.end() &&
            std::hypot(e.x - it->second.x, e.y - it->second.y) > thresholds_.maxDistance)
            it->second.strayed = true;
        return std::nullopt;
    }
    case TouchPhase::Cancelled:
        downs_.erase(e.id);
        return std::nullopt;
    case TouchPhase::Ended: {
        auto it = downs_.find(e.id);
        if (it == downs_.end()) return std::nullopt;
        // Copied because the erase below invalidates the iterator.
        const Down d = it->second;
        downs_.erase(it);
        // The end position is tested as well, since the finger may have jumped there with no Moved
        // in between.
        if (d.strayed || std::hypot(e.x - d.x, e.y - d.y) > thresholds_.maxDistance) return std::nullopt;
        if (e.timeMs - d.timeMs > thresholds_.maxDurationMs) return std::nullopt;
        return TapEvent{.id = e.id, .x = e.x, .y = e.y, .numTaps = 1, .time = e.timeMs, .target = nullptr};
    }
    }
    return std::nullopt;
}

// --- Runtime -----------------------------------------------------------------------------------

template <class F> void Runtime::remove(std::vector<Entry<F>>& list, ListenerId id, int depth) {
    // Marking comes first, so a listener removed during a dispatch is not called again even though
    // its entry stays in the list for now.
    for (auto& e : list)
        if (e.id == id) e.removed = true;
    compact(list, depth);
}

// Erases marked entries only when no dispatch is running, because erasing would shift the entries
// under a loop that goes by index. The depth is shared by all four lists: a touch listener removed
// by a frame listener stays marked until the touch list itself is next compacted.
template <class F> void Runtime::compact(std::vector<Entry<F>>& list, int depth) {
    if (depth == 0) std::erase_if(list, [](const Entry<F>& e) { return e.removed; });
}

// Ids come from one counter for all four kinds of listener, so no two share one, but each must be
// removed through the method of its own kind. The function sits behind a shared pointer so that a
// running call keeps it alive.
ListenerId Runtime::addEnterFrameListener(EnterFrameListener fn) {
    frame_.push_back({next_, std::make_shared<EnterFrameListener>(std::move(fn))});
    return next_++;
}
void Runtime::removeEnterFrameListener(ListenerId id) {
    remove(frame_, id, depth_);
}
ListenerId Runtime::addTouchListener(TouchListener fn) {
    touch_.push_back({next_, std::make_shared<TouchListener>(std::move(fn))});
    return next_++;
}
void Runtime::removeTouchListener(ListenerId id) {
    remove(touch_, id, depth_);
}
ListenerId Runtime::addTapListener(TapListener fn) {
    tap_.push_back({next_, std::make_shared<TapListener>(std::move(fn))});
    return next_++;
}
void Runtime::removeTapListener(ListenerId id) {
    remove(tap_, id, depth_);
}
ListenerId Runtime::addBackKeyListener(BackKeyListener fn) {
    back_.push_back({next_, std::make_shared<BackKeyListener>(std::move(fn))});
    return next_++;
}
void Runtime::removeBackKeyListener(ListenerId id) {
    remove(back_, id, depth_);
}

size_t Runtime::enterFrameListeners() const {
    return static_cast<size_t>(
        std::count_if(frame_.begin(), frame_.end(), [](const auto& e) { return !e.removed; }));
}

void Runtime::enterFrame(double nowMs) {
    // The second value is the time since the previous frame. It is 0 when there was none, shown by
    // a negative lastFrameMs_, and when time goes back: frames at 100, 116 and 90 give 0, 16 and
    // 0.
    const FrameEvent ev{nowMs, lastFrameMs_ < 0 ? 0.0 : std::max(0.0, nowMs - lastFrameMs_), frames_++};
    lastFrameMs_ = nowMs;
    ++depth_;
    // Fixed before the loop, so a listener added during this frame first runs in the next one.
    const size_t n = frame_.size();
    for (size_t i = 0; i < n; ++i) {
        if (frame_[i].removed) continue;
        const auto fn = frame_[i].fn; // the vector may grow while it runs
        if (*fn) (*fn)(ev);
    }
    --depth_;
    compact(frame_, depth_);
}

// Offers the event to each listener present when the dispatch began, until one consumes it.
template <class F, class E> bool Runtime::offer(std::vector<Entry<F>>& list, const E& e) {
    ++depth_;
    bool consumed = false;
    const size_t n = list.size();
    for (size_t i = 0; i < n && !consumed; ++i) {
        if (list[i].removed) continue;
        const auto fn = list[i].fn; // the vector may grow while it runs
        if (!*fn) continue;
        // Each listener gets a fresh copy, so what one does to its event does not reach the next.
        // The target is null because no display object is involved.
        E copy = e;
        copy.target = nullptr;
        consumed = (*fn)(copy);
    }
    --depth_;
    compact(list, depth_);
    return consumed;
}

bool Runtime::dispatchTouch(const TouchEvent& e) {
    return offer(touch_, e);
}
bool Runtime::dispatchTap(const TapEvent& e) {
    return offer(tap_, e);
}

bool Runtime::backKey() {
    ++depth_;
    bool handled = false;
    // The newest listener is asked first, and the first to return true ends the search. The index
    // drops inside the condition, so a list of 3 is visited as 2, 1, 0. Listeners added meanwhile
    // lie above the start and are not asked.
    for (size_t i = back_.size(); i-- > 0 && !handled;) {
        if (back_[i].removed) continue;
        const auto fn = back_[i].fn;
        handled = *fn && (*fn)();
    }
    --depth_;
    compact(back_, depth_);
    return handled;
}

// --- Input -------------------------------------------------------------------------------------

Input::Input(Stage& stage, Runtime& runtime, TapThresholds thresholds)
    : stage_(stage), runtime_(runtime), taps_(thresholds) {}

bool Input::deliverTouch(const TouchEvent& e) {
    if (auto f = stage_.focus(e.id)) {
        f->dispatchTouch(e);
        return true; // a focused touch goes nowhere else
    }
    std::vector<DisplayObjectPtr> hits;
    hits.swap(hits_); // a listener may dispatch again: it then gets a vector of its own
    stage_.hitTest(e.x, e.y, hits);
    bool consumed = false;
    for (const auto& o : hits) {
        // Tested again for each object, because a listener called earlier in this loop may have
        // removed it or moved it to another stage.
        if (!o->hasTouchListeners() || o->isRemoved() || o->stage() != &stage_) continue;
        if (o->dispatchTouch(e)) {
            consumed = true;
            break;
        }
        // A listener that took the focus without consuming still ends the search.
        if (stage_.focus(e.id)) {
            consumed = true;
            break;
        }
    }
    // Returns the vector for reuse of its memory, emptied so that no object pointers are kept
    // between events.
    hits.clear();
    hits.swap(hits_);
    if (!consumed) consumed = runtime_.dispatchTouch(e);
    return consumed;
}

// Works like deliverTouch() but ignores the focus: a tap goes by what lies under the finger, even
// if another object held the touch.
void Input::deliverTap(TapEvent e) {
    std::vector<DisplayObjectPtr> hits;
    hits.swap(hits_);
    stage_.hitTest(e.x, e.y, hits);
    bool consumed = false;
    for (const auto& o : hits) {
        if (!o->hasTapListeners() || o->isRemoved() || o->stage() != &stage_) continue;
        if (o->dispatchTap(e)) {
            consumed = true;
            break;
        }
    }
    hits.clear();
    hits.swap(hits_);
    if (!consumed) runtime_.dispatchTap(e);
}

void Input::dispatch(const TouchInput& in) {
    auto it = fingers_.find(in.id);
    if (in.phase == TouchPhase::Began) {
        // Without multitouch a second finger is ignored while one is down. It never enters
        // fingers_, so its later moves and end are dropped as well. A repeated Began of the known
        // finger still passes.
        if (!multitouch_ && !fingers_.empty() && it == fingers_.end()) return;
        if (it != fingers_.end()) {
            // The same finger again without an end (a lost event): close the old touch first.
            dispatch({.phase = TouchPhase::Cancelled,
                      .id = in.id,
                      .x = it->second.x,
                      .y = it->second.y,
                      .timeMs = in.timeMs});
        }
        fingers_[in.id] = {in.x, in.y, in.x, in.y};
        // The cancel above erased the old entry, so the iterator has to be looked up anew.
        it = fingers_.find(in.id);
    } else if (it == fingers_.end()) {
        return; // a finger we never saw go down (or one ignored without multitouch)
    }
    // Stored before delivery, so that cancelAll() can report each finger's last known position.
    it->second.x = in.x;
    it->second.y = in.y;
    const TouchEvent e{.phase = in.phase,
                       .id = in.id,
                       .x = in.x,
                       .y = in.y,
                       .xStart = it->second.xStart,
                       .yStart = it->second.yStart,
                       .time = in.timeMs,
                       .target = nullptr};
    // Decided before the listeners run but delivered last, so objects see the end of the touch
    // before the tap.
    const auto tap = taps_.feed(in);
    deliverTouch(e);
    if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Cancelled) {
        // Released only after delivery, so the focused object still receives its own Ended or
        // Cancelled. The erase goes by id because a listener may have changed fingers_ and made
        // the iterator invalid.
        stage_.clearFocus(in.id);
        fingers_.erase(in.id);
    }
    if (tap) deliverTap(*tap);
}

void Input::cancelAll(double timeMs) {
    // A copy, because each dispatch erases its finger from the map. As these touches are
    // cancelled, none of them becomes a tap.
    const auto fingers = fingers_;
    for (const auto& [id, f] : fingers)
        dispatch({.phase = TouchPhase::Cancelled, .id = id, .x = f.x, .y = f.y, .timeMs = timeMs});
}

} // namespace engine
