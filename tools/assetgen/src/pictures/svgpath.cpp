/*
 * Parses SVG path data in one pass, cutting it at each moveto and keeping a bounding box per
 * piece. A small cursor reader hands out command letters and number tokens; the splitting loop
 * uses the tokens' values to follow the pen and copies their text into the current piece. Movetos
 * are rewritten as absolute positions, so any selection of pieces can be joined again by plain
 * concatenation. A parse error discards everything read so far.
 */
#include "svgpath.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen::pictures {

namespace {

struct Reader {
    std::string_view s;
    size_t at = 0;

    void skip() {
        while (at < s.size() && (std::isspace(static_cast<unsigned char>(s[at])) || s[at] == ','))
            ++at;
    }
    bool atEnd() {
        skip();
        return at >= s.size();
    }
    // Leaves `at` on the letter after skipping separators, which is why the caller can read
    // `s[at]` directly. An e or E belongs to number syntax and never counts as a command.
    bool atCommand() {
        skip();
        return at < s.size() && std::isalpha(static_cast<unsigned char>(s[at])) && s[at] != 'e' &&
               s[at] != 'E';
    }
    // A number token as written, e.g. "-.45" out of "-.45.1".
    std::optional<std::string_view> number() {
        skip();
        size_t start = at;
        if (at < s.size() && (s[at] == '-' || s[at] == '+')) ++at;
        bool digits = false, dot = false;
        while (at < s.size()) {
            char c = s[at];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits = true;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++at;
        }
        // A lone sign or dot is no number; the cursor goes back to where the token began.
        if (!digits) {
            at = start;
            return std::nullopt;
        }
        // The exponent is taken only when a digit follows it, so "1e" yields "1" and leaves the
        // "e" unread.
        if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
            size_t e = at + 1;
            if (e < s.size() && (s[e] == '-' || s[e] == '+')) ++e;
            if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
                at = e;
                while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at])))
                    ++at;
            }
        }
        return s.substr(start, at - start);
    }
    // Arc flags may be written without separators ("a1 1 0 011 2").
    std::optional<std::string_view> flag() {
        skip();
        if (at < s.size() && (s[at] == '0' || s[at] == '1')) return s.substr(at++, 1);
        return std::nullopt;
    }
};

// strtod needs a terminated string, which a string_view into the path data is not, hence the copy.
double value(std::string_view token) {
    return std::strtod(std::string(token).c_str(), nullptr);
}

int arity(char c) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'M':
    case 'L':
    case 'T':
        return 2;
    case 'H':
    case 'V':
        return 1;
    case 'C':
        return 6;
    case 'S':
    case 'Q':
        return 4;
    case 'A':
        return 7;
    default:
        return 0;
    }
}

std::string format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", std::fabs(v) < 1e-9 ? 0.0 : v);
    return buf;
}

struct Bounds {
    // Starts inside out, so the first point added sets all four sides.
    Box box{1e18, 1e18, -1e18, -1e18};
    void add(double x, double y) {
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
    }
};

} // namespace

std::optional<std::vector<SubPath>> splitSubpaths(std::string_view d) {
    Reader in{d};
    std::vector<SubPath> out;
    Bounds bounds;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    double lastCubicX = 0, lastCubicY = 0, lastQuadX = 0, lastQuadY = 0;
    char previous = 0;
    char command = 0;
    // Closes the piece being read. On the first moveto there is none yet, and only the box is
    // reset.
    auto finish = [&] {
        if (!out.empty()) out.back().bounds = bounds.box;
        bounds = Bounds{};
    };
    while (!in.atEnd()) {
        if (in.atCommand()) {
            command = in.s[in.at++];
        } else if (command == 0 || std::toupper(static_cast<unsigned char>(command)) == 'Z') {
            return std::nullopt; // numbers with no command before them
        } else if (command == 'M') {
            command = 'L'; // a moveto's extra pairs are linetos
        } else if (command == 'm') {
            command = 'l';
        }
        bool relative = std::islower(static_cast<unsigned char>(command));
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        std::vector<std::string_view> tokens;
        for (int k = 0; k < arity(command); ++k) {
            // The fourth and fifth arc arguments are single-digit flags: read as numbers, "011"
            // would be one token instead of 0, 1 and the start of x.
            auto t = (upper == 'A' && (k == 3 || k == 4)) ? in.flag() : in.number();
            if (!t) return std::nullopt;
            tokens.push_back(*t);
        }
        std::vector<double> v;
        for (auto t : tokens)
            v.push_back(value(t));
        double ox = relative ? cx : 0, oy = relative ? cy : 0;
        if (upper == 'M') {
            finish();
            cx = ox + v[0], cy = oy + v[1];
            sx = cx, sy = cy;
            // In "M1 1h4m2 3" the pen is at 5,1 when the "m" comes, so the second piece starts
            // with "M7 4" and no longer depends on the first.
            out.push_back({"M" + format(cx) + " " + format(cy), {}});
            bounds.add(cx, cy);
            previous = 'M';
            continue;
        }
        if (out.empty()) return std::nullopt; // drawing before the first moveto
        std::string& text = out.back().d;
        // The command letter is written out even where the source left it implied, and the number
        // tokens are copied as text, so they lose no precision.
        text += command;
        for (size_t k = 0; k < tokens.size(); ++k) {
            if (k) text += ' ';
            text += tokens[k];
        }
        double nx = cx, ny = cy;
        switch (upper) {
        case 'L':
        case 'T':
            nx = ox + v[0], ny = oy + v[1];
            if (upper == 'T') {
                bool chained = previous == 'Q' || previous == 'T';
                // The implied control point mirrors the last one through the pen: after a Q with
                // control 5,10 ending at 10,0 it is 15,-10. After any command but Q or T it is the
                // pen itself.
                double qx = chained ? 2 * cx - lastQuadX : cx, qy = chained ? 2 * cy - lastQuadY : cy;
                bounds.add(qx, qy);
                lastQuadX = qx, lastQuadY = qy;
            }
            break;
        case 'H':
            nx = ox + v[0];
            break;
        case 'V':
            ny = oy + v[0];
            break;
        case 'C':
            bounds.add(ox + v[0], oy + v[1]);
            bounds.add(ox + v[2], oy + v[3]);
            lastCubicX = ox + v[2], lastCubicY = oy + v[3];
            nx = ox + v[4], ny = oy + v[5];
            break;
        case 'S': {
            bool chained = previous == 'C' || previous == 'S';
            bounds.add(chained ? 2 * cx - lastCubicX : cx, chained ? 2 * cy - lastCubicY : cy);
            bounds.add(ox + v[0], oy + v[1]);
            lastCubicX = ox + v[0], lastCubicY = oy + v[1];
            nx = ox + v[2], ny = oy + v[3];
            break;
        }
        case 'Q':
            bounds.add(ox + v[0], oy + v[1]);
            lastQuadX = ox + v[0], lastQuadY = oy + v[1];
            nx = ox + v[2], ny = oy + v[3];
            break;
        case 'A': {
            nx = ox + v[5], ny = oy + v[6];
            double r = std::max(std::fabs(v[0]), std::fabs(v[1]));
            for (double px : {cx, nx})
                for (double py : {cy, ny}) {
                    bounds.add(px - r, py - r);
                    bounds.add(px + r, py + r);
                }
            break;
        }
        case 'Z':
            // The pen returns to the subpath's start, where a following relative command begins.
            nx = sx, ny = sy;
            break;
        default:
            return std::nullopt;
        }
        cx = nx, cy = ny;
        bounds.add(cx, cy);
        previous = upper;
    }
    // The last piece has no moveto after it to store its box. Empty data gives an empty list, not
    // nullopt.
    finish();
    return out;
}

std::string joinSubpaths(const std::vector<SubPath>& parts, int skip) {
    std::string d;
    for (size_t i = 0; i < parts.size(); ++i) {
        // With skip at -1, or past the end, no index matches and all pieces are kept.
        if (static_cast<int>(i) == skip) continue;
        d += parts[i].d;
    }
    return d;
}

} // namespace assetgen::pictures
