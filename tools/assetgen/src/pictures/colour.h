// colour.h — small colour helpers of the pictures: HSL conversions and the largest channel gap
// between two pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace assetgen::pictures {

struct Hsl {
    double h = 0, s = 0, l = 0; // each 0..1
};

// Takes channels in 0..1. The strongest channel picks the hue sector and the other two place the
// hue inside it; a grey (all equal) skips this and keeps h and s at 0, which also avoids dividing
// by zero.
inline Hsl toHsl(double r, double g, double b) {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out{0, 0, (mx + mn) / 2};
    if (mx > mn) {
        double d = mx - mn;
        out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        // The added 6 keeps reds that lean to blue from going negative: (1, 0, 0.5) gives -0.5 + 6
        // = 5.5, then 5.5 / 6 = 0.917.
        if (mx == r)
            out.h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            out.h = (b - r) / d + 2;
        else
            out.h = (r - g) / d + 4;
        out.h /= 6;
    }
    return out;
}

inline Hsl toHsl(unsigned rgb) {
    return toHsl(((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
}

// Wraps t by one turn only, enough for a hue in 0..1 shifted by a third either way.
inline double hueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

inline void fromHsl(const Hsl& c, double* r, double* g, double* b) {
    *r = *g = *b = c.l;
    if (c.s > 0) {
        double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s, p = 2 * c.l - q;
        *r = hueToRgb(p, q, c.h + 1.0 / 3);
        *g = hueToRgb(p, q, c.h);
        *b = hueToRgb(p, q, c.h - 1.0 / 3);
    }
}

// The clamp comes before the rounding, so no channel can spill into its neighbour's bits. Hue 0, s
// 1, l 0.5 gives q = 1, p = 0 and so 0xFF0000.
inline unsigned fromHsl(const Hsl& c) {
    double r = 0, g = 0, b = 0;
    fromHsl(c, &r, &g, &b);
    auto ch = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return ch(r) << 16 | ch(g) << 8 | ch(b);
}

// The largest difference of one channel (alpha included) between two ARGB32 pixels.
inline int channelGap(std::uint32_t a, std::uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 32; shift += 8)
        gap = std::max(gap,
                       std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return gap;
}

} // namespace assetgen::pictures
