/*
 * Compares two pictures pixel by pixel and reports where their differences break the thresholds.
 * Both public checks hand the zones, turned into pixel boxes, to checkVisibility, which measures
 * each one with measureZone; there colours go from sRGB through linear light and an optional
 * colour-blindness matrix to Lab, and then to a CIEDE2000 difference. Caches kept per thread hold
 * the Lab colours and differences, so threads need no lock. Problems are gathered and checking
 * goes on, except that pictures of unequal size end it at once, since the pixel loops rely on one
 * common size.
 */
#include "verify.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

namespace assetgen::pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Lab {
    double l, a, b;
};

// Filled on first use, then shared read-only by all threads. The sRGB curve is linear near black:
// byte 10 (0.0392) is divided by 12.92, byte 11 (0.0431) already takes the power branch.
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

// Cube root with a straight line near zero, where the root would be infinitely steep. The two meet
// at 6/29, and labF(0) = 16/116 makes black come out as L = 0.
double labF(double t) {
    return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
}

// The divisors are the X and Z of white, so r = g = b = 1 gives x = y = z = 1 and hence L = 100, a
// = b = 0. The y row already sums to 1.
Lab labOfLinear(double r, double g, double b) {
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    double fx = labF(x), fy = labF(y), fz = labF(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The values index the three parts of LabCache and go into the DeltaCache key, so they must stay
// 0, 1, 2 unless the size of LabCache changes too.
enum class Vision { Normal = 0, Protan = 1, Deutan = 2 };

// Red-green dichromat simulation (Machado et al. 2009, severity 1) in linear RGB.
Lab labOf(std::uint32_t px, Vision vision) {
    const auto& lin = linearTable();
    double r = lin[(px >> 16) & 255], g = lin[(px >> 8) & 255], b = lin[px & 255];
    // Each row needs the original r, g and b, hence the separate results. They can leave the range
    // and are clamped: pure blue gives r2 = -0.204868, which becomes 0.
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

double degrees(double rad) {
    double d = rad * 180 / kPi;
    return d < 0 ? d + 360 : d;
}

double radians(double deg) {
    return deg * kPi / 180;
}

// CIEDE2000 (Sharma, Wu and Dalal 2005), kL = kC = kH = 1.
double ciede2000(const Lab& p, const Lab& q) {
    const double pow25to7 = 6103515625.0;
    double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    double cBar = (c1 + c2) / 2, cBar7 = std::pow(cBar, 7);
    // Stretches a for dull colours: g is 0.5 at zero chroma, about 0.15 at a mean chroma of 25,
    // and close to 0 for vivid colours.
    double g = 0.5 * (1 - std::sqrt(cBar7 / (cBar7 + pow25to7)));
    double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    double h1p = (a1 == 0 && p.b == 0) ? 0 : degrees(std::atan2(p.b, a1));
    double h2p = (a2 == 0 && q.b == 0) ? 0 : degrees(std::atan2(q.b, a2));
    double dL = q.l - p.l, dC = c2p - c1p;
    double dh = 0;
    // Takes the short way round the hue circle: from 350 to 10 the plain difference is -340, which
    // becomes 20. A grey has no hue, so dh stays 0.
    if (c1p * c2p != 0) {
        dh = h2p - h1p;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    double dH = 2 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2));
    double lBar = (p.l + q.l) / 2, cBarP = (c1p + c2p) / 2;
    // If one colour is grey its hue is 0, and the sum is simply the other's hue. Otherwise the
    // mean is taken across the short arc: 300 and 20 give (320 + 360) / 2 = 340, not 160.
    double hBar = h1p + h2p;
    if (c1p * c2p != 0) {
        if (std::fabs(h1p - h2p) <= 180)
            hBar = (h1p + h2p) / 2;
        else
            hBar = (h1p + h2p < 360) ? (h1p + h2p + 360) / 2 : (h1p + h2p - 360) / 2;
    }
    double t = 1 - 0.17 * std::cos(radians(hBar - 30)) + 0.24 * std::cos(radians(2 * hBar)) +
               0.32 * std::cos(radians(3 * hBar + 6)) - 0.20 * std::cos(radians(4 * hBar - 63));
    double dTheta = 30 * std::exp(-((hBar - 275) / 25) * ((hBar - 275) / 25));
    double cBarP7 = std::pow(cBarP, 7);
    double rc = 2 * std::sqrt(cBarP7 / (cBarP7 + pow25to7));
    double l50 = (lBar - 50) * (lBar - 50);
    double sl = 1 + 0.015 * l50 / std::sqrt(20 + l50), sc = 1 + 0.045 * cBarP, sh = 1 + 0.015 * cBarP * t;
    double rt = -std::sin(radians(2 * dTheta)) * rc;
    double fl = dL / sl, fc = dC / sc, fh = dH / sh;
    // The rotation term can be negative, so the clamp keeps rounding from handing sqrt a value
    // below zero.
    return std::sqrt(std::max(0.0, fl * fl + fc * fc + fh * fh + rt * fc * fh));
}

// Clip art is flat colour, so the same colours and pairs of colours come back again and again:
// small direct-mapped caches per thread turn most conversions into one lookup.
struct LabCache {
    static constexpr size_t kSize = 1u << 16;
    struct Entry {
        // Marks an empty entry. It cannot match a real colour as long as callers clear the top
        // byte, as measureZone does.
        std::uint32_t key = 0xffffffffu;
        float l = 0, a = 0, b = 0;
    };
    std::unique_ptr<Entry[]> entries{new Entry[kSize * 3]};

    Lab get(std::uint32_t rgb, Vision v) {
        // The shift leaves 16 bits, exactly the range of kSize; the two have to change together. A
        // colliding colour overwrites the entry.
        std::uint32_t h = (rgb * 2654435761u) >> 16;
        Entry& e = entries[static_cast<size_t>(v) * kSize + h];
        if (e.key != rgb) {
            Lab lab = labOf(rgb, v);
            e = {rgb, static_cast<float>(lab.l), static_cast<float>(lab.a), static_cast<float>(lab.b)};
        }
        return {e.l, e.a, e.b};
    }
};

struct DeltaCache {
    static constexpr size_t kSize = 1u << 15;
    std::unique_ptr<std::uint64_t[]> keys{new std::uint64_t[kSize]()};
    std::unique_ptr<float[]> values{new float[kSize]()};
    LabCache labs;

    // CIEDE2000 is never more than 2.05 times CIE76 (its weights are at least 1 but for the
    // rotation term, and a' stretches a by at most 1.5), so a pair whose CIE76 difference is
    // below floor / 2.05 is below floor: returned as 0 without the costly formula.
    double get(std::uint32_t pa, std::uint32_t pb, Vision v, double floor) {
        Lab p = labs.get(pa, v), q = labs.get(pb, v);
        double d76 = (p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b);
        double bound = floor / 2.05;
        // Compares squares to spare a root: a floor of 10 gives a bound of 4.88, squared 23.8. The
        // 0 means only "below floor", so callers may compare the result with that floor but not
        // use it as a difference.
        if (d76 < bound * bound) return 0;
        // Vision + 1 sits above the two 24-bit colours, so no real key equals the 0 of an empty
        // slot. The floor is left out because the stored value does not depend on it.
        std::uint64_t key =
            (std::uint64_t(pa & 0xffffffu) << 24 | (pb & 0xffffffu)) | std::uint64_t(int(v) + 1) << 48;
        std::uint64_t h = key * 0x9e3779b97f4a7c15ull;
        size_t slot = static_cast<size_t>(h >> 49);
        // A found and a fresh value are the same float, so no count depends on what the cache
        // happened to hold (the thread's earlier pictures).
        if (keys[slot] != key) {
            keys[slot] = key;
            values[slot] = static_cast<float>(ciede2000(p, q));
        }
        return values[slot];
    }
};

DeltaCache& cache() {
    thread_local DeltaCache c;
    return c;
}

// Tests the pixel's centre, with the far edges excluded: a box from 10 to 20 holds pixels 10 to
// 19, and boxes sharing an edge never claim the same pixel.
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

void fail(VerifyReport& report, std::string problem) {
    report.ok = false;
    report.problems.push_back(std::move(problem));
}

// Each zone holds a change a person sees, with either vision.
void checkVisibility(VerifyReport& report, const ImageView& a, const ImageView& b,
                     const std::vector<Box>& boxes, const VerifyThresholds& t, const char* where) {
    // Scales the pixel minimums with the picture: at half the width and height the factor is 0.25,
    // and 600 becomes 150.
    double areaScale = static_cast<double>(a.width) * a.height / (static_cast<double>(kWidth) * kHeight);
    for (size_t i = 0; i < boxes.size(); ++i) {
        ZoneFigures f = measureZone(a, b, boxes[i], t.changedDeltaE);
        report.zones.push_back(f);
        // The mean is judged only when the area suffices, so an unchanged zone, whose mean is 0,
        // is not reported for both. The colour-blind test stands apart and can add a second
        // problem.
        if (f.area < t.minArea * areaScale)
            fail(report, zoneName(i) + where + ": changed area " + std::to_string(f.area) + " px is below " +
                             number(t.minArea * areaScale));
        else if (f.meanDeltaE < t.minMeanDeltaE)
            fail(report, zoneName(i) + where + ": mean colour difference " + number(f.meanDeltaE) +
                             " is below " + number(t.minMeanDeltaE));
        if (std::min(f.areaProtan, f.areaDeutan) < t.minAreaColourBlind * areaScale)
            fail(report, zoneName(i) + where + ": under red-green colour blindness only " +
                             std::to_string(std::min(f.areaProtan, f.areaDeutan)) + " px change");
    }
}

std::vector<Box> zoneBoxes(const std::vector<Zone>& zones, const ImageView& a) {
    std::vector<Box> boxes;
    for (const auto& z : zones)
        boxes.push_back(zoneBox(z, a.width, a.height));
    return boxes;
}

} // namespace

double ciede2000Lab(double l1, double a1, double b1, double l2, double a2, double b2) {
    return ciede2000({l1, a1, b1}, {l2, a2, b2});
}

double deltaE2000(std::uint32_t rgbA, std::uint32_t rgbB) {
    return ciede2000(labOf(rgbA, Vision::Normal), labOf(rgbB, Vision::Normal));
}

ZoneFigures measureZone(const ImageView& a, const ImageView& b, const Box& box, double changedDeltaE) {
    ZoneFigures f;
    // Rounds outwards and clips to the picture; inside() then decides the edge pixels. A box
    // wholly off the picture leaves an empty loop and zero figures.
    int x0 = std::max(0, static_cast<int>(std::floor(box.x0))),
        y0 = std::max(0, static_cast<int>(std::floor(box.y0)));
    int x1 = std::min(a.width, static_cast<int>(std::ceil(box.x1))),
        y1 = std::min(a.height, static_cast<int>(std::ceil(box.y1)));
    DeltaCache& c = cache();
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            std::uint32_t pa = a.at(x, y) & 0xffffffu, pb = b.at(x, y) & 0xffffffu;
            if (pa == pb || !inside(box, x, y)) continue;
            double d = c.get(pa, pb, Vision::Normal, changedDeltaE);
            // Only changed pixels enter the sum, so unchanged ones in the box do not dilute the
            // mean.
            if (d >= changedDeltaE) {
                ++f.area;
                sum += d;
            }
            if (c.get(pa, pb, Vision::Protan, changedDeltaE) >= changedDeltaE) ++f.areaProtan;
            if (c.get(pa, pb, Vision::Deutan, changedDeltaE) >= changedDeltaE) ++f.areaDeutan;
        }
    }
    f.meanDeltaE = f.area ? sum / f.area : 0;
    return f;
}

VerifyReport verifyPair(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                        const std::vector<DrawnObject>& objectsA, const std::vector<DrawnObject>& objectsB,
                        const VerifyThresholds& t) {
    VerifyReport report;
    if (a.width != b.width || a.height != b.height) {
        fail(report, "the two pictures differ in size");
        return report;
    }
    if (static_cast<int>(zones.size()) != t.zoneCount)
        fail(report, std::to_string(zones.size()) + " zones instead of " + std::to_string(t.zoneCount));

    // Zone geometry: radius, border, distance between squares.
    double halfW = kFieldWidth / 2, halfH = kFieldHeight / 2;
    for (size_t i = 0; i < zones.size(); ++i) {
        const Zone& z = zones[i];
        if (z.r < t.minR || z.r > t.maxR)
            fail(report,
                 zoneName(i) + ": r " + number(z.r) + " outside " + number(t.minR) + ".." + number(t.maxR));
        if (std::fabs(z.x) + z.r > halfW - t.borderMargin || std::fabs(z.y) + z.r > halfH - t.borderMargin)
            fail(report, zoneName(i) + ": square reaches the border");
        for (size_t j = i + 1; j < zones.size(); ++j) {
            // Squares are too close only if both axes fall short: with r 40 and 50 and a gap of 8,
            // centres 98 apart in x pass whatever their y.
            double reach = z.r + zones[j].r + t.minGap;
            if (std::fabs(z.x - zones[j].x) < reach && std::fabs(z.y - zones[j].y) < reach)
                fail(report, zoneName(i) + " and " + zoneName(j) + ": squares overlap or are closer than " +
                                 number(t.minGap) + " points");
        }
    }

    // Every differing pixel lies in some zone square.
    std::vector<Box> boxes = zoneBoxes(zones, a);
    int firstX = -1, firstY = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if ((a.at(x, y) & 0xffffffu) == (b.at(x, y) & 0xffffffu)) continue;
            bool covered = false;
            for (const auto& box : boxes)
                covered = covered || inside(box, x, y);
            // The count goes up for each uncovered pixel, but the position is stored only when it
            // was still 0, giving the first one in row order.
            if (!covered && report.pixelsOutside++ == 0) firstX = x, firstY = y;
        }
    if (report.pixelsOutside)
        fail(report, std::to_string(report.pixelsOutside) +
                         " pixels differ outside the zones, the first at (" + std::to_string(firstX) + ", " +
                         std::to_string(firstY) + ")");

    checkVisibility(report, a, b, boxes, t, "");

    // No changed object is covered by an object drawn after it.
    for (const auto* objects : {&objectsA, &objectsB}) {
        for (size_t i = 0; i < objects->size(); ++i) {
            const auto& changed = (*objects)[i];
            if (changed.zone < 0) continue;
            // Later entries are drawn on top, so only those after i can hide it; objects of the
            // same zone may overlap. Boxes are compared, not shapes, so touching empty corners
            // count as well. One problem per changed object is enough.
            for (size_t j = i + 1; j < objects->size(); ++j)
                if ((*objects)[j].zone != changed.zone && (*objects)[j].box.intersects(changed.box)) {
                    fail(report, zoneName(static_cast<size_t>(changed.zone)) +
                                     ": changed object is partly hidden under another");
                    break;
                }
        }
    }
    return report;
}

VerifyReport verifyShipped(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                           const VerifyThresholds& t) {
    VerifyReport report;
    if (a.width != b.width || a.height != b.height) {
        fail(report, "the two shipped pictures differ in size");
        return report;
    }
    std::vector<Box> boxes = zoneBoxes(zones, a);
    long outside = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if ((a.at(x, y) & 0xffffffu) == (b.at(x, y) & 0xffffffu)) continue;
            bool near = false;
            // The margin only forgives compression spread here; checkVisibility below still
            // measures the unexpanded boxes, so spread outside a zone does not help it pass.
            for (const auto& box : boxes)
                near = near || inside(box.expanded(t.blockReach), x, y);
            outside += !near;
        }
    report.pixelsOutside = outside;
    if (outside)
        fail(report, std::to_string(outside) + " pixels of the shipped files differ away from the zones");
    checkVisibility(report, a, b, boxes, t, " (shipped)");
    return report;
}

} // namespace assetgen::pictures
