/*
 * Turns what is known about each difference into a score from easy to hard, and combines the
 * scores into one for the picture. scoreZone weighs the kind of change, its area, its colour
 * contrast and the clutter measured by clutterAround; scorePicture averages the zone totals and
 * adds a share for how full the picture is. targetZoneScore runs the same formula backwards, so
 * both use the same two weights and the same fullness curve. The plot draws finished picture
 * scores and feeds nothing back.
 */
#include "difficulty.h"

#include "../core/image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace assetgen::pictures {

namespace {

// The two weights add up to 1, which keeps a picture's score in 0..1 when its zone totals are.
constexpr double kZoneWeight = 0.72, kFullnessWeight = 0.28;

// Up to 15 objects count as empty and 90 or more as full; 60 objects give 45 / 75 = 0.6.
double fullnessOf(int objects) {
    return std::clamp((objects - 15) / 75.0, 0.0, 1.0);
}

} // namespace

double kindDifficulty(ChangeKind kind) {
    switch (kind) {
    case ChangeKind::Add:
        return 0.1;
    case ChangeKind::Remove:
        return 0.15;
    case ChangeKind::Swap:
        return 0.35;
    case ChangeKind::Resize:
        return 0.45;
    case ChangeKind::Rotate:
        return 0.5;
    case ChangeKind::Recolour:
        return 0.55;
    case ChangeKind::Mirror:
        return 0.6;
    case ChangeKind::PartAdd:
        return 0.6;
    case ChangeKind::PartRemove:
        return 0.65;
    case ChangeKind::Pattern:
        return 0.7;
    case ChangeKind::PartRecolour:
        return 0.75;
    case ChangeKind::Count:
        return 0.8;
    }
    // Reached only by a value outside the cases above.
    return 0.5;
}

double clutterAround(const ImageView& a, const Box& zone) {
    // Half the longer side is added on every side, so a 100 pixel square is judged over 200 by 200
    // pixels.
    Box around = zone.expanded(std::max(zone.width(), zone.height()) / 2);
    // The gradient below reads one pixel to each side, so the outermost rows and columns are left
    // out of the loop.
    int x0 = std::max(1, static_cast<int>(around.x0)), y0 = std::max(1, static_cast<int>(around.y0));
    int x1 = std::min(a.width - 1, static_cast<int>(around.x1)),
        y1 = std::min(a.height - 1, static_cast<int>(around.y1));
    auto luma = [&](int x, int y) {
        std::uint32_t p = a.at(x, y);
        // The weights add up to 256, so the shift brings the result back to 0..255.
        return static_cast<int>((((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29) >> 8);
    };
    long busy = 0, seen = 0;
    // Every second pixel in both directions is sampled, about a quarter of the area.
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            int g = std::abs(luma(x + 1, y) - luma(x - 1, y)) + std::abs(luma(x, y + 1) - luma(x, y - 1));
            busy += g > 48;
            ++seen;
        }
    // A share of 22% busy samples already counts as full clutter; 11% gives 0.5. A box with no
    // samples scores 0.
    return seen ? std::clamp(static_cast<double>(busy) / seen / 0.22, 0.0, 1.0) : 0;
}

ZoneScore scoreZone(ChangeKind kind, const ZoneFigures& f, double clutter) {
    ZoneScore s;
    s.kind = kindDifficulty(kind);
    double area = std::max(1, f.smallestArea());
    // Logarithmic, so halving the area adds the same amount anywhere between 14000 (score 0) and
    // 600 (score 1). The floor of 1 above keeps the division valid for an empty area.
    s.area = std::clamp(std::log(14000.0 / area) / std::log(14000.0 / 600), 0.0, 1.0);
    // A mean colour difference of 45 or more is easiest and 15 or less hardest; 30 gives 0.5.
    s.contrast = std::clamp((45 - f.meanDeltaE) / (45 - 15.0), 0.0, 1.0);
    s.clutter = std::clamp(clutter, 0.0, 1.0);
    s.total = 0.32 * s.kind + 0.28 * s.area + 0.15 * s.contrast + 0.25 * s.clutter;
    return s;
}

// With no zones the mean stays 0 and only the fullness part remains.
double scorePicture(const std::vector<ZoneScore>& zones, int objects) {
    double mean = 0;
    for (const auto& z : zones)
        mean += z.total / std::max<size_t>(1, zones.size());
    return kZoneWeight * mean + kFullnessWeight * fullnessOf(objects);
}

double targetPictureScore(double difficulty) {
    return 0.2 + 0.44 * difficulty;
}

double targetZoneScore(double difficulty, int objects) {
    return std::clamp((targetPictureScore(difficulty) - kFullnessWeight * fullnessOf(objects)) / kZoneWeight,
                      0.05, 0.95);
}

bool writeDifficultyPlot(const std::vector<double>& scores, const std::filesystem::path& path) {
    const int w = 1200, h = 520, left = 70, right = 20, top = 40, bottom = 50;
    Surface surface = makeSurface(w, h);
    Cairo cr = makeCairo(surface);
    cairo_t* c = cr.get();
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_paint(c);
    double lo = 0, hi = 1;
    for (double s : scores)
        hi = std::max(hi, s);
    // Takes picture numbers counted from 1; the floor of 1 avoids dividing by zero for a single
    // score.
    auto px = [&](double i) {
        return left + (w - left - right) * (i - 1) / std::max<size_t>(1, scores.size() - 1);
    };
    auto py = [&](double s) { return h - bottom - (h - top - bottom) * (s - lo) / (hi - lo); };
    cairo_set_source_rgb(c, 0.85, 0.85, 0.85);
    cairo_set_line_width(c, 1);
    for (int k = 0; k <= 10; ++k) {
        cairo_move_to(c, left, py(k / 10.0));
        cairo_line_to(c, w - right, py(k / 10.0));
    }
    for (size_t set = 0; set * 6 < scores.size(); ++set) {
        // The half step puts the line between the last picture of one set and the first of the
        // next, such as 6.5.
        cairo_move_to(c, px(set * 6 + 0.5), top);
        cairo_line_to(c, px(set * 6 + 0.5), h - bottom);
    }
    cairo_stroke(c);
    cairo_set_source_rgb(c, 0.2, 0.2, 0.2);
    cairo_set_font_size(c, 14);
    for (int k = 0; k <= 10; k += 2) {
        char label[16];
        std::snprintf(label, sizeof label, "%.1f", k / 10.0);
        cairo_move_to(c, left - 36, py(k / 10.0) + 5);
        cairo_show_text(c, label);
    }
    for (size_t i = 1; i <= scores.size(); i += 12) {
        cairo_move_to(c, px(static_cast<double>(i)) - 8, h - bottom + 20);
        cairo_show_text(c, std::to_string(i).c_str());
    }
    cairo_move_to(c, left, 24);
    cairo_set_font_size(c, 16);
    cairo_show_text(c, "difficulty by picture (dots) and mean of each set of six (line)");
    cairo_move_to(c, w / 2 - 40, h - 12);
    cairo_show_text(c, "picture index");
    // The pictures, then the set means.
    cairo_set_source_rgb(c, 0.25, 0.45, 0.85);
    for (size_t i = 0; i < scores.size(); ++i) {
        cairo_arc(c, px(static_cast<double>(i + 1)), py(scores[i]), 3.5, 0, 6.2832);
        cairo_fill(c);
    }
    cairo_set_source_rgb(c, 0.9, 0.3, 0.2);
    cairo_set_line_width(c, 3);
    for (size_t set = 0; set * 6 < scores.size(); ++set) {
        double mean = 0;
        size_t n = 0;
        for (size_t i = set * 6; i < std::min(scores.size(), set * 6 + 6); ++i, ++n)
            mean += scores[i];
        // The last set may hold fewer than six, so it divides by the number counted; the outer
        // loop's condition guarantees at least one.
        mean /= static_cast<double>(n);
        // The middle of the set's six places: pictures 1 to 6 centre on 3.5.
        double x = px(set * 6 + 3.5);
        if (set == 0)
            cairo_move_to(c, x, py(mean));
        else
            cairo_line_to(c, x, py(mean));
    }
    cairo_stroke(c);
    return writePng(surface.get(), path);
}

} // namespace assetgen::pictures
