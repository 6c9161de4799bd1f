// geometry.h — the picture's pixel size, the play field it is shown in, and boxes.
//
// Pictures are drawn at 1424 x 848 pixels and shown in a field of 743 x 442 points whose origin is
// the picture's centre, y downward. Zones are written in field points.
#pragma once

#include <algorithm>
#include <cmath>

namespace assetgen::pictures {

constexpr int kWidth = 1424;
constexpr int kHeight = 848;
constexpr double kFieldWidth = 743;
constexpr double kFieldHeight = 442;
constexpr double kPxPerPointX = kWidth / kFieldWidth;
constexpr double kPxPerPointY = kHeight / kFieldHeight;

// An axis-aligned box in pixels.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    Box expanded(double m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    Box united(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

// A difference zone: centre and half side of its square, in field points.
struct Zone {
    double x = 0; // field points from the centre, right positive
    double y = 0; // field points from the centre, down positive
    double r = 50;
};

// The zone's square in pixels of the picture.
inline Box zoneBox(const Zone& z, int width = kWidth, int height = kHeight) {
    double sx = width / kFieldWidth, sy = height / kFieldHeight;
    double cx = width / 2.0 + z.x * sx, cy = height / 2.0 + z.y * sy;
    return {cx - z.r * sx, cy - z.r * sy, cx + z.r * sx, cy + z.r * sy};
}

} // namespace assetgen::pictures
