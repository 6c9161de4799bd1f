// SDL input → engine input: mouse as finger 1, fingers in canvas units, wheel and Ctrl-drag as a
// pinch about the pointer, Escape/back as the back key.
#include "platform/sdl/sdl_input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;
using engine::sdl::InputTranslator;

namespace {

// Positions are window points, as SDL reports them, not pixels or canvas units. The left button is
// preset, so a test that needs another one overwrites the field afterwards.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A 375 × 667 point window whose drawable is 750 × 1334 pixels (high-DPI 2×) shows the canvas 1:1.
InputTranslator hiDpi() {
    InputTranslator t;
    // The first two numbers are the window in points, the scale mouse events use; the viewport is
    // in drawable pixels. Point (100, 200) is therefore pixel (200, 400), which is also canvas
    // (200, 400) because the letterbox scale is 1.
    t.setGeometry(375, 667, Viewport::letterbox(750, 1334, 750, 1334));
    return t;
}

// A pinch arrives as pairs of finger events, so i must be the even index of a pair's first finger.
// The result is signed: it grows as the second finger moves right of the first.
float spread(const std::vector<InputEvent>& ev, size_t i) {
    return ev[i + 1].x - ev[i].x;
}

} // namespace

TEST(PlatformInput, MouseIsFingerOneInCanvasUnitsThroughHighDpiAndLetterbox) {
    auto t = hiDpi();
    std::vector<InputEvent> out;
    t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), 5, out);
    t.translate(mouseMove(110, 200), 6, out);
    t.translate(mouseButton(SDL_MOUSEBUTTONUP, 110, 210), 7, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].phase, InputPhase::Began);
    EXPECT_EQ(out[0].id, 1);
    EXPECT_FLOAT_EQ(out[0].x, 200);
    EXPECT_FLOAT_EQ(out[0].y, 400);
    EXPECT_EQ(out[2].phase, InputPhase::Ended);
    EXPECT_FLOAT_EQ(out[2].y, 420);

    // A wide window: the canvas is centred with bars left and right.
    InputTranslator wide;
    // The scale is the smaller of 1000/750 and 667/1334, so 0.5. The canvas is then 375 pixels
    // wide with bars of 312.5, and point 500 lands at (500 - 312.5) / 0.5 = 375. The tolerance of
    // 1 leaves room for a bar rounded to a whole pixel.
    wide.setGeometry(1000, 667, Viewport::letterbox(1000, 667, 750, 1334));
    out.clear();
    wide.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 500, 0), 0, out);
    EXPECT_NEAR(out[0].x, 375, 1);
    EXPECT_NEAR(out[0].y, 0, 1e-3);

    // Motion without a button down, and a second button, are not touches.
    out.clear();
    // A translator that has seen no press, so the motion below has no drag to belong to.
    InputTranslator idle = hiDpi();
    EXPECT_FALSE(idle.translate(mouseMove(1, 1), 0, out));
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1);
    right.button.button = SDL_BUTTON_RIGHT;
    EXPECT_FALSE(idle.translate(right, 0, out));
    EXPECT_TRUE(out.empty());
}

TEST(PlatformInput, WheelIsAPinchAboutThePointer) {
    auto t = hiDpi();
    // Only the direction is fixed by the test: a positive wheel count must widen the pinch and a
    // negative one narrow it. How far it moves is left open.
    struct Case {
        int notches;
        bool widens;
    } cases[] = {{1, true}, {3, true}, {-1, false}};
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = c.notches;
        e.wheel.mouseX = 150;
        e.wheel.mouseY = 300;
        std::vector<InputEvent> out;
        ASSERT_TRUE(t.translate(e, 0, out));
        // One wheel event carries a complete gesture in pairs: 0-1 began, 2-3 moved, 4-5 ended. No
        // finger stays down, so the same translator can serve the next case.
        ASSERT_EQ(out.size(), 6u); // two fingers: began, moved, ended
        EXPECT_EQ(out[0].phase, InputPhase::Began);
        EXPECT_EQ(out[4].phase, InputPhase::Ended);
        EXPECT_NE(out[0].id, 1) << "the pinch fingers are not the mouse finger";
        EXPECT_NE(out[0].id, out[1].id);
        // Each step looks at one pair. The pointer's 150 points are 300 canvas units, and the
        // midpoint must hold there in all three phases, or the zoom would drift.
        for (size_t i = 0; i < 6; i += 2)
            EXPECT_FLOAT_EQ((out[i].x + out[i + 1].x) / 2, 300) << "centred on the pointer";
        EXPECT_FLOAT_EQ(out[0].y, 600);
        EXPECT_EQ(spread(out, 2) > spread(out, 0), c.widens) << c.notches;
    }
}

TEST(PlatformInput, CtrlDragIsAPinchAboutWhereItStarted) {
    auto t = hiDpi();
    std::vector<InputEvent> out;
    // SDL's mouse button events have no modifier field, so the test sets the global keyboard state
    // instead. It must be set before the press, which decides between a pinch and a plain touch.
    SDL_SetModState(KMOD_LCTRL);
    t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), 0, out);
    SDL_SetModState(KMOD_NONE); // letting go of Ctrl mid-drag keeps the pinch going
    t.translate(mouseMove(150, 100), 1, out);
    t.translate(mouseButton(SDL_MOUSEBUTTONUP, 150, 100), 2, out);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].phase, InputPhase::Began);
    EXPECT_EQ(out[2].phase, InputPhase::Moved);
    EXPECT_EQ(out[4].phase, InputPhase::Ended);
    EXPECT_GT(spread(out, 2), spread(out, 0)) << "dragging right widens";
    // The press at 100 points is 200 units. The pointer is at 300 units by now, so a centre that
    // followed it would fail here.
    EXPECT_FLOAT_EQ((out[2].x + out[3].x) / 2, 200) << "the centre stays where the drag began";

    // The next plain press is finger 1 again.
    out.clear();
    t.translate(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), 3, out);
    EXPECT_EQ(out[0].id, 1);
}

TEST(PlatformInput, FingersGetTheirOwnIdsAndTheBackKeysMap) {
    auto t = hiDpi();
    std::vector<InputEvent> out;
    // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's
    // points. So 0.5 across is 375 of 750 units, and 0.25 down is 333.5 of 1334.
    auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    // Zero is a valid SDL finger id and must not be taken for "no finger". Engine ids for fingers
    // start at 2, since 1 belongs to the mouse.
    t.translate(finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f), 0, out);
    t.translate(finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), 0, out);
    t.translate(finger(SDL_FINGERUP, 0, 0.5f, 0.5f), 0, out);
    EXPECT_FALSE(t.translate(finger(SDL_FINGERMOTION, 42, 0, 0), 0, out)) << "unknown finger";
    ASSERT_EQ(out.size(), 3u);
    EXPECT_GE(out[0].id, 2);
    EXPECT_NE(out[0].id, out[1].id);
    // The release must find the id handed out at the press, even though another finger went down
    // in between.
    EXPECT_EQ(out[2].id, out[0].id);
    EXPECT_FLOAT_EQ(out[0].x, 375);
    EXPECT_FLOAT_EQ(out[1].y, 333.5f);

    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = key;
        out.clear();
        ASSERT_TRUE(t.translate(k, 0, out));
        EXPECT_EQ(out[0].kind, InputEvent::Kind::Key);
        k.key.repeat = 1;
        EXPECT_FALSE(t.translate(k, 0, out)) << "a held key is one back press";
    }
}
