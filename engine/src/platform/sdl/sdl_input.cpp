/*
 * Turns SDL mouse, wheel, finger and key events into the engine's input events. translate()
 * appends to out and returns whether it used the event; positions go from window units through
 * drawable pixels to the canvas, so setGeometry() has to supply the current sizes. The press point
 * and the two mouse flags carry a mouse gesture from button down to button up, and fingers_ links
 * SDL's finger ids to small ones of our own. Ctrl with the mouse, or the wheel, stands in for a
 * two-finger pinch.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>

namespace engine::sdl {

void InputTranslator::setGeometry(int windowW, int windowH, const Viewport& viewport) {
    // At least 1, because fromWindow() divides by both sizes.
    windowW_ = std::max(1, windowW);
    windowH_ = std::max(1, windowH);
    viewport_ = viewport;
}

// Window units and pixels differ on high-density displays: with a window 800 wide and a drawable
// 1600 wide, x 100 becomes pixel 200 before the viewport maps it to the canvas.
std::array<float, 2> InputTranslator::fromWindow(float wx, float wy) const {
    const float px = wx * static_cast<float>(viewport_.drawableWidth) / static_cast<float>(windowW_);
    const float py = wy * static_cast<float>(viewport_.drawableHeight) / static_cast<float>(windowH_);
    return viewport_.toCanvas(px, py);
}

void InputTranslator::pinchAt(float cx, float cy, float d, InputPhase phase, double t,
                              std::vector<InputEvent>& out) const {
    // The lower bound keeps the two fingers from meeting or crossing when a drag drives d to zero
    // or below. A d of 100 puts them 50 either side of cx.
    const float h = std::max(tuning_.minDistance, d) / 2;
    out.push_back(InputEvent::touch(phase, kPinchFirstId, cx - h, cy, t));
    out.push_back(InputEvent::touch(phase, kPinchFirstId + 1, cx + h, cy, t));
}

bool InputTranslator::translate(const SDL_Event& e, double t, std::vector<InputEvent>& out) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        // SDL also reports touches as mouse events under this id. They are skipped because the
        // finger cases below handle the same touch, which would otherwise count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_)
            return false;
        const auto p = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        mouseDown_ = true;
        pressX_ = p[0];
        pressY_ = p[1];
        // Ctrl is read only at the press; letting go of it during the drag does not change the
        // gesture.
        if (SDL_GetModState() & KMOD_CTRL) {
            ctrlPinch_ = true;
            pinchX_ = p[0];
            pinchY_ = p[1];
            pinchAt(pinchX_, pinchY_, tuning_.startDistance, InputPhase::Began, t, out);
        } else {
            out.push_back(InputEvent::touch(InputPhase::Began, kMouseId, p[0], p[1], t));
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return false;
        const auto p = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        if (ctrlPinch_) {
            // Growing x and shrinking y both widen the pinch. With a start distance of 200 and 2
            // units per step, a drag of +30 in x and -10 in y gives 200 + 40 * 2 = 280. The centre
            // stays at the press point.
            const float d = tuning_.startDistance + ((p[0] - pressX_) - (p[1] - pressY_)) * tuning_.dragUnits;
            pinchAt(pinchX_, pinchY_, d, InputPhase::Moved, t, out);
        } else {
            out.push_back(InputEvent::touch(InputPhase::Moved, kMouseId, p[0], p[1], t));
        }
        return true;
    }
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
            return false;
        const auto p = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        mouseDown_ = false;
        if (ctrlPinch_) {
            ctrlPinch_ = false;
            // Worked out again from the release point, which may differ from the last reported
            // motion.
            const float d = tuning_.startDistance + ((p[0] - pressX_) - (p[1] - pressY_)) * tuning_.dragUnits;
            pinchAt(pinchX_, pinchY_, d, InputPhase::Ended, t, out);
        } else {
            out.push_back(InputEvent::touch(InputPhase::Ended, kMouseId, p[0], p[1], t));
        }
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // Ignored while the button is down, so a wheel pinch cannot mix with a drag or Ctrl pinch
        // in progress.
        if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0 || mouseDown_) return false;
        const auto p = fromWindow(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
        // SDL reports a flipped wheel with the opposite sign; negating it gives both settings the
        // same meaning.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        const float d0 = tuning_.startDistance;
        // The factor is kept at 0.1 or more, so fast scrolling cannot make the distance negative.
        // With a step of 0.1, 2 notches give 1.2, and -15 would give -0.5 but become 0.1.
        const float d1 = d0 * std::max(0.1f, 1 + tuning_.wheelStep * static_cast<float>(notches));
        // A wheel event has no end of its own, so it yields a whole pinch at once and leaves no
        // state behind.
        pinchAt(p[0], p[1], d0, InputPhase::Began, t, out);
        pinchAt(p[0], p[1], d1, InputPhase::Moved, t, out);
        pinchAt(p[0], p[1], d1, InputPhase::Ended, t, out);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        const auto p = fromWindow(e.tfinger.x * static_cast<float>(windowW_),
                                  e.tfinger.y * static_cast<float>(windowH_));
        auto it = fingers_.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            if (it != fingers_.end()) return false; // a repeated down of a known finger
            // Numbers are not reused while any finger is down: with 2 and 3 down, lifting 2 and
            // touching again gives 4.
            it = fingers_.emplace(e.tfinger.fingerId, nextFinger_++).first;
            out.push_back(InputEvent::touch(InputPhase::Began, it->second, p[0], p[1], t));
        } else {
            if (it == fingers_.end()) return false; // began before we listened
            out.push_back(InputEvent::touch(e.type == SDL_FINGERUP ? InputPhase::Ended : InputPhase::Moved,
                                            it->second, p[0], p[1], t));
            if (e.type == SDL_FINGERUP) fingers_.erase(it);
        }
        // With all fingers up, the next gesture starts from 2 again.
        if (fingers_.empty()) nextFinger_ = 2;
        return true;
    }
    case SDL_KEYDOWN:
        // A held key acts once, at the first press.
        if (e.key.repeat) return false;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
            out.push_back(InputEvent::backKey(t));
            return true;
        }
        // F11 and Alt with either Enter key both switch full screen; Enter without Alt falls
        // through and is not used.
        if (e.key.keysym.sym == SDLK_F11 ||
            ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
             (e.key.keysym.mod & KMOD_ALT))) {
            out.push_back(InputEvent::keyPress(KeyCode::FullScreen, t));
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace engine::sdl
