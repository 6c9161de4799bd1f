// difficulty.h — a simple model of how hard a difference is to find, from the knobs known to move
// search time: the kind of change, how much of the picture changes, how strongly, and how busy
// the picture is around it; a picture's score adds how full it is.
#pragma once

#include "plan.h"
#include "verify.h"

#include <filesystem>
#include <vector>

namespace assetgen::pictures {

struct ZoneScore {
    double kind = 0, area = 0, contrast = 0, clutter = 0; // each 0 (easy) .. 1 (hard)
    double total = 0;
};

double kindDifficulty(ChangeKind kind);
// Share of busy pixels (strong light edges) around a zone square in picture A, 0..1.
double clutterAround(const ImageView& a, const Box& zoneBox);
ZoneScore scoreZone(ChangeKind kind, const ZoneFigures& figures, double clutter);
double scorePicture(const std::vector<ZoneScore>& zones, int objects);

// The score a picture of the given difficulty aims at, and what each of its zones then aims at
// once the picture holds `objects` (a picture that fills less makes up with harder zones).
double targetPictureScore(double difficulty);
double targetZoneScore(double difficulty, int objects);

// Writes the curve of picture scores by index with the means of each set of six as a PNG.
bool writeDifficultyPlot(const std::vector<double>& scores, const std::filesystem::path& path);

} // namespace assetgen::pictures
