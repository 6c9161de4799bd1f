/*
 * Moves between scenes, and shows one overlay above them, with timed transitions. A navigation
 * call loads the target scene, sends the Will events and passes a Running record to launch; update
 * then advances it by the clock until finish restores the views and sends the Did events. The
 * counter busy_ is raised while these steps call scene hooks, so a navigation asked for inside a
 * hook is queued in pending_ and run later by runPending. Every started change must lower busy_
 * again, or the queue stalls.
 */
#include "engine/scene.h"
#include "engine/display_objects.h"
#include "engine/stage.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
void say(const std::string& line) {
    std::fprintf(stderr, "scene: %s\n", line.c_str());
}
} // namespace

SceneEffect sceneEffectByName(std::string_view name) {
    if (name == "crossFade") return SceneEffect::CrossFade;
    if (name == "fade") return SceneEffect::Fade;
    if (name == "zoomInOutFade") return SceneEffect::ZoomInOutFade;
    // An unknown name means no effect, which launch completes at once.
    return SceneEffect::None;
}

DisplayObjectPtr newTouchBlocker(double x, double y, double width, double height) {
    auto r = Rect::create(width, height);
    r->setPosition(x, y);
    // The rectangle is invisible, so hit testing is switched on explicitly, and both listeners
    // return true to claim the event.
    r->setAlpha(0);
    r->setHitTestable(true);
    r->addTouchListener([](const TouchEvent&) { return true; });
    r->addTapListener([](const TapEvent&) { return true; });
    return r;
}

SceneManager::SceneManager(GroupPtr layer, CanvasSize canvas) : layer_(std::move(layer)), canvas_(canvas) {
    // Guarantees that layer_ is not null, which the other methods rely on without checking.
    if (!layer_) layer_ = Group::create();
}

SceneManager::~SceneManager() {
    // The blocker may sit on the stage rather than in the layer, where it would outlive the
    // manager and go on swallowing touches.
    if (blocker_) blocker_->removeSelf();
}

void SceneManager::registerScene(std::string name, SceneFactory factory) {
    // Registering a name again replaces its factory, but a scene already loaded under it stays as
    // it is.
    factories_[std::move(name)] = std::move(factory);
}

std::shared_ptr<Scene> SceneManager::load(const std::string& name, const std::any& params) {
    // Indexing inserts an empty slot for a new name, which is why a failed factory call erases it
    // again.
    auto& slot = loaded_[name];
    if (!slot) {
        slot = factories_.at(name)();
        if (!slot) {
            loaded_.erase(name);
            say("the factory of " + name + " made no scene");
            return nullptr;
        }
        slot->name_ = name;
    }
    auto s = slot; // the create hook may remove scenes from loaded_
    s->params_ = params;
    // The view is missing for a new scene and also for one recycled earlier; in the second case
    // create runs again on the same scene object.
    if (!s->view_) {
        s->view_ = Group::create();
        s->view_->setAnchor(0, 0);
        layer_->insert(s->view_);
        // During a scene change current_ is still the scene being left, so that is the one the
        // create hook receives.
        SceneEvent ev{ScenePhase::Will, &s->params_, current_ && s != current_ ? current_.get() : nullptr};
        s->create(ev);
    } else {
        layer_->insert(s->view_); // to the top of the layer
    }
    // The view is tested again because the create hook may have dropped it. A scene left earlier
    // was hidden by finish, so it must be made visible here.
    if (s->view_) s->view_->setVisible(true);
    return s;
}

// Undoes whatever alpha, scale and position a transition left on the view.
void SceneManager::resetView(const GroupPtr& v) {
    if (!v) return;
    v->setAlpha(1);
    v->setScale(1, 1);
    v->setPosition(0, 0);
}

void SceneManager::destroyView(Scene& s) {
    // Makes a second call harmless, which removeAll needs because the current scene is usually in
    // the loaded table too.
    if (!s.view_) return;
    SceneEvent ev{ScenePhase::Did, &s.params_, nullptr};
    // The hook runs while the view still exists, and the view is tested again afterwards in case
    // the hook dropped it.
    s.destroy(ev);
    if (s.view_) s.view_->removeSelf();
    s.view_.reset();
}

void SceneManager::block(bool on) {
    if (on) {
        if (!blocker_) blocker_ = newTouchBlocker(canvas_.width / 2, canvas_.height / 2, 40000, 40000);
        // On the stage the blocker covers everything, not just this layer; a layer without a stage
        // holds it itself.
        Group* top = layer_->stage();
        if (!top) top = layer_.get();
        top->insert(blocker_);
    } else if (blocker_) {
        blocker_->removeSelf();
    }
}

// True means the request was accepted, whether it started now or was queued.
bool SceneManager::gotoScene(const std::string& name, GotoOptions options) {
    if (!hasScene(name)) {
        say("no scene named " + name);
        return false;
    }
    if (busy_) {
        pending_.push_back(
            {.what = Request::What::Goto, .name = name, .go = std::move(options), .overlay = {}, .hide = {}});
        return true;
    }
    // A running transition is completed first, so its Did events arrive before the Will events of
    // the new change.
    if (transition_) finish();
    if (current_ && current_->name_ == name) {
        say(name + " is already the current scene");
        return false;
    }
    startChange(name, std::move(options));
    runPending();
    return true;
}

void SceneManager::startChange(const std::string& name, GotoOptions options) {
    ++busy_;
    // A scene change takes its overlay with it, at once.
    if (overlay_) startHideOverlay({.recycleOnly = false, .effect = SceneEffect::None, .time = 0});
    // These copies keep both scenes alive even if a hook removes one from loaded_.
    auto from = current_;
    auto to = load(name, options.params);
    if (!to) {
        --busy_;
        return;
    }
    // Set only after a successful load, so a failed factory leaves the old scene current. The hide
    // and show hooks below already see the new one.
    current_ = to;
    if (from && from->view_) {
        SceneEvent ev{ScenePhase::Will, &from->params_, nullptr};
        from->hide(ev);
    }
    SceneEvent ev{ScenePhase::Will, &to->params_, nullptr};
    to->show(ev);
    launch(Running{Kind::Change, options.effect, nowMs_, options.time, from, to, {}});
}

bool SceneManager::showOverlay(const std::string& name, OverlayOptions options) {
    if (!hasScene(name)) {
        say("no scene named " + name);
        return false;
    }
    const bool overlayQueued = std::any_of(pending_.begin(), pending_.end(),
                                           [](const Request& r) { return r.what == Request::What::Overlay; });
    // An overlay on its way out does not stand in the way, because finish below clears it before
    // the new one starts.
    const bool closing = transition_ && transition_->kind == Kind::OverlayOut;
    if ((overlay_ && !closing) || overlayQueued) return false;
    if (busy_) {
        pending_.push_back({.what = Request::What::Overlay,
                            .name = name,
                            .go = {},
                            .overlay = std::move(options),
                            .hide = {}});
        return true;
    }
    if (transition_) finish();
    // Checked again because finish calls hooks and runs queued requests, which may have brought up
    // an overlay.
    if (overlay_) return false;
    startOverlay(name, std::move(options));
    runPending();
    return true;
}

void SceneManager::startOverlay(const std::string& name, OverlayOptions options) {
    ++busy_;
    if (options.kind == OverlayKind::Modal) {
        if (!modalBlocker_)
            modalBlocker_ = newTouchBlocker(canvas_.width / 2, canvas_.height / 2, 40000, 40000);
        // Inserted before load puts the overlay's view on top of the layer, so the blocker lies
        // between the overlay and the scene below.
        layer_->insert(modalBlocker_);
    }
    auto s = load(name, options.params);
    if (!s) {
        // Without this the blocker would stay up with no overlay to close.
        if (modalBlocker_) modalBlocker_->removeSelf();
        --busy_;
        return;
    }
    overlay_ = s;
    SceneEvent ev{ScenePhase::Will, &s->params_, current_.get()};
    s->show(ev);
    launch(Running{Kind::OverlayIn, options.effect, nowMs_, options.time, current_, s, {}});
}

void SceneManager::hideOverlay(HideOverlayOptions options) {
    if (busy_) {
        pending_.push_back(
            {.what = Request::What::HideOverlay, .name = {}, .go = {}, .overlay = {}, .hide = options});
        return;
    }
    if (transition_) finish();
    // If the transition just finished was this overlay's closing, nothing is left to hide.
    if (!overlay_) return;
    startHideOverlay(options);
    runPending();
}

void SceneManager::startHideOverlay(HideOverlayOptions options) {
    if (!overlay_) return;
    ++busy_;
    auto s = overlay_;
    SceneEvent ev{ScenePhase::Will, &s->params_, current_.get()};
    s->hide(ev);
    // When closing, the overlay is the from side. overlay_ stays set until finish, so sceneName
    // still reports it during the effect.
    launch(Running{Kind::OverlayOut, options.effect, nowMs_, options.time, s, current_, options});
}

bool SceneManager::removeScene(const std::string& name, bool recycleOnly) {
    auto it = loaded_.find(name);
    if (it == loaded_.end()) return false;
    if (it->second == current_ || it->second == overlay_) {
        say(name + " is showing and is not removed");
        return false;
    }
    auto s = it->second;
    // Holds back navigation asked for by the destroy hook until the scene is out of the table.
    ++busy_;
    destroyView(*s);
    // With recycleOnly the scene object stays loaded and only its view is gone; the next load
    // builds a new one.
    if (!recycleOnly) loaded_.erase(name);
    --busy_;
    runPending();
    return true;
}

void SceneManager::removeAll() {
    ++busy_;
    transition_.reset();
    block(false);
    if (modalBlocker_) modalBlocker_->removeSelf();
    // The members are emptied before any destroy hook runs, so the hooks find no loaded, current
    // or overlay scene.
    auto loaded = std::move(loaded_);
    loaded_.clear();
    auto current = std::move(current_);
    auto overlay = std::move(overlay_);
    previous_.reset();
    if (overlay) destroyView(*overlay);
    if (current) destroyView(*current);
    for (auto& entry : loaded)
        if (entry.second) destroyView(*entry.second);
    pending_.clear(); // navigations asked for by the scenes as they went
    --busy_;
}

// Ends a start function (entered with busy_ raised): shows the first step of the transition, or all
// of it when it has no effect or no time.
void SceneManager::launch(Running r) {
    const bool instant = r.effect == SceneEffect::None || r.time <= 0;
    transition_ = std::move(r);
    // The first step is applied at once so that the incoming view does not flash at full alpha
    // before the next update.
    apply(*transition_, 0);
    // Must come before finish, whose runPending does nothing while busy_ is raised.
    --busy_;
    if (instant)
        finish();
    else
        block(true);
}

void SceneManager::apply(const Running& r, double p) {
    p = std::clamp(p, 0.0, 1.0);
    const auto zoom = [&](const GroupPtr& v, double s) {
        s = std::max(s, 0.001); // a zero scale would make the view's transform singular
        v->setScale(s, s);
        // Shifts the view so that it shrinks about the canvas centre: at scale 0.5 on a canvas 800
        // wide, x is 200 and the view spans 200 to 600.
        v->setPosition(canvas_.width / 2 * (1 - s), canvas_.height / 2 * (1 - s));
    };
    // For an overlay only its own view is animated; the scene underneath is left alone.
    const GroupPtr in = r.kind == Kind::OverlayOut ? nullptr : (r.to ? r.to->view_ : nullptr);
    const GroupPtr out = r.kind == Kind::OverlayIn ? nullptr : (r.from ? r.from->view_ : nullptr);
    switch (r.effect) {
    case SceneEffect::None:
        if (in) in->setAlpha(1);
        break;
    case SceneEffect::CrossFade:
        if (out) out->setAlpha(1 - p);
        if (in) in->setAlpha(p);
        break;
    case SceneEffect::Fade:
        // The old view fades out in the first half and the new one fades in during the second: at
        // p 0.25 they have alpha 0.5 and 0, at 0.75 they have 0 and 0.5. An incoming view with no
        // partner uses the whole time.
        if (out) out->setAlpha(p < 0.5 ? 1 - 2 * p : 0);
        if (in) in->setAlpha(p < 0.5 && out ? 0 : (out ? 2 * p - 1 : p));
        break;
    case SceneEffect::ZoomInOutFade:
        if (out) {
            // As with the fade, two views take half the time each, and a single one takes all of
            // it.
            const double k = out && in ? std::max(0.0, 1 - 2 * p) : 1 - p;
            zoom(out, k);
            out->setAlpha(k);
        }
        if (in) {
            const double k = out ? std::max(0.0, 2 * p - 1) : p;
            zoom(in, k);
            in->setAlpha(k);
        }
        break;
    }
}

void SceneManager::finish() {
    if (!transition_) return;
    // The record is copied and cleared before any hook runs; the copy keeps its scenes alive to
    // the end of this function.
    const Running r = *transition_;
    transition_.reset();
    block(false);
    ++busy_;
    switch (r.kind) {
    case Kind::Change: {
        if (r.from && r.from->view_) {
            resetView(r.from->view_);
            // The scene left behind is hidden, not destroyed, so going back to it reuses its view.
            r.from->view_->setVisible(false);
        }
        if (r.to) resetView(r.to->view_);
        if (r.from) {
            previous_ = r.from->name_;
            // A scene removed during the transition has lost its view and gets no Did event.
            if (r.from->view_) {
                SceneEvent ev{ScenePhase::Did, &r.from->params_, nullptr};
                r.from->hide(ev);
            }
        }
        // The hide hook above may have called removeAll, in which case the new scene is no longer
        // current and must not be told it is shown.
        if (r.to && r.to == current_) {
            SceneEvent ev{ScenePhase::Did, &r.to->params_, nullptr};
            r.to->show(ev);
        }
        break;
    }
    case Kind::OverlayIn:
        if (r.to && r.to == overlay_) {
            resetView(r.to->view_);
            SceneEvent ev{ScenePhase::Did, &r.to->params_, current_.get()};
            r.to->show(ev);
        }
        break;
    case Kind::OverlayOut: {
        auto s = r.from;
        if (s && s == overlay_) {
            overlay_.reset();
            if (modalBlocker_) modalBlocker_->removeSelf();
            if (s->view_) s->view_->setVisible(false);
            SceneEvent ev{ScenePhase::Did, &s->params_, current_.get()};
            // Did is sent before destroyView so that the hook still has the view.
            s->hide(ev);
            destroyView(*s);
            if (!r.hide.recycleOnly) {
                auto it = loaded_.find(s->name_);
                // The entry is erased only if it still holds this very scene, since the hooks may
                // have changed the table.
                if (it != loaded_.end() && it->second == s) loaded_.erase(it);
            }
        }
        break;
    }
    }
    --busy_;
    runPending();
}

void SceneManager::runPending() {
    // Runs the requests queued so far. One queued from a scene event while they run waits for the
    // next update, so scenes that keep sending each other on cannot recurse or spin without end.
    if (pendingDepth_ > 0) return;
    ++pendingDepth_;
    // Stops as soon as a request starts a timed transition, because the next request would cut it
    // short; the rest wait for its finish.
    for (size_t budget = pending_.size(); budget > 0 && busy_ == 0 && !transition_ && !pending_.empty();
         --budget) {
        // Taken off the queue before it runs, as the call may add requests of its own.
        Request r = std::move(pending_.front());
        pending_.erase(pending_.begin());
        switch (r.what) {
        case Request::What::Goto:
            gotoScene(r.name, std::move(r.go));
            break;
        case Request::What::Overlay:
            showOverlay(r.name, std::move(r.overlay));
            break;
        case Request::What::HideOverlay:
            hideOverlay(r.hide);
            break;
        }
    }
    --pendingDepth_;
}

void SceneManager::update(double nowMs) {
    // The clock does not run backwards, so an earlier time cannot rewind a transition.
    nowMs_ = std::max(nowMs_, nowMs);
    if (busy_) return;
    if (transition_) {
        // A transition started at 1000 with a time of 500 is at 0.5 when the clock reads 1250.
        const double p = transition_->time <= 0 ? 1.0 : (nowMs_ - transition_->startMs) / transition_->time;
        if (p >= 1)
            finish();
        else
            apply(*transition_, p);
    }
    runPending();
}

std::optional<std::string> SceneManager::sceneName(SceneSlot which) const {
    switch (which) {
    case SceneSlot::Current:
        return current_ ? std::optional(current_->name_) : std::nullopt;
    case SceneSlot::Previous:
        // Kept as a name, so it remains even after that scene has been removed; scene() then
        // returns null for it.
        return previous_;
    case SceneSlot::Overlay:
        return overlay_ ? std::optional(overlay_->name_) : std::nullopt;
    }
    return std::nullopt;
}

std::shared_ptr<Scene> SceneManager::scene(SceneSlot which) const {
    switch (which) {
    case SceneSlot::Current:
        return current_;
    case SceneSlot::Previous: {
        if (!previous_) return nullptr;
        auto it = loaded_.find(*previous_);
        return it == loaded_.end() ? nullptr : it->second;
    }
    case SceneSlot::Overlay:
        return overlay_;
    }
    return nullptr;
}

} // namespace engine
