/*
 * Wraps the engine's tweens, timers and fill effects into ready-made effects that the UI starts
 * and stops. Tweens go through the transitions of the engine bound in designScene, while the frame
 * and wave animations step on repeating timers from times. The animated groups are built by a
 * static create that puts them in the given parent, then run with start and stop. Callbacks hold a
 * weak reference and check it before touching the object, since a tween or timer can outlive it.
 * The shader functions share one support flag, which should be read from the renderer before an
 * effect is set.
 */
#include "Utils/Design/designAnimation.h"

#include "Utils/Design/designImage.h"
#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include "engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace designAnimation {

namespace {

// Looked up on each call rather than kept, so an engine must be bound before any tween here
// starts.
engine::Transitions& tweens() {
    return designScene::boundEngine().transitions();
}

// Stays true until readShaderSupport or setHighPrecisionShaders changes it; shader refuses to do
// anything while it is false.
bool highPrecision = true;

// For timer callbacks, which must not keep the object alive. The object must already be owned by a
// shared_ptr, or shared_from_this throws, so this can't be used in a constructor. T must be the
// real type, as the cast is not checked.
template <class T> std::weak_ptr<T> weakSelf(T* self) {
    return std::static_pointer_cast<T>(self->shared_from_this());
}

// Emptying the handle makes a second call do nothing, so start and stop can call this whether or
// not a timer runs.
void cancelTimer(std::optional<uint64_t>& timer) {
    if (timer) times::cancelTimer(*timer);
    timer.reset();
}

} // namespace

engine::TweenHandle transitionTo(const engine::DisplayObjectPtr& object, TweenParams params) {
    if (!object) return 0;
    // The cancel has to come before the new tween is made, because it takes down whatever runs on
    // the object at that moment.
    tweens().cancel(object.get());
    return tweens().to(object, std::move(params));
}

void cancelTransition(const engine::DisplayObjectPtr& object) {
    if (object) tweens().cancel(object.get());
}

// --- scale loop -------------------------------------------------------------------------------

ScaleLoop::ScaleLoop(const engine::DisplayObjectPtr& object, ScaleLoopParams params)
    : object_(object), params_(params) {}

// One half of the loop: toMin and toMax start each other from onComplete, so one tween of the loop
// runs at a time. The chain ends by itself when the object is gone or running_ is false.
void ScaleLoop::toMin() {
    auto o = object_.lock();
    if (!o || !running_) return;
    // The callback captures a raw this, so it needs a way to tell that the ScaleLoop still exists.
    // alive_ dies with the loop, and lock() then fails before this is used.
    std::weak_ptr<bool> alive = alive_;
    animation = tweens().to(o, {.time = params_.time,
                                .transition = params_.transitionToMin,
                                .xScale = params_.scaleMin,
                                .yScale = params_.scaleMin,
                                .onComplete = [this, alive] {
                                    if (alive.lock()) toMax();
                                }});
}

void ScaleLoop::toMax() {
    auto o = object_.lock();
    if (!o || !running_) return;
    std::weak_ptr<bool> alive = alive_;
    // The handle is stored anew at each step, so start and stop can cancel this one tween and
    // leave the object's other tweens running.
    animation = tweens().to(o, {.time = params_.time,
                                .transition = params_.transitionToMax,
                                .xScale = params_.scaleMax,
                                .yScale = params_.scaleMax,
                                .onComplete = [this, alive] {
                                    if (alive.lock()) toMin();
                                }});
}

void ScaleLoop::start() {
    // Without this cancel a second start would leave two chains running, each pulling the same
    // scales its own way.
    if (running_) tweens().cancel(animation);
    running_ = true;
    toMin();
}

void ScaleLoop::stop() {
    if (!running_) return;
    // Cleared before anything else, so that toMin and toMax refuse to carry the loop on.
    running_ = false;
    tweens().cancel(animation);
    animation = 0;
    // The settling tween has no onComplete, so nothing follows it. With the default time of 250 ms
    // it takes 62.5 ms. If the object is gone, animation stays 0.
    if (auto o = object_.lock())
        animation = tweens().to(o, {.time = params_.time * 0.25, .xScale = 1, .yScale = 1});
}

std::shared_ptr<ScaleLoop> scaleLoop(const engine::DisplayObjectPtr& object, ScaleLoopParams params) {
    return std::make_shared<ScaleLoop>(object, params);
}

// --- shake ------------------------------------------------------------------------------------

double shakeOffset(double elapsedMs, int k) {
    // The range r shrinks from 13 to 1 over the shake. At 0 ms k runs from 1 to 13, giving offsets
    // from -5.5 to 6.5; at 250 ms r is 7, k runs from 1 to 7 and the offsets go from -2.5 to 3.5.
    // The curve in shake uses the same formula, so the two must change together.
    const double r = 12 * (1 - elapsedMs / shakeTimeMs) + 1;
    return k - r / 2;
}

engine::TweenHandle shake(const engine::DisplayObjectPtr& object, ShakeParams params) {
    if (!object) return 0;
    // The fade branch moves onComplete into its own tween and returns, so the callback is handed
    // over once.
    if (params.fade)
        return tweens().to(object,
                           {.time = shakeTimeMs, .alpha = 0.0, .onComplete = std::move(params.onComplete)});
    // The targets are the object's present x and y, so the tween has no travel of its own and the
    // movement comes from the curve.
    TweenParams t{
        .time = shakeTimeMs, .x = object->x(), .y = object->y(), .onComplete = std::move(params.onComplete)};
    // Replaces the usual interpolation: the result depends on start and elapsed time, and the end
    // value is ignored. x and y are worked out by separate calls, so each draws its own k.
    t.curve = [](double elapsed, double duration, double start, double) {
        const double r = 12 * (1 - elapsed / duration) + 1;
        // The lower bound of 1 keeps the random range valid if rounding or a late frame brings r
        // below 1.
        const auto k =
            static_cast<int>(::mathRandom(1, std::max<int64_t>(1, static_cast<int64_t>(std::floor(r)))));
        return start + k - r / 2;
    };
    return tweens().to(object, std::move(t));
}

// --- shaders ----------------------------------------------------------------------------------

void setHighPrecisionShaders(bool supported) {
    // Affects later calls of shader; an effect already set on an object stays.
    highPrecision = supported;
}
bool highPrecisionShaders() {
    return highPrecision;
}

// The result tells whether the request was carried out, so clearing an effect also answers true.
// Callers use false to hide an object that would otherwise show its plain fill, as Sunbeam::create
// does.
bool shader(const ShaderParams& params) {
    if (!highPrecision || !params.target) return false;
    // Cleared even when an effect is about to be set, so nothing of the previous one carries over.
    params.target->clearFillEffect();
    if (!params.value) return true;
    params.target->setFillEffect(params.name);
    for (const auto& [name, v] : params.params) {
        if (v.empty()) continue;
        std::array<float, 4> value{};
        // The engine call takes four floats and a count. Two values give n = 2 with the rest left
        // at zero; a fifth and later ones are dropped. Empty lists were skipped above.
        const size_t n = std::min<size_t>(4, v.size());
        std::copy_n(v.begin(), n, value.begin());
        params.target->setFillEffectParam(name, value, static_cast<int>(n));
    }
    return true;
}

bool shaderShine(const ShaderShineParams& params) {
    // Copied because the caller's params are const and a missing cycles has to be filled in.
    EffectParams p = params.params;
    if (!p.contains("cycles")) p["cycles"] = {1};
    return shader(
        {.target = params.target, .value = params.value, .params = std::move(p), .name = shineFilter});
}

bool registerCustomFilter(const std::string& name) {
    // The filters ship among the resources (the content tool copies game/shaders there), so a
    // copied or installed game finds them wherever its resources are.
    auto& app = designScene::boundEngine().app();
    // For the name "shine" the path is shaders/shine.glsl under the resource root.
    const std::string path =
        (std::filesystem::path(app.config().resourceRoot) / "shaders" / (name + ".glsl")).string();
    auto& renderer = app.renderer();
    // A failure is printed and returned, not thrown, so loading can go on without the filter.
    if (renderer.registerFilter(name, path)) return true;
    utils::printLine("designAnimation: filter " + name + " not registered: " + renderer.lastError());
    return false;
}

bool readShaderSupport() {
    const auto& renderer = designScene::boundEngine().app().renderer();
    // Without GL the flag keeps its earlier value, which is true unless something has set it.
    if (renderer.hasGL()) highPrecision = renderer.highPrecisionFragments(); // else nothing to ask yet
    return highPrecision;
}

bool registerShineFilter() {
    // Both belong to loading the UI layer, which calls this once.
    readShaderSupport();
    return registerCustomFilter(shineFilter);
}

// --- frame animation --------------------------------------------------------------------------

std::shared_ptr<Gif> Gif::create(const GifParams& params) {
    // The image files are numbered from 1, while the frames vector counts from 0. With the name
    // "zoom-" and a count of 3 it loads zoom-1.png to zoom-3.png, all hidden until start. A count
    // below 1 leaves frames empty, and start then does nothing.
    auto g = engine::makeDisplayObject<Gif>();
    g->params_ = params;
    for (int i = 1; i <= params.count; ++i) {
        auto frame = designImage::newImage(
            {.group = g,
             .image = designImage::interfacePath(params.name + std::to_string(i) + ".png"),
             .width = params.width,
             .height = params.height});
        frame->setVisible(false);
        g->frames.push_back(frame);
    }
    if (params.group) params.group->insert(g);
    // The parent owns the animation; holding it back would keep both alive for ever.
    g->params_.group.reset();
    return g;
}

void Gif::start() {
    // Hides the frame still showing and drops the old timer, so a restart in mid-run begins
    // cleanly at frame 1.
    stop();
    if (frames.empty()) return;
    current_ = 1;
    frames.front()->setVisible(true);
    if (frames.size() == 1) {
        // No frame to step to: the one frame is also the last.
        if (params_.onComplete) params_.onComplete();
        return;
    }
    std::weak_ptr<Gif> weak = weakSelf(this);
    // Frame 1 is already shown, so the timer needs one tick less than there are frames: four
    // frames take three ticks, and the last appears after 3 × frameTime.
    timer_ = times::newTimer({.delay = params_.frameTime,
                              .iterations = static_cast<int>(frames.size()) - 1,
                              .tag = "designAnimation.gif",
                              .onComplete = [weak](const times::TimerEvent&) {
                                  auto self = weak.lock();
                                  // current_ is 0 after stop, and the index below would then be
                                  // out of range.
                                  if (!self || self->current_ < 1) return;
                                  // An object taken off the stage can still be held by someone, so
                                  // a successful lock is not enough; the animation ends here
                                  // without onComplete.
                                  if (self->isRemoved()) {
                                      self->stop();
                                      return;
                                  }
                                  self->frames[static_cast<size_t>(self->current_ - 1)]->setVisible(false);
                                  ++self->current_;
                                  self->frames[static_cast<size_t>(self->current_ - 1)]->setVisible(true);
                                  if (self->current_ == static_cast<int>(self->frames.size())) {
                                      // The timer has used its last iteration, so the handle is
                                      // dropped without a cancel. This comes before onComplete
                                      // because the callback may call start again, and a later
                                      // reset would lose the new timer's handle.
                                      self->timer_.reset();
                                      if (self->params_.onComplete) self->params_.onComplete();
                                  }
                              }});
}

void Gif::stop() {
    // current_ counts from 1, hence the minus one. It also hides the last frame of a finished run,
    // which stays shown until this is called.
    if (current_ >= 1) frames[static_cast<size_t>(current_ - 1)]->setVisible(false);
    current_ = 0;
    cancelTimer(timer_);
}

std::shared_ptr<Gif> gif(const GifParams& params) {
    return Gif::create(params);
}

// --- sound waves ------------------------------------------------------------------------------

std::shared_ptr<SoundWaves> SoundWaves::create(const SoundWavesParams& params) {
    auto w = engine::makeDisplayObject<SoundWaves>();
    // 32.5 is half the image width of 65. With the default radius of 50 the two sides sit at x =
    // 82.5 and -82.5.
    const double offset = 32.5 + params.radius;
    for (size_t i = 0; i < 3; ++i) {
        const std::string file = designImage::interfacePath("wave-" + std::to_string(i + 1) + ".png");
        for (size_t side = 0; side < 2; ++side) {
            auto img = designImage::newImage({.group = w, .image = file, .width = 65, .height = 150});
            img->setX(side == 0 ? offset : -offset);
            if (side == 1) img->setXScale(-1); // the mirror image
            img->setVisible(false);
            w->pairs[i][side] = img;
        }
    }
    w->setPosition(params.x, params.y);
    if (params.group) params.group->insert(w);
    return w;
}

void SoundWaves::start() {
    // A second start replaces the timer; two of them would step the pairs at twice the pace.
    cancelTimer(timer_);
    current_ = 1;
    std::weak_ptr<SoundWaves> weak = weakSelf(this);
    timer_ = times::newTimer({.delay = 200,
                              .iterations = -1,
                              .tag = "designAnimation.waves",
                              .onComplete = [weak](const times::TimerEvent&) {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  for (auto& img : self->pairs[static_cast<size_t>(self->current_ - 1)])
                                      img->setVisible(false);
                                  // Steps 1 to 2, 2 to 3 and 3 back to 1. As current_ starts at 1
                                  // and moves on before showing, pair 2 is the first to appear,
                                  // 200 ms after start.
                                  self->current_ = self->current_ % 3 + 1;
                                  for (auto& img : self->pairs[static_cast<size_t>(self->current_ - 1)])
                                      img->setVisible(true);
                              }});
}

void SoundWaves::stop() {
    // Hides all six images without looking at current_, which keeps its value until the next start
    // sets it to 1.
    cancelTimer(timer_);
    for (auto& pair : pairs)
        for (auto& img : pair)
            img->setVisible(false);
}

std::shared_ptr<SoundWaves> soundWaves(const SoundWavesParams& params) {
    return SoundWaves::create(params);
}

// --- flying object ----------------------------------------------------------------------------

std::shared_ptr<FlyingObject> FlyingObject::create(const FlyingObjectParams& params) {
    auto f = engine::makeDisplayObject<FlyingObject>();
    f->params_ = params;
    // Measured once here; flightTime relies on it, so changing the end points later would not
    // change the duration.
    f->distance = distanceBetweenPoints(
        {.start = {params.start.x, params.start.y}, .finish = {params.finish.x, params.finish.y}});
    f->image = designImage::newImage({.group = f,
                                      .image = designImage::interfacePath(params.image),
                                      .width = params.size.w,
                                      .height = params.size.h});
    f->setPosition(params.start.x, params.start.y);
    // Starts almost at nothing so that start can grow it to full size; startToTopPanel sets the
    // scale to 1 itself.
    f->setScale(0.01, 0.01);
    f->setVisible(false);
    if (params.group) params.group->insert(f);
    // The parent owns the object; holding the parent back would keep both alive when the flight
    // never ends (its scene goes mid-flight).
    f->params_.group.reset();
    return f;
}

double FlyingObject::flightTime() const {
    // Two milliseconds per unit up to a ceiling: a distance of 100 takes 200 ms, and from 300
    // upwards it is 600 ms.
    return std::min(2 * distance, 600.0);
}

// Runs in three stages, each started from the onComplete of the one before: grow, fly, settle. The
// flight itself is three tweens at once, on scale, x and y, made with to because transitionTo
// would cancel the others.
void FlyingObject::start(FlyStartParams params) {
    setVisible(true);
    auto self = std::static_pointer_cast<FlyingObject>(shared_from_this());
    std::weak_ptr<FlyingObject> weak = self;
    // Moved out of the parameter so the nested callbacks can each hold a copy; the flight goes on
    // long after this call returns.
    auto onComplete = std::move(params.onComplete);
    tweens().to(self, {.time = 250,
                       .transition = engine::easing::outBack,
                       .xScale = 1,
                       .yScale = 1,
                       .onComplete = [weak, onComplete] {
                           auto f = weak.lock();
                           if (!f) return;
                           const double t = f->flightTime();
                           // Reaches double size before landing: for a 600 ms flight, at 540 ms.
                           tweens().to(f, {.time = 0.9 * t, .xScale = 2, .yScale = 2});
                           tweens().to(
                               f,
                               {.time = t, .transition = engine::easing::inQuart, .x = f->params_.finish.x});
                           // The y tween carries the next stage, as x ends at the same time and
                           // the scale earlier. The two easings differ, which bends the path.
                           tweens().to(f, {.time = t,
                                           .transition = engine::easing::inSine,
                                           .y = f->params_.finish.y,
                                           .onComplete = [weak, onComplete] {
                                               auto g = weak.lock();
                                               if (!g) return;
                                               tweens().to(g, {.time = 250,
                                                               .transition = engine::easing::outElastic,
                                                               .xScale = 1,
                                                               .yScale = 1,
                                                               .onComplete = [weak, onComplete] {
                                                                   // Removed before the caller's onComplete, which
                                                                   // therefore finds the object already off the stage.
                                                                   if (auto h = weak.lock()) h->removeSelf();
                                                                   if (onComplete) onComplete();
                                                               }});
                                           }});
                       }});
}

void FlyingObject::startToTopPanel(FlyToTopPanelParams params) {
    setVisible(true);
    setScale(1, 1);
    auto self = std::static_pointer_cast<FlyingObject>(shared_from_this());
    std::weak_ptr<FlyingObject> weak = self;
    // With t = 400 and no delay, the scale reaches 2 at 360 ms and then has 40 ms to return to 1,
    // x arrives at 400 ms and y at 410 ms.
    const double t = flightTime();
    tweens().to(self,
                {.time = 0.9 * t, .delay = params.delay, .xScale = 2, .yScale = 2, .onComplete = [weak, t] {
                     if (auto f = weak.lock())
                         tweens().to(f, {.time = 0.1 * t,
                                         .transition = engine::easing::outElastic,
                                         .xScale = 1,
                                         .yScale = 1});
                 }});
    tweens().to(
        self,
        {.time = t, .delay = params.delay, .transition = engine::easing::inQuart, .x = params_.finish.x});
    // The longest of the tweens, so it is the one that ends the flight.
    tweens().to(self, {.time = t + 10,
                       .delay = params.delay,
                       .transition = engine::easing::inSine,
                       .y = params_.finish.y,
                       .onComplete = [weak, onComplete = std::move(params.onComplete)] {
                           if (auto f = weak.lock()) {
                               // Drops what may still be running, such as the scale tween back to
                               // 1, before the object goes.
                               tweens().cancel(f.get());
                               f->removeSelf();
                           }
                           if (onComplete) onComplete();
                       }});
}

void FlyingObject::stop() {
    // The callback given to start or startToTopPanel does not run, because it hangs on tweens that
    // are cancelled here.
    tweens().cancel(this);
    removeSelf();
}

std::shared_ptr<FlyingObject> flyingObject(const FlyingObjectParams& params) {
    return FlyingObject::create(params);
}

// --- sunbeam ----------------------------------------------------------------------------------

std::shared_ptr<Sunbeam> Sunbeam::create(const SunbeamParams& params) {
    auto s = engine::makeDisplayObject<Sunbeam>();
    s->circle = engine::Circle::create(params.radius);
    // A radius of 100 therefore shows as 25 when the group's own scale is 1.
    s->circle->setScale(0.25, 0.25);
    s->insert(s->circle);
    const bool shown =
        shader({.target = s->circle,
                .value = true,
                .params = {{"posX", {0.5f}}, {"posY", {0.5f}}, {"aspectRatio", {1}}, {"seed", {0}}},
                .name = "sunrays"});
    // Without the effect the circle would be a plain disc. Hiding it also makes onEnterFrame
    // return early.
    if (!shown) s->circle->setVisible(false);
    // The loop scales the group, so the circle keeps its own quarter scale.
    s->loop = scaleLoop(s, {.scaleMin = 0.9,
                            .scaleMax = 1,
                            .time = 250,
                            .transitionToMin = engine::easing::linear,
                            .transitionToMax = engine::easing::linear});
    if (params.group) params.group->insert(s);
    return s;
}

void Sunbeam::start() {
    // still is read at this moment, so changing it while the loop pulses has no effect on the
    // pulse until the next start.
    if (!still) {
        loop->start();
        return;
    }
    loop->stop();
    setScale(1, 1);
}
void Sunbeam::stop() {
    loop->stop();
}

void Sunbeam::onEnterFrame(double timeMs, double deltaTimeMs) {
    // Tests the cheap reasons to skip first; the time test lets an update through once more than
    // 50 ms have passed since the last one.
    if (still || !circle->isVisible() || timeMs <= nextUpdateMs_) return;
    nextUpdateMs_ = timeMs + 50;
    // Adds the time of the current frame alone, not of the frames skipped since the last update: a
    // 16 ms frame moves seed by 0.032.
    seed += deltaTimeMs * 0.002;
    circle->setFillEffectParam("seed", static_cast<float>(seed));
}

std::shared_ptr<Sunbeam> shaderSunbeam(const SunbeamParams& params) {
    return Sunbeam::create(params);
}

} // namespace designAnimation
