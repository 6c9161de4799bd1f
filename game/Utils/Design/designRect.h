// designRect.h — rectangles, rounded rectangles and circles, each inserted into the given group.
//
// Notes: colours are straight RGBA in 0..1. A rounded rectangle's `stroke` sets only the outline
// colour (its outline width stays 0, so it shows no outline); a rectangle's outline is 1 wide, a
// circle's 4.
#pragma once

#include "engine/display_objects.h"

#include <memory>
#include <optional>

namespace designRect {

struct NewRectParams {
    engine::GroupPtr group;         // parent; optional
    double x = 0, y = 0;            // canvas units
    double width = 0, height = 0;   // canvas units
    engine::Rgba color{1, 1, 1, 1}; // default white
    double anchorX = 0.5, anchorY = 0.5;
    std::optional<engine::Rgba> stroke; // the outline paint, width 1
};
std::shared_ptr<engine::Rect> newRect(const NewRectParams& params);

struct NewRoundedRectParams {
    engine::GroupPtr group;
    double x = 0, y = 0;
    double width = 0, height = 0;
    engine::Rgba color{1, 1, 1, 1};
    double anchorX = 0.5, anchorY = 0.5;
    std::optional<engine::Rgba> stroke; // outline colour only; no width is set
    double cornerRadius = 0;
};
std::shared_ptr<engine::RoundedRect> newRoundedRect(const NewRoundedRectParams& params);

struct NewCircleParams {
    engine::GroupPtr group;
    double x = 0, y = 0;
    double radius = 10;
    engine::Rgba color{1, 1, 1, 1};
    std::optional<engine::Rgba> stroke; // outline colour, width 4
};
std::shared_ptr<engine::Circle> newCircle(const NewCircleParams& params);

} // namespace designRect
