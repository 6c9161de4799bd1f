// designColor.h — the game's palette, straight RGBA in 0..1.
#pragma once

#include "engine/display.h"

namespace designColor {

using Color = engine::Rgba;

constexpr float c255(int v) {
    return static_cast<float>(v) / 255.0f;
}

inline constexpr Color null{0, 0, 0, 0};                        // invisible spacers
inline constexpr Color black{0, 0, 0, 1};                       // default button label, plain progress bar
inline constexpr Color lightBlack{0, 0, 0, 0.25f};              // outline of labels on disabled buttons
inline constexpr Color white{1, 1, 1, 1};                       // standard outlined text, game button labels
inline constexpr Color red{c255(240), c255(128), c255(128), 1}; // unaffordable prices, penalty
inline constexpr Color fade{1, 1, 1, 0.5f};                     // backdrop of modal overlays
inline constexpr Color green{c255(82), c255(127), c255(37), 1}; // hint texts
inline constexpr Color lightGreen{c255(217), c255(240), c255(129), 1};
inline constexpr Color yellow{c255(245), c255(231), c255(89), 1};       // best shop row's amount
inline constexpr Color lightYellow{c255(245), c255(236), c255(145), 1}; // shop amounts
inline constexpr Color brown{c255(157), c255(104), c255(47), 1};        // texts on cards, counter outlines
inline constexpr Color ink{c255(96), c255(58), c255(22), 1};            // texts on the popups' cream rows
inline constexpr Color plum{c255(74), c255(47), c255(154), 1};          // popup titles' rim, values on rows
inline constexpr Color cream{c255(240), c255(226), c255(200), 1};       // a switch's face when off

// Not in the palette: the outline of outlined texts and game buttons when a caller gives none.
inline constexpr Color outline{0.08f, 0.45f, 0.02f, 1};

} // namespace designColor
