#include "verify.h"

#include <array>
#include <cmath>

namespace assetgen::pictures {

namespace {

struct Lab {
    double l, a, b;
};

const std::array<double, 256>& linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double labF(double t) {
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116;
}

Lab labOfLinear(double r, double g, double b) {
    double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

enum class Vision { Normal, Protan, Deutan };

// Red-green dichromat simulation (Machado et al. 2009, severity 1) in linear RGB.
Lab labOf(std::uint32_t px, Vision vision) {
    const auto& lin = linearTable();
    double r = lin[(px >> 16) & 255], g = lin[(px >> 8) & 255], b = lin[px & 255];
    if (vision == Vision::Protan) {
        double r2 = 0.152286 * r + 1.052583 * g - 0.204868 * b,
               g2 = 0.114503 * r + 0.786281 * g + 0.099216 * b,
               b2 = -0.003882 * r - 0.048116 * g + 1.051998 * b;
        r = std::clamp(r2, 0.0, 1.0), g = std::clamp(g2, 0.0, 1.0), b = std::clamp(b2, 0.0, 1.0);
    } else if (vision == Vision::Deutan) {
        double r2 = 0.367322 * r + 0.860646 * g - 0.227968 * b,
               g2 = 0.280085 * r + 0.672501 * g + 0.047413 * b,
               b2 = -0.011820 * r + 0.042940 * g + 0.968881 * b;
        r = std::clamp(r2, 0.0, 1.0), g = std::clamp(g2, 0.0, 1.0), b = std::clamp(b2, 0.0, 1.0);
    }
    return labOfLinear(r, g, b);
}

double deltaE(const Lab& p, const Lab& q) {
    return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

bool inside(const Box& box, int x, int y) {
    return x + 0.5 >= box.x0 && x + 0.5 < box.x1 && y + 0.5 >= box.y0 && y + 0.5 < box.y1;
}

std::string zoneName(size_t i) {
    return "zone " + std::to_string(i + 1);
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

ZoneFigures measureZone(const ImageView& a, const ImageView& b, const Box& box, double changedDeltaE) {
    ZoneFigures f;
    int x0 = std::max(0, static_cast<int>(std::floor(box.x0))),
        y0 = std::max(0, static_cast<int>(std::floor(box.y0)));
    int x1 = std::min(a.width, static_cast<int>(std::ceil(box.x1))),
        y1 = std::min(a.height, static_cast<int>(std::ceil(box.y1)));
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t pa = a.at(x, y) | 0xff000000u, pb = b.at(x, y) | 0xff000000u;
            if (pa == pb || !inside(box, x, y)) continue;
            double d = deltaE(labOf(pa, Vision::Normal), labOf(pb, Vision::Normal));
            if (d >= changedDeltaE) {
                ++f.area;
                sum += d;
            }
            if (deltaE(labOf(pa, Vision::Protan), labOf(pb, Vision::Protan)) >= changedDeltaE) ++f.areaProtan;
            if (deltaE(labOf(pa, Vision::Deutan), labOf(pb, Vision::Deutan)) >= changedDeltaE) ++f.areaDeutan;
        }
    }
    f.meanDeltaE = f.area ? sum / f.area : 0;
    return f;
}

VerifyReport verifyPair(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                        const std::vector<DrawnObject>& objectsA, const std::vector<DrawnObject>& objectsB,
                        const VerifyThresholds& t) {
    VerifyReport report;
    auto fail = [&](std::string problem) {
        report.ok = false;
        report.problems.push_back(std::move(problem));
    };
    if (a.width != b.width || a.height != b.height) {
        fail("the two pictures differ in size");
        return report;
    }
    if (static_cast<int>(zones.size()) != t.zoneCount)
        fail(std::to_string(zones.size()) + " zones instead of " + std::to_string(t.zoneCount));

    // Zone geometry: radius, border, distance between squares.
    double halfW = kFieldWidth / 2, halfH = kFieldHeight / 2;
    for (size_t i = 0; i < zones.size(); ++i) {
        const Zone& z = zones[i];
        if (z.r < t.minR || z.r > t.maxR)
            fail(zoneName(i) + ": r " + number(z.r) + " outside " + number(t.minR) + ".." + number(t.maxR));
        if (std::fabs(z.x) + z.r > halfW - t.borderMargin || std::fabs(z.y) + z.r > halfH - t.borderMargin)
            fail(zoneName(i) + ": square reaches the border");
        for (size_t j = i + 1; j < zones.size(); ++j) {
            double reach = z.r + zones[j].r + t.minGap;
            if (std::fabs(z.x - zones[j].x) < reach && std::fabs(z.y - zones[j].y) < reach)
                fail(zoneName(i) + " and " + zoneName(j) + ": squares overlap or are closer than " +
                     number(t.minGap) + " points");
        }
    }

    // Every differing pixel lies in some zone square.
    std::vector<Box> boxes;
    for (const auto& z : zones)
        boxes.push_back(zoneBox(z, a.width, a.height));
    int firstX = -1, firstY = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if ((a.at(x, y) | 0xff000000u) == (b.at(x, y) | 0xff000000u)) continue;
            bool covered = false;
            for (const auto& box : boxes)
                covered = covered || inside(box, x, y);
            if (!covered && report.pixelsOutside++ == 0) firstX = x, firstY = y;
        }
    if (report.pixelsOutside)
        fail(std::to_string(report.pixelsOutside) + " pixels differ outside the zones, the first at (" +
             std::to_string(firstX) + ", " + std::to_string(firstY) + ")");

    // Each zone holds a change a person sees, with either vision.
    double areaScale = static_cast<double>(a.width) * a.height / (static_cast<double>(kWidth) * kHeight);
    for (size_t i = 0; i < zones.size(); ++i) {
        ZoneFigures f = measureZone(a, b, boxes[i], t.changedDeltaE);
        report.zones.push_back(f);
        if (f.area < t.minArea * areaScale)
            fail(zoneName(i) + ": changed area " + std::to_string(f.area) + " px is below " +
                 number(t.minArea * areaScale));
        else if (f.meanDeltaE < t.minMeanDeltaE)
            fail(zoneName(i) + ": mean colour difference " + number(f.meanDeltaE) + " is below " +
                 number(t.minMeanDeltaE));
        if (std::min(f.areaProtan, f.areaDeutan) < t.minAreaColourBlind * areaScale)
            fail(zoneName(i) + ": under red-green colour blindness only " +
                 std::to_string(std::min(f.areaProtan, f.areaDeutan)) + " px change");
    }

    // No changed object is covered by an object drawn after it.
    for (const auto* objects : {&objectsA, &objectsB}) {
        for (size_t i = 0; i < objects->size(); ++i) {
            const auto& changed = (*objects)[i];
            if (changed.zone < 0) continue;
            for (size_t j = i + 1; j < objects->size(); ++j)
                if ((*objects)[j].zone != changed.zone && (*objects)[j].box.intersects(changed.box)) {
                    fail(zoneName(static_cast<size_t>(changed.zone)) +
                         ": changed object is partly hidden under another");
                    break;
                }
        }
    }
    return report;
}

} // namespace assetgen::pictures
