// The desktop window's memory: which saved placements are read, where a saved window opens when
// its displays have changed, and the keys that toggle full screen.
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace engine;
using namespace engine::sdl;

TEST(PlatformWindow, SavedPlacementsAreReadOnlyWhenWhole) {
    // The flags are deliberately different, so that mixing them up when reading would show.
    const auto p =
        parsePlacement(R"({"x":-1200,"y":40,"width":500,"height":900,"maximized":true,"fullScreen":false})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->rect.x, -1200) << "a display left of the first one has negative x";
    EXPECT_EQ(p->rect.height, 900);
    EXPECT_TRUE(p->maximized);
    EXPECT_FALSE(p->fullScreen);
    EXPECT_EQ(parsePlacement(placementJson(*p))->rect.width, 500) << "what is written reads back";

    // The two flags are absent here and the placement is still read; only the rectangle is
    // required. A positive size below the minimum is raised to it, whereas the zero and negative
    // sizes further down are refused.
    const auto tiny = parsePlacement(R"({"x":0,"y":0,"width":3,"height":2})");
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->rect.width, kMinWindowWidth) << "a window too small to use is grown";
    EXPECT_EQ(tiny->rect.height, kMinWindowHeight);

    const auto oddFlags = parsePlacement(R"({"x":0,"y":0,"width":400,"height":700,"fullScreen":"yes"})");
    ASSERT_TRUE(oddFlags);
    EXPECT_FALSE(oddFlags->fullScreen) << "a flag that is not a boolean is off";

    // Each text breaks one rule: no JSON, not an object, a missing side, a number given as text, a
    // fraction, a size that is not positive, or a value outside int. The largest,
    // 18446744073709551615, is 2^64 - 1 and would turn into -1 if simply cast to a 32-bit int.
    for (const char* bad :
         {"", "not json", "[1,2,3]", R"({"x":0,"y":0,"width":400})",
          R"({"x":"0","y":0,"width":400,"height":700})", R"({"x":0.5,"y":0,"width":400,"height":700})",
          R"({"x":0,"y":0,"width":0,"height":700})", R"({"x":0,"y":0,"width":400,"height":-7})",
          R"({"x":0,"y":0,"width":400,"height":18446744073709551615})",
          R"({"x":-9000000000,"y":0,"width":400,"height":700})"}) {
        SCOPED_TRACE(bad);
        // The reason is an optional second argument; the calls above leave it out.
        std::string why;
        EXPECT_FALSE(parsePlacement(bad, &why));
        EXPECT_FALSE(why.empty()) << "the warning says what is wrong";
    }
}

TEST(PlatformWindow, ASavedWindowOpensWhereItWasWhileItsTopCanBeGrabbed) {
    // The displays stand side by side, so the desktop runs from x = 0 to 3200, and the second one
    // is 56 units shorter than the first.
    const std::vector<ScreenRect> twoDisplays = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const auto at = [](int x, int y, int w = 500, int h = 900) {
        return WindowPlacement{.rect = {x, y, w, h}};
    };
    struct Case {
        const char* name;
        WindowPlacement saved;
        bool kept;
    };
    // The right edge is at 3200, so a window at 3130 shows 70 units and one at 3150 only 50; the
    // least grip lies between. At y = -880 a window 900 high still shows 20 rows, but not its top,
    // so it could not be dragged back and is not kept.
    for (const Case& c : {
             Case{"on the first display", at(100, 80), true},
             Case{"on the second display", at(2400, 50), true},
             Case{"across both", at(1700, 50), true},
             Case{"off the right edge but for a grip of 70 units", at(3130, 50), true},
             Case{"off the right edge but for 50 units, too little to grab", at(3150, 50), false},
             Case{"right of every display (a monitor unplugged)", at(3300, 50), false},
             Case{"its top above the screen, only the bottom showing", at(100, -880), false},
             Case{"below every display", at(100, 1100), false},
             Case{"left of every display", at(-600, 50), false},
         }) {
        SCOPED_TRACE(c.name);
        const OpenPlace place = openPlace(c.saved, twoDisplays, 750, 1334);
        EXPECT_EQ(!place.centred, c.kept);
        // The saved position matters only when it is kept, as a centred window gets a new one. The
        // width survives either way, since 500 fits both displays.
        if (c.kept) {
            EXPECT_EQ(place.rect.x, c.saved.rect.x);
            EXPECT_EQ(place.rect.y, c.saved.rect.y);
        }
        EXPECT_EQ(place.rect.width, 500);
    }

    // A window saved on a large desktop, now on a small one: centred and shrunk to fit.
    const OpenPlace shrunk = openPlace(at(2000, 0, 1200, 1900), {{0, 0, 1366, 768}}, 750, 1334);
    EXPECT_TRUE(shrunk.centred);
    EXPECT_EQ(shrunk.rect.width, 1200);
    EXPECT_EQ(shrunk.rect.height, 768);

    // Nothing saved: centred, the canvas's shape scaled to fit the first display with room to spare;
    // full screen and maximised come back as saved.
    const OpenPlace fresh = openPlace(std::nullopt, twoDisplays, 750, 1334);
    EXPECT_TRUE(fresh.centred);
    // Nine tenths of the 1080-high display is 972, and the canvas's shape gives 972 × 750 / 1334 =
    // 546.48, cut to a whole 546.
    EXPECT_EQ(fresh.rect.height, 972);
    EXPECT_EQ(fresh.rect.width, 546);
    EXPECT_FALSE(fresh.fullScreen);
    // Nine tenths of 2160 would be 1944, more than the canvas's own 1334, so the canvas size is
    // the limit.
    EXPECT_EQ(openPlace(std::nullopt, {{0, 0, 3840, 2160}}, 750, 1334).rect.height, 1334) << "never enlarged";
    WindowPlacement full = at(100, 80);
    full.fullScreen = true;
    EXPECT_TRUE(openPlace(full, twoDisplays, 750, 1334).fullScreen);
}

TEST(PlatformWindow, F11AndAltEnterAreTheFullScreenKey) {
    InputTranslator t;
    // The modifier travels in the key event itself here, unlike the Ctrl-drag, which depends on
    // SDL's global state. The event starts zeroed, so its repeat count is 0 and it passes as a
    // first press.
    const auto press = [&](SDL_Keycode key, Uint16 mod) {
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = key;
        k.key.keysym.mod = mod;
        std::vector<InputEvent> out;
        t.translate(k, 0, out);
        return out;
    };
    // Either Alt key works, with the main Enter or the one on the keypad, while F11 needs no
    // modifier.
    for (const auto& [key, mod] : {std::pair{SDLK_F11, KMOD_NONE}, std::pair{SDLK_RETURN, KMOD_LALT},
                                   std::pair{SDLK_KP_ENTER, KMOD_RALT}}) {
        const auto out = press(key, static_cast<Uint16>(mod));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, InputEvent::Kind::Key);
        EXPECT_EQ(out[0].key, KeyCode::FullScreen);
    }
    // An empty result means the key press produced no engine input, so Enter without Alt never
    // toggles the window.
    EXPECT_TRUE(press(SDLK_RETURN, KMOD_NONE).empty()) << "Enter alone is not the game's";
    EXPECT_EQ(press(SDLK_ESCAPE, KMOD_NONE)[0].key, KeyCode::Back);
}
