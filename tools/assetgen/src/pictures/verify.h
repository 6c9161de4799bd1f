// verify.h — checks a picture pair on its lossless renders: the differences lie in the zones, each
// is plain to see (also for red-green colour-blind players), none is hidden, and the zones are
// well apart and off the border.
#pragma once

#include "geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen::pictures {

// An opaque ARGB32 image (cairo's layout), not owned.
struct ImageView {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0; // pixels per row
    std::uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * stride + x]; }
};

// One drawn object of a picture, in drawing order; `zone` is the 0-based zone of a changed object,
// -1 for an unchanged one.
struct DrawnObject {
    Box box; // pixels
    int zone = -1;
};

struct VerifyThresholds {
    int zoneCount = 6;
    double changedDeltaE = 10;    // a pixel counts as changed from this CIE76 difference on
    int minArea = 700;            // changed pixels a zone needs, at 1424 x 848 (scaled by image area)
    double minMeanDeltaE = 18;    // mean difference of a zone's changed pixels
    int minAreaColourBlind = 450; // changed pixels left under protan and deutan simulation
    double minR = 30, maxR = 80;  // field points
    double minGap = 8;            // field points between two zone squares
    double borderMargin = 3;      // field points between a zone square and the picture's edge
};

struct ZoneFigures {
    int area = 0; // changed pixels
    double meanDeltaE = 0;
    int areaProtan = 0, areaDeutan = 0;
};

struct VerifyReport {
    bool ok = true;
    std::vector<std::string> problems; // each names the zone ("zone 3: ...") where one is at fault
    std::vector<ZoneFigures> zones;
    long pixelsOutside = 0; // differing pixels outside every zone square
};

VerifyReport verifyPair(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                        const std::vector<DrawnObject>& objectsA, const std::vector<DrawnObject>& objectsB,
                        const VerifyThresholds& thresholds = {});

// The figures of one zone alone (used while choosing differences).
ZoneFigures measureZone(const ImageView& a, const ImageView& b, const Box& box, double changedDeltaE);

} // namespace assetgen::pictures
