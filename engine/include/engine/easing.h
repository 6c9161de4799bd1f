// easing.h — Penner's easing curves, as functions of the normalised time t in 0..1.
//
// Each maps t to the fraction of the way from the start value to the end value: 0 at t = 0, 1 at
// t = 1; back and elastic curves leave 0..1 in between (overshoot). continuousLoop and sineLoop go
// there and back (0 → 1 → 0), for tweens that return to where they started.
#pragma once

#include <string_view>

namespace engine {

using Easing = double (*)(double t);

namespace easing {

double linear(double t);

double inQuad(double t);
double outQuad(double t);
double inOutQuad(double t);
double outInQuad(double t);
double inCubic(double t);
double outCubic(double t);
double inOutCubic(double t);
double outInCubic(double t);
double inQuart(double t);
double outQuart(double t);
double inOutQuart(double t);
double outInQuart(double t);
double inQuint(double t);
double outQuint(double t);
double inOutQuint(double t);
double outInQuint(double t);
double inSine(double t);
double outSine(double t);
double inOutSine(double t);
double outInSine(double t);
double inExpo(double t);
double outExpo(double t);
double inOutExpo(double t);
double outInExpo(double t);
double inCirc(double t);
double outCirc(double t);
double inOutCirc(double t);
double outInCirc(double t);
double inBack(double t);
double outBack(double t);
double inOutBack(double t);
double outInBack(double t);
double inElastic(double t);
double outElastic(double t);
double inOutElastic(double t);
double outInElastic(double t);
double inBounce(double t);
double outBounce(double t);
double inOutBounce(double t);
double outInBounce(double t);

double continuousLoop(double t); // linear there and back
double sineLoop(double t);       // eased there and back

// The curve of that name ("outBack", "inOutQuad", …), or null.
Easing byName(std::string_view name);

} // namespace easing
} // namespace engine
