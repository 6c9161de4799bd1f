// verify.h — checks a picture pair: on its lossless renders, the differences lie in the zones,
// none is hidden and the zones are well apart and off the border; on the lossless renders and on
// the shipped JPEGs alike, every zone holds a change a person sees, also with red-green colour
// blindness: enough pixels differ by CIEDE2000 of 10 or more, and not by a faint amount.
#pragma once

#include "geometry.h"

#include <algorithm>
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
// -1 for an unchanged one. For a change inside an object, `box` is the changed part.
struct DrawnObject {
    Box box; // pixels
    int zone = -1;
};

struct VerifyThresholds {
    int zoneCount = 6;
    double changedDeltaE = 10;    // a pixel counts as changed from this CIEDE2000 difference on
    int minArea = 600;            // changed pixels a zone needs, at 1424 x 848 (scaled by image area)
    double minMeanDeltaE = 14;    // mean difference of a zone's changed pixels: no faint changes
    int minAreaColourBlind = 600; // changed pixels left under protan and under deutan simulation
    double minR = 30, maxR = 80;  // field points
    double minGap = 8;            // field points between two zone squares
    double borderMargin = 3;      // field points between a zone square and the picture's edge
    // On shipped JPEGs: pixels this far outside every zone square must be the same in both
    // (compression spreads a change over its 16-pixel blocks, not further).
    int blockReach = 18;
};

struct ZoneFigures {
    int area = 0; // changed pixels
    double meanDeltaE = 0;
    int areaProtan = 0, areaDeutan = 0;
    int smallestArea() const { return std::min(area, std::min(areaProtan, areaDeutan)); }
};

struct VerifyReport {
    bool ok = true;
    std::vector<std::string> problems; // each names the zone ("zone 3: ...") where one is at fault
    std::vector<ZoneFigures> zones;
    long pixelsOutside = 0; // differing pixels outside every zone square
};

// The lossless check: every rule.
VerifyReport verifyPair(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                        const std::vector<DrawnObject>& objectsA, const std::vector<DrawnObject>& objectsB,
                        const VerifyThresholds& thresholds = {});

// The check of the shipped (decoded) files: each zone's change shows, and nothing differs far
// outside the zones.
VerifyReport verifyShipped(const ImageView& a, const ImageView& b, const std::vector<Zone>& zones,
                           const VerifyThresholds& thresholds = {});

// The figures of one zone alone (used while choosing differences).
ZoneFigures measureZone(const ImageView& a, const ImageView& b, const Box& box, double changedDeltaE);

// CIEDE2000 between two sRGB colours (0xRRGGBB), as seen with normal vision, and between two
// CIELAB colours.
double deltaE2000(std::uint32_t rgbA, std::uint32_t rgbB);
double ciede2000Lab(double l1, double a1, double b1, double l2, double a2, double b2);

} // namespace assetgen::pictures
