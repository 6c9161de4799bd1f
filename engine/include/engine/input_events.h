// input_events.h — the touch and tap events that listeners receive.
//
// Coordinates are canvas units; times are frame-clock milliseconds. `target` is the object whose
// listener is being called; it is valid for the duration of the call only.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class DisplayObject;

enum class TouchPhase : uint8_t { Began, Moved, Ended, Cancelled };

std::string_view phaseName(TouchPhase p); // "began", "moved", "ended", "cancelled"

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int64_t id = 0;                // the finger; the mouse is finger 1
    double x = 0, y = 0;           // where the finger is now
    double xStart = 0, yStart = 0; // where it went down
    double time = 0;               // ms, frame clock
    DisplayObject* target = nullptr;
};

struct TapEvent {
    int64_t id = 0;      // the finger that tapped
    double x = 0, y = 0; // where it was lifted
    int numTaps = 1;
    double time = 0;
    DisplayObject* target = nullptr;
};

} // namespace engine
