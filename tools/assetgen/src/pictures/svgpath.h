// svgpath.h — SVG path data split into its subpaths, so one piece of a shape (a button, a stripe,
// a leg) can be taken out, recoloured or counted on its own.
//
// Each subpath is re-serialised to start with an absolute moveto; the rest keeps its own commands,
// so "m" chains and relative curves still draw the same. Bounds are the hull of every end and
// control point (arcs add their radii), which contains the drawn shape.
#pragma once

#include "geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assetgen::pictures {

struct SubPath {
    std::string d; // path data of this subpath alone, starting with "M x y"
    Box bounds;    // in the path's own units
};

// nullopt when the data does not parse.
std::optional<std::vector<SubPath>> splitSubpaths(std::string_view d);

// The path data of all subpaths but the one at `skip` (-1 keeps all).
std::string joinSubpaths(const std::vector<SubPath>& parts, int skip = -1);

} // namespace assetgen::pictures
