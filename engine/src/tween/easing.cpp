/*
 * Maps the progress of a tween, from 0 to 1, to how much of the change is applied. Apart from the
 * two loop curves, which return to their start, the curves run from 0 to 1, and the back and
 * elastic ones leave that range on the way. The "in" and "out" functions hold the formulas, and
 * two templates join each such pair into its in-out and out-in forms. byName() finds a curve by
 * its text name. The functions keep no state, so they can be called in any order.
 */
#include "engine/easing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::easing {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBack = 1.70158; // Penner's overshoot: about 10 % past the target

// The in-out and out-in forms of an "in" curve and its "out" mirror.
template <Easing In, Easing Out> double inOut(double t) {
    // Each half runs a whole curve at double speed and half height. With the quad pair, 0.25 gives
    // In(0.5) / 2 = 0.125 and 0.75 gives 0.5 + Out(0.5) / 2 = 0.875. The halves meet at 0.5.
    return t < 0.5 ? In(2 * t) / 2 : 0.5 + Out(2 * t - 1) / 2;
}
template <Easing In, Easing Out> double outIn(double t) {
    return t < 0.5 ? Out(2 * t) / 2 : 0.5 + In(2 * t - 1) / 2;
}
} // namespace

double linear(double t) {
    return t;
}

double inQuad(double t) {
    return t * t;
}
double outQuad(double t) {
    return t * (2 - t);
}
double inCubic(double t) {
    return t * t * t;
}
double outCubic(double t) {
    const double u = t - 1;
    return u * u * u + 1;
}
double inQuart(double t) {
    return t * t * t * t;
}
double outQuart(double t) {
    // u runs from -1 to 0. An even power loses the sign, so this is 1 - u^4, where the odd powers
    // of outCubic and outQuint use u^n + 1.
    const double u = t - 1;
    return 1 - u * u * u * u;
}
double inQuint(double t) {
    return t * t * t * t * t;
}
double outQuint(double t) {
    const double u = t - 1;
    return u * u * u * u * u + 1;
}
double inSine(double t) {
    return 1 - std::cos(t * kPi / 2);
}
double outSine(double t) {
    return std::sin(t * kPi / 2);
}
double inExpo(double t) {
    // The power never reaches 0: at t = 0 it would still be 2^-10, about 0.001, so the start is
    // set by hand. outExpo has the same gap at its end.
    return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
}
double outExpo(double t) {
    return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
}
double inCirc(double t) {
    // The max keeps the square root from yielding NaN when t lies slightly above 1.
    return 1 - std::sqrt(std::max(0.0, 1 - t * t));
}
double outCirc(double t) {
    const double u = t - 1;
    return std::sqrt(std::max(0.0, 1 - u * u));
}
double inBack(double t) {
    // Dips below 0 before it rises: at 0.5 it is 0.25 * (1.35079 - 1.70158), about -0.088.
    return t * t * ((kBack + 1) * t - kBack);
}
double outBack(double t) {
    const double u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}
double inElastic(double t) {
    // The decaying wave misses the far end by about 0.0005, so both ends are fixed exactly.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // p is the length of one swing and s a quarter of it. That shift puts the sine at its extreme
    // where u is 0, so the curve arrives at 1.
    const double p = 0.3, s = p / 4;
    const double u = t - 1;
    return -std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p);
}
double outElastic(double t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}
double outBounce(double t) {
    // Four parabolas of the same steepness, with low points at 0, 0.75, 0.9375 and 0.984375. They
    // touch 1 where they meet: at t = 1 / 2.75 the first gives 7.5625 / 7.5625 = 1, and the second
    // gives 0.25 + 0.75 = 1.
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}
double inBounce(double t) {
    // outBounce run backwards and upside down, so the small bounces come first.
    return 1 - outBounce(1 - t);
}

double inOutQuad(double t) {
    return inOut<inQuad, outQuad>(t);
}
double outInQuad(double t) {
    return outIn<inQuad, outQuad>(t);
}
double inOutCubic(double t) {
    return inOut<inCubic, outCubic>(t);
}
double outInCubic(double t) {
    return outIn<inCubic, outCubic>(t);
}
double inOutQuart(double t) {
    return inOut<inQuart, outQuart>(t);
}
double outInQuart(double t) {
    return outIn<inQuart, outQuart>(t);
}
double inOutQuint(double t) {
    return inOut<inQuint, outQuint>(t);
}
double outInQuint(double t) {
    return outIn<inQuint, outQuint>(t);
}
double inOutSine(double t) {
    return inOut<inSine, outSine>(t);
}
double outInSine(double t) {
    return outIn<inSine, outSine>(t);
}
double inOutExpo(double t) {
    return inOut<inExpo, outExpo>(t);
}
double outInExpo(double t) {
    return outIn<inExpo, outExpo>(t);
}
double inOutCirc(double t) {
    return inOut<inCirc, outCirc>(t);
}
double outInCirc(double t) {
    return outIn<inCirc, outCirc>(t);
}
double inOutBack(double t) {
    return inOut<inBack, outBack>(t);
}
double outInBack(double t) {
    return outIn<inBack, outBack>(t);
}
double inOutElastic(double t) {
    return inOut<inElastic, outElastic>(t);
}
double outInElastic(double t) {
    return outIn<inElastic, outElastic>(t);
}
double inOutBounce(double t) {
    return inOut<inBounce, outBounce>(t);
}
double outInBounce(double t) {
    return outIn<inBounce, outBounce>(t);
}

double continuousLoop(double t) {
    // Goes up to 1 at the halfway point and back to 0, so 0.25 and 0.75 both give 0.5.
    return t < 0.5 ? 2 * t : 2 - 2 * t;
}
double sineLoop(double t) {
    return std::sin(t * kPi);
}

Easing byName(std::string_view name) {
    static constexpr std::pair<std::string_view, Easing> table[] = {
        {"linear", linear},
        {"inQuad", inQuad},
        {"outQuad", outQuad},
        {"inOutQuad", inOutQuad},
        {"outInQuad", outInQuad},
        {"inCubic", inCubic},
        {"outCubic", outCubic},
        {"inOutCubic", inOutCubic},
        {"outInCubic", outInCubic},
        {"inQuart", inQuart},
        {"outQuart", outQuart},
        {"inOutQuart", inOutQuart},
        {"outInQuart", outInQuart},
        {"inQuint", inQuint},
        {"outQuint", outQuint},
        {"inOutQuint", inOutQuint},
        {"outInQuint", outInQuint},
        {"inSine", inSine},
        {"outSine", outSine},
        {"inOutSine", inOutSine},
        {"outInSine", outInSine},
        {"inExpo", inExpo},
        {"outExpo", outExpo},
        {"inOutExpo", inOutExpo},
        {"outInExpo", outInExpo},
        {"inCirc", inCirc},
        {"outCirc", outCirc},
        {"inOutCirc", inOutCirc},
        {"outInCirc", outInCirc},
        {"inBack", inBack},
        {"outBack", outBack},
        {"inOutBack", inOutBack},
        {"outInBack", outInBack},
        {"inElastic", inElastic},
        {"outElastic", outElastic},
        {"inOutElastic", inOutElastic},
        {"outInElastic", outInElastic},
        {"inBounce", inBounce},
        {"outBounce", outBounce},
        {"inOutBounce", inOutBounce},
        {"outInBounce", outInBounce},
        {"continuousLoop", continuousLoop},
        {"sineLoop", sineLoop},
    };
    // The match is exact, including case. An unknown name gives nullptr, so check the result
    // before calling it; Transitions::to() replaces an empty easing with linear.
    for (const auto& [n, f] : table)
        if (n == name) return f;
    return nullptr;
}

} // namespace engine::easing
