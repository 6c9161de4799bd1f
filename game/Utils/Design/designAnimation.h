// designAnimation.h — tweens, the endless scale loop, the wrong-tap shake, frame-by-frame
// animations, objects flying to a target, sound waves, the sunbeam and the custom filters.
//
// Notes:
// - transitionTo cancels every tween on its object first, so two calls never run side by side;
//   the flying object's own tweens run together without cancelling one another.
// - Everything holds its objects weakly: an object removed mid-animation stops and calls no
//   onComplete.
// - `shader` needs high-precision fragment shaders, read once when the UI layer loads; without
//   them it changes nothing and answers false (the sunbeam then stays hidden).
#pragma once

#include "engine/display_objects.h"
#include "engine/easing.h"
#include "engine/tween.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace designAnimation {

using TweenParams = engine::TweenParams; // time 500 ms and linear unless given

// The tween; every tween running on the object is cancelled first (their onComplete never runs).
engine::TweenHandle transitionTo(const engine::DisplayObjectPtr& object, TweenParams params);
void cancelTransition(const engine::DisplayObjectPtr& object); // nothing for none

// Scale loop: both scales to scaleMin, then to scaleMax, and so on, `time` ms each way.
struct ScaleLoopParams {
    double scaleMin = 0.5;
    double scaleMax = 1;
    double time = 250; // ms per step
    engine::Easing transitionToMin = engine::easing::outBack;
    engine::Easing transitionToMax = engine::easing::inBack;
};
class ScaleLoop {
public:
    ScaleLoop(const engine::DisplayObjectPtr& object, ScaleLoopParams params);
    engine::TweenHandle animation = 0; // the running tween
    void start();
    // When started: both scales to 1 in time × 0.25 ms, ending the loop. A stopped loop may start again.
    void stop();
    bool isRunning() const { return running_; }

private:
    void toMin();
    void toMax();
    std::weak_ptr<engine::DisplayObject> object_;
    ScaleLoopParams params_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
std::shared_ptr<ScaleLoop> scaleLoop(const engine::DisplayObjectPtr& object, ScaleLoopParams params = {});

// 500 ms of jitter about the rest position (about ±6 units, dying away), then onComplete. With
// `fade` (reduced motion) the object stays in place and fades out over the same time instead.
struct ShakeParams {
    std::function<void()> onComplete;
    bool fade = false;
};
inline constexpr double shakeTimeMs = 500;
engine::TweenHandle shake(const engine::DisplayObjectPtr& object, ShakeParams params = {});
// The shake's offset from rest at `elapsedMs` for the whole number k drawn in 1..⌊r⌋.
double shakeOffset(double elapsedMs, int k);

// Effect parameters by name: one to four components.
using EffectParams = std::map<std::string, std::vector<float>>;
struct ShaderParams {
    engine::DisplayObjectPtr target;
    bool value = false; // true: set the effect; false: only clear it
    EffectParams params;
    std::string name; // the fill effect ("sunrays", "shine", …)
};
bool shader(const ShaderParams& params);
struct ShaderShineParams {
    engine::DisplayObjectPtr target;
    bool value = false;
    EffectParams params; // cycles: 1, 0 to 10
};
bool shaderShine(const ShaderShineParams& params);
// Reads the device's support from the renderer (registerShineFilter does, at UI load); tests set it
// to play a device without the support.
bool readShaderSupport();
void setHighPrecisionShaders(bool supported);
bool highPrecisionShaders();

// The game's custom filters, from the shaders folder; false (one printed line) when the file
// cannot be read or compiled. "shine" is registered at start-up (with the shader support read
// first); "rainbowoutline" is not.
inline constexpr const char* shineFilter = "shine";
inline constexpr const char* rainbowOutlineFilter = "rainbowoutline";
bool registerCustomFilter(const std::string& name);
bool registerShineFilter();

// Frame animation: frames name + 1..count + ".png" of the interface folder at the group's origin.
struct GifParams {
    engine::GroupPtr group;
    std::string name; // file name prefix: "zoom-"
    int count = 1;
    double frameTime = 100; // ms
    double width = 0, height = 0;
    std::function<void()> onComplete; // when the last frame shows
};
class Gif : public engine::Group {
public:
    static std::shared_ptr<Gif> create(const GifParams& params);
    // Stops, shows frame 1, then steps a frame every frameTime ms; the last frame stays shown. With one
    // frame, that frame is the last: onComplete runs at once.
    void start();
    // Hides the frame shown and cancels the timer.
    void stop();
    int currentFrame() const { return current_; } // 1..count, 0 when none shows
    std::vector<std::shared_ptr<engine::Image>> frames;

protected:
    Gif() = default;

private:
    GifParams params_;
    int current_ = 0;
    std::optional<uint64_t> timer_; // times::newTimer handle
};
std::shared_ptr<Gif> gif(const GifParams& params);

// Three mirrored pairs of "wave-N.png" (65 × 150) at ±(32.5 + radius), cycling every 200 ms.
struct SoundWavesParams {
    engine::GroupPtr group;
    double x = 0, y = 0;
    double radius = 50;
};
class SoundWaves : public engine::Group {
public:
    static std::shared_ptr<SoundWaves> create(const SoundWavesParams& params);
    void start();
    void stop();
    int currentPair() const { return current_; } // 1..3
    std::array<std::array<std::shared_ptr<engine::Image>, 2>, 3> pairs;

protected:
    SoundWaves() = default;

private:
    int current_ = 1;
    std::optional<uint64_t> timer_; // times::newTimer handle
};
std::shared_ptr<SoundWaves> soundWaves(const SoundWavesParams& params);

// An image that flies from start to finish along a curve (x and y on different easings).
struct FlyPoint {
    double x = 0, y = 0;
};
struct FlySize {
    double w = 48, h = 45;
};
struct FlyingObjectParams {
    engine::GroupPtr group;
    FlyPoint start, finish;
    FlySize size;
    std::string image = "star-on.png"; // file of the interface folder
};
struct FlyStartParams {
    std::function<void()> onComplete;
};
struct FlyToTopPanelParams {
    double delay = 0; // ms
    std::function<void()> onComplete;
};
class FlyingObject : public engine::Group {
public:
    static std::shared_ptr<FlyingObject> create(const FlyingObjectParams& params);
    // Grows to 1 in 250 ms, flies for T = min(2 × d, 600) ms while growing to 2, shrinks back to 1
    // in 250 ms (elastic), then is removed and onComplete runs.
    void start(FlyStartParams params = {});
    // Shown at 1; after delay flies for T (y for T + 10 ms), then is removed and onComplete runs.
    void startToTopPanel(FlyToTopPanelParams params = {});
    // Cancels its tweens and removes it.
    void stop();
    double distance = 0;       // start to finish, rounded
    double flightTime() const; // T, ms
    std::shared_ptr<engine::Image> image;

protected:
    FlyingObject() = default;

private:
    FlyingObjectParams params_;
};
std::shared_ptr<FlyingObject> flyingObject(const FlyingObjectParams& params);

// A circle filled with the sun-rays effect, pulsing 0.9 to 1; its pattern moves with `seed`.
struct SunbeamParams {
    engine::GroupPtr group;
    double radius = 100;
};
class Sunbeam : public engine::Group {
public:
    static std::shared_ptr<Sunbeam> create(const SunbeamParams& params);
    void start();
    void stop();
    // From the owner screen's frames: every 50 ms at most, seed grows by deltaTime × 0.002.
    void onEnterFrame(double timeMs, double deltaTimeMs);
    // Reduced motion: start shows the beam at full size, neither pulsing nor turning.
    bool still = false;
    std::shared_ptr<engine::Circle> circle;
    std::shared_ptr<ScaleLoop> loop;
    double seed = 0;

protected:
    Sunbeam() = default;

private:
    double nextUpdateMs_ = 0;
};
std::shared_ptr<Sunbeam> shaderSunbeam(const SunbeamParams& params);

} // namespace designAnimation
