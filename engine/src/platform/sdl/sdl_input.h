// sdl_input.h — the one place SDL input becomes engine input.
//
// Fingers and the mouse become touches in canvas units (the mouse is finger 1; fingers get ids
// from 2 up). The mouse wheel and a Ctrl-drag become a two-finger pinch about the pointer, so the
// game can zoom with a mouse: fingers kPinchFirstId and kPinchFirstId + 1 sit on either side of the
// pointer and move apart or together. Escape and Android's back key become the back key; F11 and
// Alt+Enter the full-screen key.
#pragma once

#include "engine/app.h"

#include <SDL2/SDL_events.h>

#include <map>
#include <vector>

namespace engine::sdl {

struct PinchTuning {
    float startDistance = 200; // canvas units between the two fingers when a pinch begins
    float wheelStep = 0.1f;    // spread change per wheel notch, a fraction of the distance
    float dragUnits = 1;       // spread change per canvas unit of Ctrl-drag (right or up widens)
    float minDistance = 10;
};

class InputTranslator {
public:
    static constexpr int64_t kMouseId = 1;
    static constexpr int64_t kPinchFirstId = 1001;

    explicit InputTranslator(PinchTuning tuning = {}) : tuning_(tuning) {}

    // Window size in points (mouse coordinates) and the drawable's viewport (pixels): the ratio
    // is the high-DPI factor.
    void setGeometry(int windowW, int windowH, const Viewport& viewport);

    // Appends the engine events for one SDL event; false when the event is not input.
    bool translate(const SDL_Event& e, double timeMs, std::vector<InputEvent>& out);

private:
    std::array<float, 2> fromWindow(float wx, float wy) const;
    void pinchAt(float cx, float cy, float d, InputPhase phase, double t, std::vector<InputEvent>& out) const;

    PinchTuning tuning_;
    int windowW_ = 750, windowH_ = 1334;
    Viewport viewport_ = Viewport::letterbox(750, 1334, 750, 1334);
    bool mouseDown_ = false;
    bool ctrlPinch_ = false;
    float pinchX_ = 0, pinchY_ = 0; // pinch centre
    float pressX_ = 0, pressY_ = 0;
    std::map<SDL_FingerID, int64_t> fingers_;
    int64_t nextFinger_ = 2;
};

} // namespace engine::sdl
