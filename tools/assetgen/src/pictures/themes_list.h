// themes_list.h — the theme families, each adding its themes to the list in its own file.
#pragma once

#include "backdrops.h"

#include <vector>

namespace assetgen::pictures {

void addLandThemes(std::vector<Theme>& themes);   // themes_land.cpp
void addWaterThemes(std::vector<Theme>& themes);  // themes_water.cpp
void addTownThemes(std::vector<Theme>& themes);   // themes_town.cpp
void addIndoorThemes(std::vector<Theme>& themes); // themes_indoor.cpp

} // namespace assetgen::pictures
