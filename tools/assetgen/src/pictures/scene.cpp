#include "scene.h"

#include "../core/art.h"
#include "../core/image.h"

#include <cmath>

namespace assetgen::pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;

Box iconBox(const Item& item) {
    double a = item.rotation * kPi / 180;
    double half = item.size / 2 * (std::fabs(std::cos(a)) + std::fabs(std::sin(a)));
    return {item.cx - half, item.cy - half, item.cx + half, item.cy + half};
}

void drawShadow(cairo_t* cr, const Item& item) {
    double s = item.size;
    cairo_save(cr);
    cairo_translate(cr, item.cx, item.cy + s * 0.42);
    cairo_scale(cr, 1, 0.2);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, s * 0.36);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.24);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, s * 0.36, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void placeIcon(cairo_t* cr, const Item& item, double cx, double cy) {
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, item.rotation * kPi / 180);
    if (item.mirrored) cairo_scale(cr, -1, 1);
}

double hueToRgb(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void recolourPixels(cairo_surface_t* surface, const Recolour& change) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t px = row[x];
            double a = (px >> 24) / 255.0;
            if (a == 0) continue;
            double r = ((px >> 16) & 255) / 255.0 / a, g = ((px >> 8) & 255) / 255.0 / a,
                   b = (px & 255) / 255.0 / a;
            double mx = std::max({r, g, b}), mn = std::min({r, g, b});
            double l = (mx + mn) / 2, hue = 0, sat = 0;
            if (mx > mn) {
                double d = mx - mn;
                sat = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
                if (mx == r)
                    hue = (g - b) / d + (g < b ? 6 : 0);
                else if (mx == g)
                    hue = (b - r) / d + 2;
                else
                    hue = (r - g) / d + 4;
                hue /= 6;
            }
            hue = std::fmod(hue + change.hueShift / 360 + 1, 1.0);
            l = std::clamp(l + change.lightness, 0.0, 1.0);
            if (sat == 0) {
                r = g = b = l;
            } else {
                double q = l < 0.5 ? l * (1 + sat) : l + sat - l * sat, p = 2 * l - q;
                r = hueToRgb(p, q, hue + 1.0 / 3);
                g = hueToRgb(p, q, hue);
                b = hueToRgb(p, q, hue - 1.0 / 3);
            }
            auto channel = [&](double v) {
                return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * a * 255));
            };
            row[x] = (px & 0xff000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    cairo_surface_mark_dirty(surface);
}

bool drawItem(const Context& context, cairo_t* cr, const Item& item, std::string* error) {
    auto svg = emojiSvg(context, item.icon);
    if (!svg) {
        if (error) *error = "unknown icon " + item.icon;
        return false;
    }
    if (item.shadow) drawShadow(cr, item);
    double s = item.size;
    if (!item.recolour) {
        cairo_save(cr);
        placeIcon(cr, item, item.cx, item.cy);
        bool ok = drawSvg(cr, *svg, -s / 2, -s / 2, s, s);
        cairo_restore(cr);
        if (!ok && error) *error = "icon " + item.icon + " does not render";
        return ok;
    }
    // Recoloured: drawn alone on a scratch surface at a whole-pixel offset, changed, then laid on.
    Box box = iconBox(item).expanded(2);
    double ox = std::floor(box.x0), oy = std::floor(box.y0);
    Surface scratch =
        makeSurface(static_cast<int>(std::ceil(box.x1 - ox)), static_cast<int>(std::ceil(box.y1 - oy)));
    {
        Cairo sc = makeCairo(scratch);
        placeIcon(sc.get(), item, item.cx - ox, item.cy - oy);
        if (!drawSvg(sc.get(), *svg, -s / 2, -s / 2, s, s)) {
            if (error) *error = "icon " + item.icon + " does not render";
            return false;
        }
    }
    recolourPixels(scratch.get(), *item.recolour);
    cairo_save(cr);
    cairo_set_source_surface(cr, scratch.get(), ox, oy);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

} // namespace

Box Item::footprint() const {
    Box box = iconBox(*this);
    if (shadow)
        box = box.united(
            {cx - size * 0.37, cy + size * 0.42 - size * 0.08, cx + size * 0.37, cy + size * 0.51});
    return box.expanded(3);
}

bool renderScene(const Context& context, const Scene& scene, cairo_t* cr, int surfaceWidth, int surfaceHeight,
                 std::string* error, int originX, int originY) {
    cairo_save(cr);
    cairo_translate(cr, -originX, -originY);
    Rng rng(scene.backgroundSeed);
    scene.theme->paint(cr, rng);
    Box visible{static_cast<double>(originX), static_cast<double>(originY),
                static_cast<double>(originX + surfaceWidth), static_cast<double>(originY + surfaceHeight)};
    bool ok = true;
    for (const auto& item : scene.items) {
        if (!item.footprint().intersects(visible)) continue;
        if (!drawItem(context, cr, item, error)) {
            ok = false;
            break;
        }
    }
    cairo_restore(cr);
    return ok;
}

} // namespace assetgen::pictures
